// What the page makes of its rows: the CSV file and the rows per camera body.

// ---- CSV (RFC 4180: CRLF line ends, fields with a comma, quote or line end quoted)

const CSV_FIELDS = ['path', 'status', 'count', 'mechanical_count', 'method', 'make', 'model', 'serial', 'date'];

function csvField(value) {
  const text = String(value ?? '');
  return /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

export function toCsv(list) {
  const lines = [CSV_FIELDS.join(',')];
  for (const row of list) {
    lines.push([row.path, row.status, row.count, row.mechanicalCount, row.method, row.make, row.model, row.serial, row.date]
      .map(csvField).join(','));
  }
  return lines.join('\r\n') + '\r\n';
}

// One row per camera body, known by make, model and serial: the highest
// count and latest date among its files. Files without all three are left out.
export function summarize(list) {
  const bodies = new Map();
  for (const row of list) {
    if (!row.make || !row.model || !row.serial) continue;
    const key = JSON.stringify([row.make, row.model, row.serial]);
    const body = bodies.get(key) ?? { make: row.make, model: row.model, serial: row.serial, files: 0, count: null, date: '' };
    body.files += 1;
    if (row.count !== null && (body.count === null || row.count > body.count)) body.count = row.count;
    if (row.date > body.date) body.date = row.date;
    bodies.set(key, body);
  }
  return [...bodies.values()];
}

