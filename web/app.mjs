// The page: takes files from the pickers or a drop, examines them with the
// wasm core (several at a time, reader.mjs), and shows one row per file.
import createPelquaro from './pelquaro.mjs';
import { clearSummary, createReader, displayed, summarizeBodies, toCsv } from './reader.mjs';
import { TEXTS, pickLanguage } from './texts.mjs';
import { createWorkerReads } from './worker-reads.mjs';

const $ = (id) => document.getElementById(id);
const status = $('status');
const progress = $('progress');
const results = $('results');
const summary = $('summary');

const params = new URLSearchParams(location.search);
let language = TEXTS[params.get('lang')] ? params.get('lang') : pickLanguage(navigator.languages || [navigator.language]);
let rows = [];           // { path, status, count, method, ..., csv } per file, in table order
let rowsShown = 0;       // how many of them the table shows
let state = { name: 'loading' };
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

function setState(name, ...args) {
  state = { name, args };
  status.dataset.state = name;
  const text = t()[name];
  status.textContent = typeof text === 'function' ? text(...args) : text;
}

// ---- the tables

function cell(tr, text, className) {
  const td = tr.insertCell();
  td.textContent = text ?? '';
  if (className) td.className = className;
}

function resultRow(row) {
  const tr = document.createElement('tr');
  tr.setAttribute('role', 'row');
  tr.dataset.path = row.path;
  tr.dataset.status = row.status;
  tr.dataset.count = row.count ?? '';
  tr.dataset.method = row.method;
  tr.dataset.countResets = row.count_resets ?? '';
  const texts = t();
  cell(tr, displayed(core, row.path), 'path');
  cell(tr, row.count, 'number count');
  cell(tr, row.mechanical_count, 'number');
  cell(tr, texts.methods[row.method] ?? row.method);
  cell(tr, row.make);
  cell(tr, row.model);
  cell(tr, row.serial);
  cell(tr, row.taken);
  cell(tr, row.status !== 'count' ? texts.reasons[row.status] : row.count_resets ? texts.imageCount : '');
  for (const td of tr.cells) td.setAttribute('role', 'cell');
  return tr;
}

// The results go in groups of rows (tbody elements) that the browser lays
// out and paints only near the view (style.css): a card's thousands of rows
// then cost a frame no more than a few.
const ROWS_PER_GROUP = 256;

// Shows the rows up to `end` not shown yet.
function showRows(end = rows.length) {
  let group = results.tBodies[results.tBodies.length - 1];
  for (; rowsShown < end; ++rowsShown) {
    if (rowsShown % ROWS_PER_GROUP === 0) {
      group = results.createTBody();
      group.setAttribute('role', 'rowgroup');
    }
    group.append(resultRow(rows[rowsShown]));
  }
}

function clearRows() {
  for (const group of [...results.tBodies]) group.remove();
  rowsShown = 0;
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

// A flag of --summary --json as a sentence in the page's language.
function flagText(flag, texts) {
  const { file, serial_on_other_models: serial, ...pairs } = texts.flags;
  if (flag.flag === 'serial_on_other_models') return serial(flag.models);
  const named = (at) => file({ ...at, path: displayed(core, at.path) });
  return pairs[flag.flag](named(flag.earlier), named(flag.later), flag.bound_per_second);
}

// One row per camera body of the files read so far, as the command line's
// --summary gives them; each keeps its --summary --json line in data-json.
// A body's flags follow in a row of their own, one line each.
function renderSummary() {
  const lines = core ? summarizeBodies(core) : [];
  const texts = t();
  const dated = (count, taken) => (count === null ? '' : `${count} (${taken ?? texts.dateUnknown})`);
  $('bodies').hidden = lines.length === 0;
  summary.tBodies[0].replaceChildren(...lines.flatMap((line) => {
    const body = JSON.parse(line);
    const tr = document.createElement('tr');
    tr.dataset.json = line;
    cell(tr, body.make);
    cell(tr, body.model);
    cell(tr, body.serial ?? texts.serialUnknown);
    cell(tr, body.files, 'number');
    cell(tr, dated(body.lowest_count, body.lowest_taken), 'number');
    cell(tr, dated(body.highest_count, body.highest_taken), 'number');
    cell(tr, body.releases_per_day?.toFixed(1), 'number');
    cell(tr, body.count_resets === null ? '' : texts.counted[body.count_resets ? 'images' : 'releases']);
    if (body.flags.length === 0) return [tr];
    const flags = document.createElement('tr');
    flags.className = 'flags';
    const td = flags.insertCell();
    td.colSpan = texts.summaryColumns.length;
    td.append(...body.flags.map((flag) => Object.assign(document.createElement('div'), { textContent: flagText(flag, texts) })));
    return [tr, flags];
  }));
}

function renderTexts() {
  document.documentElement.lang = language === 'zh' ? 'zh-CN' : 'en';
  $('language').value = language;
  for (const element of document.querySelectorAll('[data-text]')) element.textContent = t()[element.dataset.text];
  document.title = t().title;
  setHead(results, t().columns);
  setHead(summary, t().summaryColumns);
  const shown = rowsShown;
  clearRows();
  showRows(shown);
  renderSummary();
  setState(state.name, ...(state.args || []));
}

// ---- saving

function saveCsv() {
  // A byte order mark, so spreadsheet programs read the names as UTF-8.
  const url = URL.createObjectURL(new Blob(['\uFEFF', toCsv(core, rows)], { type: 'text/csv;charset=utf-8' }));
  const link = Object.assign(document.createElement('a'), { href: url, download: 'pelquaro.csv' });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

// ---- examining a batch

async function examineAll(entries, picked) {
  const mine = ++batch;
  rows = [];
  clearRows();
  clearSummary(core);
  renderSummary();
  $('save').disabled = true;
  progress.max = Math.max(1, entries.length);
  progress.value = 0;
  progress.hidden = entries.length < 2;
  setState('running', 0, entries.length, null, null);
  const started = performance.now();
  let counted = 0;
  // The table, summary and progress are brought up to date a few times a
  // second, not per file: a change to the page per file would cost the
  // browser a frame per file.
  const show = () => {
    showRows();
    renderSummary();
    progress.value = rows.length;
    // Files per second and time left once the run has taken a second.
    const seconds = (performance.now() - started) / 1000;
    const rate = seconds >= 1 && rows.length > 0 ? rows.length / seconds : null;
    setState('running', rows.length, entries.length, rate && Math.round(rate), rate && (entries.length - rows.length) / rate);
  };
  const ticks = setInterval(show, 250);
  // The files are read by workers, so that this thread is free to draw.
  const reads = createWorkerReads(entries.map((entry) => entry.file), readWorkerUrl);
  try {
    await reader.examineMany(entries.map(({ path }, index) => ({ path, blob: reads.file(index) })), (row) => {
      rows.push(row);
      if (row.status === 'count') ++counted;
    }, { stopped: () => mine !== batch || reads.failed() !== null });
  } finally {
    clearInterval(ticks);
    reads.close();
  }
  if (reads.failed() !== null) throw reads.failed();
  if (mine !== batch) return;
  show();
  progress.hidden = true;
  $('save').disabled = rows.length === 0;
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
$('save').addEventListener('click', saveCsv);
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
try {
  core = await createPelquaro(coreBytes ? { wasmBinary: Uint8Array.from(atob(coreBytes), (c) => c.charCodeAt(0)) } : {});
  reader = createReader(core);
  setState('ready');
} catch (error) {
  setState('error', String(error?.message ?? error));
}
