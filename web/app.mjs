// The page: takes files from the pickers or a drop, examines them with the
// wasm core (several at a time, reader.mjs), and shows the answer first: a
// card per camera body with a count (as the command line's summary gives
// it, with a chart of its counts by date), the bodies without a count per
// maker, then one row per file, and the files that are not photos apart.
import createPelquaro from './pelquaro.mjs';
import { cameraName, clearSummary, createReader, displayed, summarizeBodies, summaryCsv, toCsv, toJson } from './reader.mjs';
import { TEXTS, howLongAgo, pickLanguage } from './texts.mjs';
import { createWorkerReads } from './worker-reads.mjs';

const $ = (id) => document.getElementById(id);
const status = $('status');
const progress = $('progress');
const results = $('results');

const params = new URLSearchParams(location.search);
let language = TEXTS[params.get('lang')] ? params.get('lang') : pickLanguage(navigator.languages || [navigator.language]);
let rows = [];           // { path, status, count, method, ..., json, csv } per file, in path order
let rowsShown = 0;       // how many of them are shown (in the table, or among the files not photos)
let tableRows = 0;       // how many of those are in the table
let bodyRows = new Map();  // a body's key (bodyKey) -> its files' rows, as the summary groups them
let state = { name: 'loading', args: [] };
let core = null;
let reader = null;
let queue = Promise.resolve();
let batch = 0;           // a new batch stops the one before it
let picks = 0;           // the user's picks and drops so far: the last one made is the one read

const t = () => TEXTS[language];
// The core's bytes and the reads' worker: files beside the page, or, in the
// page as one file (one-file.mjs), inside it.
const inPage = (id) => document.getElementById(id)?.textContent;
const coreBytes = inPage('core-wasm');
const workerText = inPage('read-worker');
const readWorkerUrl = workerText ? URL.createObjectURL(new Blob([workerText], { type: 'text/javascript' }))
  : new URL('read-worker.js', import.meta.url);

// ---- the status, read out by a screen reader at each change: at most one
// change a second, the latest state shown when its second has come.

const ANNOUNCE_MS = 1000;
let announced = null;    // when the status last changed (performance.now())
let announceTimer = null;

function showState() {
  announceTimer = null;
  announced = performance.now();
  status.dataset.state = state.name;
  const text = t()[state.name];
  status.textContent = typeof text === 'function' ? text(...state.args) : text;
}

function setState(name, ...args) {
  state = { name, args };
  if (announceTimer !== null) return;
  const wait = announced === null ? 0 : announced + ANNOUNCE_MS - performance.now();
  if (wait <= 0) showState();
  else announceTimer = setTimeout(showState, wait);
}

// ---- numbers, dates, names

const groupedNumber = new Intl.NumberFormat('en-US', { maximumFractionDigits: 0 });
const number = (n) => (n === null || n === undefined ? '' : groupedNumber.format(n));

// A date taken as the page shows it: escaped as a name is, the date, the
// time and the offset from UTC apart ("2019-07-06 20:13:19 +05:00").
const shownDate = (taken) => displayed(core, taken).replace(/^(\d{4}-\d\d-\d\d)T(\d\d:\d\d:\d\d)(?=[+-]\d\d:\d\d$)?/, '$1 $2 ').trimEnd();

// A row's path and date as the page shows them, worked out once per row:
// the table, the cards' charts and the files not photos all show them.
const shownTexts = new WeakMap();
function shownOf(row) {
  let texts = shownTexts.get(row);
  if (!texts) {
    texts = { path: displayed(core, row.path), taken: row.taken === null ? null : shownDate(row.taken) };
    shownTexts.set(row, texts);
  }
  return texts;
}

// Seconds since 1970 of a date taken as the core writes it (19 characters,
// or 25 with the offset from UTC); a date without one is the camera's
// clock, read as UTC, as the summary reads it. Null for any other text.
function takenSeconds(taken) {
  const parts = /^(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)(?:([+-])(\d\d):(\d\d))?$/.exec(taken ?? '');
  if (!parts) return null;
  const [year, month, day, hour, minute, second] = parts.slice(1, 7).map(Number);
  const offset = parts[7] ? (parts[7] === '-' ? -1 : 1) * (Number(parts[8]) * 3600 + Number(parts[9]) * 60) : 0;
  return Date.UTC(year, month - 1, day, hour, minute, second) / 1000 - offset;
}

// The key the summary groups files by: make, model, serial.
const bodyKey = (fields) => JSON.stringify([fields.make ?? null, fields.model ?? null, fields.serial ?? null]);

// Files the summary takes: read, with or without a count, and photos.
const inSummary = (row) => (row.status === 'count' || row.status === 'no-count') && row.no_count !== 'not-a-photo';

// What the line for a person says after a file's camera and date, but the
// mechanical shutter's count (a column of its own): what the count counts
// where it is not every release, the caveats, why there is no count.
function remarks(row, texts) {
  const parts = [];
  if (row.status === 'count' && row.count_resets) parts.push(texts.imageCount);
  if (row.caveats.length > 0) parts.push(row.caveats.map((code) => caveatText(code, row, texts)).join('; '));
  if (row.status === 'no-count' && row.no_count) parts.push(reasonText(row, texts));
  if (row.status === 'error') parts.push(texts.notRead);
  return parts;
}

function caveatText(code, row, texts) {
  const said = texts.caveats[code];
  if (!said) return code;
  return said({ editor: row.edited_with && displayed(core, row.edited_with),
                original: row.original_file && displayed(core, row.original_file) });
}

function reasonText(row, texts) {
  const said = texts.reasons[row.no_count];
  if (!said) return row.no_count;
  return said({ editor: row.edited_with && displayed(core, row.edited_with), usb: row.usb_counter,
                format: row.format_not_read });
}

// ---- the file table

// A remark as a line, the command it names kept on one line.
const COMMAND = 'pelquaro --camera';
function remarkLine(text) {
  const line = document.createElement('div');
  const at = text.indexOf(COMMAND);
  if (at < 0) line.textContent = text;
  else line.append(text.slice(0, at), element('code', null, COMMAND), text.slice(at + COMMAND.length));
  return line;
}

function cell(tr, text, className, label) {
  const td = tr.insertCell();
  td.setAttribute('role', 'cell');
  if (text !== null && text !== undefined && text !== '') td.textContent = text;
  if (className) td.className = className;
  // The column's name, shown beside the cell where rows are stacked blocks.
  td.dataset.label = label;
  return td;
}

function resultRow(row) {
  const tr = document.createElement('tr');
  tr.setAttribute('role', 'row');
  tr.dataset.path = row.path;
  tr.dataset.status = row.status;
  tr.dataset.count = row.count ?? '';
  tr.dataset.method = row.method;
  tr.dataset.countResets = row.count_resets ?? '';
  tr.dataset.noCount = row.no_count ?? '';
  const texts = t();
  const labels = texts.columns;
  // The count; where the body keeps only a mechanical one, that, marked as the
  // mechanical shutter's; or what there is instead.
  const mechanicalOnly = row.status === 'no-count' && row.mechanical_count !== null;
  const count = cell(tr, null, 'number count', labels[0]);
  if (row.status === 'count' || mechanicalOnly) {
    count.textContent = number(row.count ?? row.mechanical_count);
    if (mechanicalOnly) {
      count.append(' ', Object.assign(document.createElement('span'), { className: 'mark', textContent: texts.mechanicalMark }));
    }
  } else {
    count.textContent = texts.countWords[row.status] ?? row.status;
    count.classList.add('none');
  }
  cell(tr, number(row.mechanical_count), 'number mechanical', labels[1]);
  cell(tr, shownOf(row).path, 'path', labels[2]);
  const opened = row.status === 'count' || row.status === 'no-count';
  const camera = cameraName(core, row.make, row.model);
  cell(tr, opened ? camera || texts.cameraUnknown : '', 'camera', labels[3]);
  // As the command line, "camera unknown" alone where the file names neither camera nor serial.
  const serial = row.serial === null ? (camera ? texts.serialUnknown : '') : displayed(core, row.serial);
  cell(tr, opened ? serial : '', 'serial', labels[4]);
  cell(tr, opened ? shownOf(row).taken ?? texts.dateUnknown : '', 'taken', labels[5]);
  const note = cell(tr, null, 'note', labels[6]);
  note.append(...remarks(row, texts).map(remarkLine));
  return tr;
}

// The results go in groups of rows (tbody elements) that the browser lays
// out and paints only near the view (style.css): a card's thousands of rows
// then cost a frame no more than a few.
const ROWS_PER_GROUP = 256;

// A file that is not a photo, among those apart from the table.
function notPhotoItem(row) {
  const item = Object.assign(document.createElement('li'), { textContent: shownOf(row).path });
  Object.assign(item.dataset, { path: row.path, status: row.status, method: row.method, noCount: row.no_count });
  return item;
}

// Shows the rows up to `end` not shown yet.
function showRows(end = rows.length) {
  let group = results.tBodies[results.tBodies.length - 1];
  const notPhotos = [];
  for (; rowsShown < end; ++rowsShown) {
    const row = rows[rowsShown];
    if (row.no_count === 'not-a-photo') {
      notPhotos.push(notPhotoItem(row));
      continue;
    }
    if (tableRows++ % ROWS_PER_GROUP === 0) {
      group = results.createTBody();
      group.setAttribute('role', 'rowgroup');
    }
    group.append(resultRow(row));
  }
  if (notPhotos.length > 0) $('not-photos-list').append(...notPhotos);
  showNotPhotos();
}

function clearRows() {
  for (const group of [...results.tBodies]) group.remove();
  $('not-photos-list').replaceChildren();
  rowsShown = 0;
  tableRows = 0;
  showNotPhotos();
}

function setHead(table, names) {
  const tr = table.tHead.rows[0];
  tr.replaceChildren(...names.map((name) => {
    const th = document.createElement('th');
    th.scope = 'col';
    th.setAttribute('role', 'columnheader');
    th.textContent = name;
    return th;
  }));
}

// The kind of a file that is not a photo, as the command line's closing line
// counts them: its extension in capitals (up to 8 letters or digits), "with
// no extension", or "other".
function kindOf(path) {
  const name = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
  const dot = name.lastIndexOf('.');
  if (dot <= 0) return 'with no extension';
  const extension = name.slice(dot + 1);
  return /^[A-Za-z0-9]{1,8}$/.test(extension) ? `.${extension.toUpperCase()}` : 'other';
}

// "2 files were not photos: 1 .MD, 1 .TSV": the six commonest kinds, then how many more.
function showNotPhotos() {
  const items = $('not-photos-list').children;
  $('not-photos').hidden = items.length === 0;
  if (items.length === 0) return;
  const kinds = new Map();
  for (let i = 0; i < rowsShown; ++i) {
    if (rows[i].no_count !== 'not-a-photo') continue;
    let kind = kindOf(rows[i].path);
    if (kinds.size >= 64 && !kinds.has(kind)) kind = 'other';
    kinds.set(kind, (kinds.get(kind) ?? 0) + 1);
  }
  const texts = t();
  const byFiles = [...kinds].sort((a, b) => (b[1] - a[1]) || (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
  const parts = byFiles.slice(0, 6).map(([kind, n]) => texts.kind(n, kind));
  const more = byFiles.slice(6).reduce((sum, [, n]) => sum + n, 0);
  if (more > 0) parts.push(texts.kindsMore(more));
  $('not-photos-sentence').textContent = texts.notPhotos(items.length, parts);
}

// ---- the bodies

// A flag of --summary --json as a sentence in the page's language.
function flagText(flag, texts) {
  const { file, serial_on_other_models: serial, ...pairs } = texts.flags;
  if (flag.flag === 'serial_on_other_models') return serial(flag.models.map((model) => displayed(core, model)));
  // A count that went down at a change of firmware is explained by it.
  const withFirmware = flag.flag === 'count_down' && flag.earlier.firmware !== flag.later.firmware;
  const named = (at) => file({ ...at, path: displayed(core, at.path), count: number(at.count), taken: shownDate(at.taken),
                               firmware: at.firmware && displayed(core, at.firmware) }, withFirmware);
  return pairs[flag.flag](named(flag.earlier), named(flag.later), flag.bound_per_second);
}

const SVG = 'http://www.w3.org/2000/svg';
function svg(name, attributes = {}, text = null) {
  const element = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  if (text !== null) element.textContent = text;
  return element;
}

// The body's counts against the dates its photos were taken: one point per
// dated count, joined in date order; null for fewer than two.
function chart(points, texts) {
  if (points.length < 2) return null;
  points.sort((a, b) => a.seconds - b.seconds || a.count - b.count);
  // The drawing's size, its margins (for the axes' labels), and the points'
  // distance from the axes.
  const [width, height, left, right, top, bottom, inset] = [320, 150, 58, 10, 10, 24, 6];
  const first = points[0].seconds;
  const last = points[points.length - 1].seconds;
  const low = points.reduce((least, point) => Math.min(least, point.count), Infinity);
  const high = points.reduce((most, point) => Math.max(most, point.count), -Infinity);
  const x = (seconds) => left + inset + (last === first ? 0.5 : (seconds - first) / (last - first)) * (width - left - right - 2 * inset);
  const y = (count) => top + inset + (high === low ? 0.5 : (high - count) / (high - low)) * (height - top - bottom - 2 * inset);
  // The dates at the axis's ends: days, or the times where both are of one day.
  const sameDay = points[0].taken.slice(0, 10) === points[points.length - 1].taken.slice(0, 10);
  const axisDate = (point) => (sameDay ? point.taken.slice(11, 19) : point.taken.slice(0, 10));
  const from = shownOf(points[0].row).taken;
  const to = shownOf(points[points.length - 1].row).taken;
  const drawing = svg('svg', { viewBox: `0 0 ${width} ${height}`, class: 'chart', role: 'img',
                               'aria-label': texts.card.chart(points.length, from, to) });
  drawing.append(
    svg('line', { class: 'axis', x1: left, y1: top, x2: left, y2: height - bottom }),
    svg('line', { class: 'axis', x1: left, y1: height - bottom, x2: width - right, y2: height - bottom }),
    ...[...new Set([high, low])].map((count) => svg('text', { class: 'label', x: left - 4, y: y(count) + 4, 'text-anchor': 'end' },
                                                  number(count))),
    svg('text', { class: 'label', x: left, y: height - 6, 'text-anchor': 'start' }, axisDate(points[0])),
    ...(last === first ? [] : [svg('text', { class: 'label', x: width - right, y: height - 6, 'text-anchor': 'end' },
                                   axisDate(points[points.length - 1]))]),
    svg('polyline', { class: 'line', points: points.map((point) => `${x(point.seconds).toFixed(1)},${y(point.count).toFixed(1)}`).join(' ') }),
  );
  for (const point of points) {
    const dot = svg('circle', { class: 'point', cx: x(point.seconds).toFixed(1), cy: y(point.count).toFixed(1), r: 3.5 });
    const { path, taken } = shownOf(point.row);
    dot.append(svg('title', {}, texts.card.point(number(point.count), taken, path)));
    drawing.append(dot);
  }
  return drawing;
}

function element(name, className, text = null) {
  const made = document.createElement(name);
  if (className) made.className = className;
  if (text !== null) made.textContent = text;
  return made;
}

// A term and its description in a card's list of facts.
function fact(list, term, description) {
  list.append(element('dt', null, term), element('dd', null, description));
}

// A camera body with a count: who it is (large, to compare with the body's
// plate), its count as of the newest photo, what that counts, when, and
// what may make it wrong; its files' counts by date.
function bodyCard(body, line, texts, now) {
  const own = bodyRows.get(bodyKey(body)) ?? [];
  const card = element('article', 'card');
  card.dataset.json = line;
  const mechanicalOnly = body.latest_count === null;
  const figure = mechanicalOnly ? body.highest_mechanical_count : body.latest_count;

  const camera = cameraName(core, body.make, body.model) || texts.cameraUnknown;
  const title = element('h3', 'body');
  title.append(element('span', 'model', camera), ' ',
               element('span', 'serial-label', texts.card.serial), ' ',
               element('span', 'serial', body.serial === null ? texts.serialUnknown : displayed(core, body.serial)));
  card.append(title);

  const figures = element('div', 'figures');
  const main = element('p', 'figure');
  main.append(element('span', 'number', number(figure)),
              element('span', 'figure-label', mechanicalOnly ? texts.card.mechanicalOnly : texts.card.count));
  figures.append(main);
  if (!mechanicalOnly && body.highest_mechanical_count !== null) {
    const mechanical = element('p', 'figure mechanical');
    mechanical.append(element('span', 'number', number(body.highest_mechanical_count)),
                      element('span', 'figure-label', texts.card.mechanical));
    figures.append(mechanical);
  }
  card.append(figures);

  // What the count counts, from the files' caveats; the other caveats below.
  const caveats = new Map();  // sentence -> { code, files }
  for (const row of own) {
    for (const code of row.caveats) {
      const sentence = caveatText(code, row, texts);
      if (!caveats.has(sentence)) caveats.set(sentence, { code, files: 0 });
      caveats.get(sentence).files += 1;
    }
  }
  const codes = new Set([...caveats.values()].map(({ code }) => code));
  let what = 'releases';
  let said = null;  // the caveat that says it
  if (body.count_resets) [what, said] = codes.has('resets-on-firmware') ? ['imagesOnFirmware', 'resets-on-firmware'] : ['images', null];
  else if (mechanicalOnly || codes.has('mechanical-only')) [what, said] = ['mechanical', 'mechanical-only'];
  else if (codes.has('includes-electronic')) [what, said] = ['electronic', 'includes-electronic'];
  const list = element('dl', 'facts');
  fact(list, texts.card.counts, texts.card.what[what]);
  if (body.latest_taken !== null) {
    const seconds = takenSeconds(body.latest_taken);
    const date = shownDate(body.latest_taken);
    const ago = seconds === null ? null : howLongAgo(now - seconds);
    fact(list, texts.card.newest, ago ? texts.card.dated(date, texts.card.ago[ago.unit](ago.n)) : date);
  } else {
    fact(list, texts.card.newest, texts.dateUnknown);
  }
  if (body.earliest_count !== body.latest_count || body.earliest_taken !== body.latest_taken) {
    const earliest = mechanicalOnly ? body.lowest_mechanical_count : body.earliest_count;
    fact(list, texts.card.earliest, texts.card.earliestCount(number(earliest),
      body.earliest_taken === null ? texts.dateUnknown : shownDate(body.earliest_taken), body.releases_per_day?.toFixed(1) ?? null));
  }
  fact(list, texts.card.files, texts.card.filesCounted(body.files, body.counted_files));
  if (body.firmware !== null) fact(list, texts.card.firmware, displayed(core, body.firmware));
  card.append(list);

  const others = [...caveats].filter(([, { code }]) => code !== said);
  if (others.length > 0) {
    const ul = element('ul', 'caveats');
    ul.append(...others.map(([sentence, { files }]) => element('li', null,
      files < body.files ? sentence + texts.card.ofFiles(files, body.files) : sentence)));
    card.append(ul);
  }
  if (body.flags.length > 0) {
    const ul = element('ul', 'flags');
    ul.append(...body.flags.map((flag) => element('li', null, flagText(flag, texts))));
    card.append(ul);
  }
  const points = [];
  for (const row of own) {
    const count = mechanicalOnly ? (row.status === 'no-count' ? row.mechanical_count : null) : row.count;
    const seconds = takenSeconds(row.taken);
    if (count !== null && seconds !== null) points.push({ count, seconds, taken: row.taken, row });
  }
  const drawing = chart(points, texts);
  if (drawing) card.append(drawing);
  return card;
}

const REASONS = Object.keys(TEXTS.en.reasonWords);  // in the order the command line gives them

// The bodies without a count, per maker (the first word of its make, in any
// letters' case), as the command line's summary closes: "Canon: 19 bodies,
// 19 files: 9 edited, ...", makers by name, the unknown maker last.
function uncountedRows(bodies, texts) {
  const makers = new Map();
  for (const body of bodies) {
    const word = (body.make ?? '').split(' ')[0];
    const key = word.replace(/[A-Z]/g, (c) => c.toLowerCase());
    if (!makers.has(key)) {
      makers.set(key, { key, name: key === '' ? texts.makerUnknown : displayed(core, word), bodies: 0, files: 0,
                        reasons: new Map(), writingNone: 0, overUsb: 0, models: new Set() });
    }
    const maker = makers.get(key);
    maker.bodies += 1;
    maker.files += body.files;
    maker.models.add(body.model === null ? texts.cameraUnknown : displayed(core, body.model));
    for (const [code, files] of Object.entries(body.no_count)) maker.reasons.set(code, (maker.reasons.get(code) ?? 0) + files);
    if (body.no_count['body-records-none']) {
      maker.writingNone += 1;
      if (body.usb_counter === true) maker.overUsb += 1;
    }
  }
  const order = (a, b) => (a.key === '') - (b.key === '') || (a.key < b.key ? -1 : a.key > b.key ? 1 : 0);
  const labels = texts.uncountedColumns;
  return [...makers.values()].sort(order).map((maker) => {
    const tr = document.createElement('tr');
    tr.dataset.maker = maker.name;
    cell(tr, maker.name, 'maker', labels[0]);
    const models = cell(tr, null, 'models', labels[1]);
    models.append(element('span', 'number', String(maker.bodies)), element('span', 'names', [...maker.models].join(', ')));
    cell(tr, String(maker.files), 'number', labels[2]);
    const parts = REASONS.filter((code) => maker.reasons.get(code)).map((code) => {
      let part = texts.reasonCount(maker.reasons.get(code), texts.reasonWords[code]);
      if (code === 'body-records-none' && maker.overUsb > 0) part += ` ${texts.overUsb(maker.overUsb, maker.writingNone)}`;
      return part;
    });
    cell(tr, texts.reasonList(parts), 'reasons', labels[3]);
    return tr;
  });
}

// The cards and the bodies without a count, from the summary of the files
// read so far (--summary --json's lines, one per body).
function renderSummary() {
  const lines = core ? summarizeBodies(core) : [];
  const texts = t();
  const now = Date.now() / 1000;
  const bodies = lines.map((line) => [JSON.parse(line), line]);
  const counted = bodies.filter(([body]) => body.counted_files > 0);
  const uncounted = bodies.filter(([body]) => body.counted_files === 0).map(([body]) => body);
  $('bodies').hidden = lines.length === 0;
  $('cards').replaceChildren(...counted.map(([body, line]) => bodyCard(body, line, texts, now)));
  $('uncounted').hidden = uncounted.length === 0;
  $('uncounted-title').textContent = texts.uncounted(uncounted.length);
  $('uncounted-table').tBodies[0].replaceChildren(...uncountedRows(uncounted, texts));
}

function renderTexts() {
  document.documentElement.lang = language === 'zh' ? 'zh-CN' : 'en';
  $('language').value = language;
  for (const element of document.querySelectorAll('[data-text]')) element.textContent = t()[element.dataset.text];
  document.title = t().title;
  setHead(results, t().columns);
  setHead($('uncounted-table'), t().uncountedColumns);
  const shown = rowsShown;
  clearRows();
  showRows(shown);
  renderSummary();
  setState(state.name, ...state.args);
}

// ---- saving

function save(parts, type, name) {
  const url = URL.createObjectURL(new Blob(parts, { type }));
  const link = Object.assign(document.createElement('a'), { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

// The CSV files begin with a byte order mark, so spreadsheet programs read
// the names as UTF-8; the JSON lines are as the command line writes them.
const SAVES = {
  save: () => save(['\uFEFF', toCsv(core, rows)], 'text/csv;charset=utf-8', 'pelquaro.csv'),
  'save-json': () => save([toJson(rows)], 'application/json', 'pelquaro.json'),
  'save-summary-csv': () => save(['\uFEFF', summaryCsv(core)], 'text/csv;charset=utf-8', 'pelquaro-summary.csv'),
  'save-summary-json': () => save([summarizeBodies(core).map((line) => `${line}\n`).join('')], 'application/json',
                                  'pelquaro-summary.json'),
};

function enableSaves(enabled) {
  for (const id of Object.keys(SAVES)) $(id).disabled = !enabled;
}

// ---- examining a batch

async function examineAll(entries, picked) {
  const mine = ++batch;
  rows = [];
  bodyRows = new Map();
  clearRows();
  clearSummary(core);
  renderSummary();
  enableSaves(false);
  progress.max = Math.max(1, entries.length);
  progress.value = 0;
  progress.hidden = entries.length < 2;
  setState('running', 0, entries.length, null, null);
  const started = performance.now();
  let counted = 0;
  // The table and progress are brought up to date a few times a second, the
  // cards once a second, not per file: a change to the page per file would
  // cost the browser a frame per file.
  let ticks = 0;
  const show = (last = false) => {
    showRows();
    if (last || ticks++ % 4 === 0) renderSummary();
    progress.value = rows.length;
    // Files per second and time left once the run has taken a second.
    const seconds = (performance.now() - started) / 1000;
    const rate = seconds >= 1 && rows.length > 0 ? rows.length / seconds : null;
    setState('running', rows.length, entries.length, rate && Math.round(rate), rate && (entries.length - rows.length) / rate);
  };
  const timer = setInterval(show, 250);
  // The files are read by workers, so that this thread is free to draw.
  const reads = createWorkerReads(entries.map((entry) => entry.file), readWorkerUrl);
  try {
    await reader.examineMany(entries.map(({ path }, index) => ({ path, blob: reads.file(index) })), (row) => {
      rows.push(row);
      if (row.status === 'count') ++counted;
      if (inSummary(row)) {
        const key = bodyKey(row);
        if (!bodyRows.has(key)) bodyRows.set(key, []);
        bodyRows.get(key).push(row);
      }
    }, { stopped: () => mine !== batch || reads.failed() !== null });
  } finally {
    clearInterval(timer);
    reads.close();
  }
  if (reads.failed() !== null) throw reads.failed();
  if (mine !== batch) return;
  show(true);
  progress.hidden = true;
  enableSaves(rows.length > 0);
  // How long the batch took from the files being picked, and the bytes read
  // from them: for bench/page.
  status.dataset.seconds = ((performance.now() - picked) / 1000).toFixed(3);
  status.dataset.bytesRead = reads.stats.bytesRead;
  setState('done', rows.length, counted);
}

// Reads the files of pick number `pick`, unless the user has picked or
// dropped others since (a dropped folder is walked first, and a pick made
// meanwhile must not be replaced by it).
function start(entries, picked, pick) {
  if (!reader || pick !== picks) return;
  entries.sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
  // On a small screen the answer comes below the pickers, out of view: the
  // status and what follows it are brought up.
  const { top } = status.getBoundingClientRect();
  if (top < 0 || top > window.innerHeight - 3 * status.offsetHeight) status.scrollIntoView({ block: 'start' });
  batch += 1;  // stops the batch in progress: it reads no further piece of any file
  // The reader answers every file, whatever its bytes; only a core that
  // failed itself stops the batch.
  queue = queue.then(() => examineAll(entries, picked)).catch((error) => {
    console.warn(error);
    progress.hidden = true;
    setState('stopped', String(error?.message ?? error));
  });
}

function fromInput(input) {
  const pick = ++picks;
  const picked = performance.now();
  const entries = [...input.files].map((file) => ({ path: file.webkitRelativePath || file.name, file }));
  input.value = '';
  start(entries, picked, pick);
}

// Dropped folders are walked through the entries API; plain files come as they are.
async function entriesOf(entry, list) {
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject)).catch(() => null);
    if (file) list.push({ path: entry.fullPath.replace(/^\//, ''), file });
  } else if (entry.isDirectory) {
    const directory = entry.createReader();
    for (;;) {
      const children = await new Promise((resolve, reject) => directory.readEntries(resolve, reject)).catch(() => []);
      if (children.length === 0) break;
      for (const child of children) await entriesOf(child, list);
    }
  }
}

async function fromDrop(dataTransfer) {
  const pick = ++picks;
  const picked = performance.now();
  const list = [];
  const items = [...(dataTransfer.items || [])];
  const entries = items.map((item) => (item.kind === 'file' && item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
  if (entries.length > 0 && entries.every(Boolean)) {
    for (const entry of entries) await entriesOf(entry, list);
  } else {
    for (const file of dataTransfer.files) list.push({ path: file.name, file });
  }
  start(list, picked, pick);
}

// ---- wiring

$('files').addEventListener('change', (event) => fromInput(event.target));
$('folder').addEventListener('change', (event) => fromInput(event.target));
for (const [id, saveIt] of Object.entries(SAVES)) $(id).addEventListener('click', saveIt);
$('language').addEventListener('change', (event) => {
  language = event.target.value;
  renderTexts();
});

const drop = $('drop');
// A file dropped beside the zone must not make the browser open it.
for (const type of ['dragover', 'drop']) window.addEventListener(type, (event) => event.preventDefault());
for (const type of ['dragenter', 'dragover']) {
  drop.addEventListener(type, (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
}
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (event) => {
  event.preventDefault();
  drop.classList.remove('over');
  fromDrop(event.dataTransfer);
});

renderTexts();
// The page's first words are its own, not a change to read out.
announced = null;
try {
  core = await createPelquaro(coreBytes ? { wasmBinary: Uint8Array.from(atob(coreBytes), (c) => c.charCodeAt(0)) } : {});
  reader = createReader(core);
  setState('ready');
} catch (error) {
  setState('error', String(error?.message ?? error));
}
