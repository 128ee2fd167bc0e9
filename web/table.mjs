// The table as a CSV file, with the command line's --csv columns.

// RFC 4180: CRLF line ends, fields with a comma, quote or line end quoted.
const CSV_FIELDS = ['path', 'path_hex', 'status', 'count', 'method', 'mechanical_count', 'make', 'model', 'serial', 'taken'];

// A cell a spreadsheet would take for a formula (one that begins with =, +,
// -, @, tab or carriage return) gets an apostrophe first, which keeps it text.
function csvField(value) {
  let text = String(value ?? '');
  if (/^[=+\-@\t\r]/.test(text)) text = `'${text}`;
  return /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

// `path_hex` stays empty: the browser gives every name as text.
export function toCsv(list) {
  const lines = [CSV_FIELDS.join(',')];
  for (const row of list) lines.push(CSV_FIELDS.map((field) => csvField(row[field])).join(','));
  return lines.join('\r\n') + '\r\n';
}
