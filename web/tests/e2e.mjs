// The page in Debian's headless chromium, driven by playwright-core.
//   node web/tests/e2e.mjs             (after web/build; ends with "N passed, N failed")
//   node web/tests/e2e.mjs --one-file  the same checks of the one-file page, opened from disk
// Each check runs in turn; the page is served from build/web on a free
// port, or with --one-file opened as build/web/pelquaro-page.html (or
// $PELQUARO_PAGE) from a file: address.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { closeSync, ftruncateSync, mkdirSync, mkdtempSync, openSync, readdirSync, readFileSync, rmSync, writeFileSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, relative } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

import { startServer } from '../serve.mjs';
import { NATIVE, byPath, expectedResults, expectedSummary } from './native.mjs';
import { farStructureFile, writeSparse } from './tiff-bytes.mjs';

const built = process.env.PELQUARO_WEB ?? fileURLToPath(new URL('../../build/web/', import.meta.url));
const samples = fileURLToPath(new URL('../../../shared/samples/', import.meta.url));
// Where the screenshot of the samples' run goes (docs/web.png is one of these).
const screenshot = process.env.SCREENSHOT ?? fileURLToPath(new URL('../../build/web.png', import.meta.url));
const MiB = 1024 * 1024;
// The notices of the third-party code in the page, as the page must carry them.
const notices = readFileSync(fileURLToPath(new URL('../../packaging/PAGE-NOTICES.txt', import.meta.url)), 'utf8');

const oneFile = process.argv.includes('--one-file');
const server = oneFile ? null : await startServer(built, 0);
// The page's address; every request must go to it (or to the page's own data: and blob: addresses).
const pageUrl = oneFile ? pathToFileURL(process.env.PELQUARO_PAGE ?? join(built, 'pelquaro-page.html')).href
  : `http://127.0.0.1:${server.address().port}/`;
const ownAddress = (url) => (oneFile ? url === pageUrl : url.startsWith(pageUrl));
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
                                        args: ['--disable-gpu', '--disable-quic'] });
const context = await browser.newContext({ viewport: { width: 1100, height: 900 }, locale: 'en-US', acceptDownloads: true });
const scratch = mkdtempSync(join(tmpdir(), 'pelquaro-e2e-'));

// Every request any page makes, and every error it reports.
const requests = [];
const problems = [];
function watch(browserContext) {
  browserContext.on('request', (request) => requests.push(request.url()));
  browserContext.on('page', (page) => {
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(`console: ${message.text()}`);
    });
  });
  return browserContext;
}
watch(context);

async function openPage(query = '') {
  const page = await context.newPage();
  await page.goto(`${pageUrl}${query}`);
  await page.waitForSelector('#status[data-state="ready"]');
  return page;
}

async function finished(page, timeout = 60_000) {
  await page.waitForSelector('#status[data-state="done"]', { timeout });
}

// The files as the page shows them: the table's rows, then the files that
// are not photos (a list apart), each with the command line's JSON fields it
// keeps in data attributes (status, count, count_resets, method, no_count),
// the mechanical count its cell shows, and `shown`, what its cells say.
function tableOf(page) {
  return page.evaluate(() => {
    const digits = (text) => (text === '' ? null : Number(text.replace(/,/g, '')));
    const fields = (element) => ({
      path: element.dataset.path, status: element.dataset.status,
      count: element.dataset.count ? Number(element.dataset.count) : null,
      count_resets: element.dataset.countResets ? element.dataset.countResets === 'true' : null,
      method: element.dataset.method, no_count: element.dataset.noCount || null,
    });
    const rows = [...document.querySelectorAll('#results tbody tr')].map((tr) => {
      const text = (name) => tr.querySelector(`td.${name}`).textContent;
      const count = tr.querySelector('td.count');
      return {
        ...fields(tr), mechanical_count: digits(text('mechanical')),
        shown: { count: count.firstChild?.textContent ?? '', mark: count.querySelector('.mark')?.textContent ?? null,
                 path: text('path'), camera: text('camera'), serial: text('serial'), taken: text('taken'),
                 note: [...tr.querySelector('td.note').children].map((line) => line.textContent) },
      };
    });
    const notPhotos = [...document.querySelectorAll('#not-photos-list li')].map((li) => ({
      ...fields(li), mechanical_count: null, shown: { path: li.textContent },
    }));
    return [...rows, ...notPhotos];
  });
}

// The command line's JSON fields the page keeps for a file (tableOf).
const TABLE_FIELDS = ['status', 'count', 'count_resets', 'method', 'mechanical_count', 'no_count'];

// The files shown against the command line, by path: the table and the
// files not photos each in the page's order (by path), the table's rows first.
// `shown` is the path the page gives a file: its name, or its path inside a picked folder.
function assertMatchesNative(rows, paths, shown = basename) {
  const expected = expectedResults(paths);
  const inTable = (fields) => Object.fromEntries(TABLE_FIELDS.map((field) => [field, fields[field]]));
  const notPhoto = (path) => expected.get(path).no_count === 'not-a-photo';
  const ordered = (list) => list.map((path) => ({ path: shown(path), ...inTable(expected.get(path)) }))
    .sort((a, b) => byPath(a.path, b.path));
  assert.deepEqual(rows.map(({ shown: cells, ...fields }) => fields),
                   [...ordered(paths.filter((path) => !notPhoto(path))), ...ordered(paths.filter(notPhoto))]);
}

// The page's cards, each as its body's --summary --json line.
function bodiesOf(page) {
  return page.$$eval('#cards .card', (cards) => cards.map((card) => card.dataset.json));
}

// The lines of --summary --json of the bodies that have a card: a count, or
// a mechanical count where the body keeps only that.
const withCard = (lines) => lines.filter((line) => JSON.parse(line).counted_files > 0);

// The command line's line for a person of each file, by name (run where the
// files are), in its parts: the count column, the camera and serial, the
// date, and the remarks after it.
function personLines(names, cwd) {
  const run = spawnSync(NATIVE, ['--', ...names], { cwd, encoding: 'utf8', maxBuffer: 64 << 20 });
  const json = expectedResults(names.map((name) => join(cwd, name)));
  const lines = run.stdout.split('\n').filter(Boolean);
  assert.equal(lines.length, names.length, run.stderr);
  return new Map(names.map((name, i) => {
    const line = lines[i];
    const { taken } = json.get(join(cwd, name));
    const afterPath = 13 + name.length;
    assert.equal(line.slice(13, afterPath), name, line);
    const dateText = taken ?? 'date unknown';
    const dateAt = line.indexOf(`  ${dateText}`, afterPath);
    assert.ok(dateAt > 0, line);
    return [name, { count: line.slice(0, 11).trim(), camera: line.slice(afterPath, dateAt).trim(), taken: dateText,
                    remarks: line.slice(dateAt + 2 + dateText.length).trim().split(/ {2,}/).filter(Boolean) }];
  }));
}

// The page's date "2019-07-06 20:13:19 +05:00" as the core writes it.
const coreDate = (shown) => shown.replace(/^(\d{4}-\d\d-\d\d) (\d\d:\d\d:\d\d)(?: ([+-]\d\d:\d\d))?$/, '$1T$2$3');

// The lines of the command line's summary for a person that close it: per
// maker, the bodies without a count, each as one line.
function closingBlock(paths, cwd) {
  const run = spawnSync(NATIVE, ['--summary', '--', ...paths], { cwd, encoding: 'utf8', maxBuffer: 64 << 20 });
  const block = run.stdout.split(/^No count in the files of \d+ bod(?:y|ies):\n/m)[1] ?? '';
  return block.replace(/\n {4}/g, ' ').split('\n').filter(Boolean).map((line) => line.trim());
}

// The renderer processes of this run's browser: descendants of this node process.
// Peak resident size (MiB) of each, by process id.
function rendererPeaksMiB() {
  const parents = new Map();
  const renderers = [];
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      parents.set(pid, status.match(/^PPid:\s+(\d+)/m)[1]);
      if (readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) {
        renderers.push({ pid, peak: Number(status.match(/^VmHWM:\s+(\d+)/m)?.[1] ?? 0) / 1024 });
      }
    } catch { /* gone meanwhile */ }
  }
  const ours = (pid) => {
    for (let p = pid; p && p !== '0' && p !== '1'; p = parents.get(p)) if (p === String(process.pid)) return true;
    return false;
  };
  return new Map(renderers.filter((r) => ours(r.pid)).map((r) => [r.pid, r.peak]));
}

// In the page's order, so the command line sums them up in the same order.
const samplePaths = readdirSync(samples).filter((name) => !/\.(md|tsv)$/.test(name)).map((name) => join(samples, name))
  .sort(byPath);

// A folder of twenty sample photos, then a file of `bytes` zeros that the byte
// rule reads whole: a batch that takes some seconds after the photos.
function photosThenZeros(name, bytes) {
  const folder = join(scratch, name);
  mkdirSync(folder, { recursive: true });
  const photos = samplePaths.slice(0, 20).map((path) => {
    const copy = join(folder, `a-${basename(path)}`);
    writeFileSync(copy, readFileSync(path));
    return copy;
  });
  const large = join(folder, 'z-large.bin');
  const fd = openSync(large, 'w');
  ftruncateSync(fd, bytes);
  closeSync(fd);
  return { folder, photos, large };
}

const checks = [
  ['picking all the samples gives the command line\'s answers, words and summary, in both languages', async () => {
    const page = await openPage();
    await page.setInputFiles('#files', samplePaths);
    await finished(page);
    const rows = await tableOf(page);
    assertMatchesNative(rows, samplePaths);
    const names = samplePaths.map((path) => basename(path));
    const summary = expectedSummary(names, samples);
    const bodies = await bodiesOf(page);
    // The page names a picked file by its name.
    assert.deepEqual(bodies, withCard(summary));
    assert.ok(bodies.length > 1 && rows.some((r) => r.mechanical_count !== null) && rows.some((r) => r.shown.serial !== 'unknown'));
    // A body's flags on its card, a line each, naming the files and their
    // counts; the samples hold one (two MAKER D70 without a serial).
    const flagLines = () => page.$$eval('#cards .card', (cards) => cards.map((card) => ({
      flags: JSON.parse(card.dataset.json).flags,
      lines: [...card.querySelectorAll('.flags li')].map((line) => line.textContent),
    })));
    const assertFlagsShown = (cards) => {
      assert.ok(cards.some((card) => card.flags.length > 0));
      for (const { flags, lines } of cards) {
        assert.equal(lines.length, flags.length);
        flags.forEach((flag, i) => {
          for (const file of [flag.earlier, flag.later].filter(Boolean)) {
            assert.ok(lines[i].includes(file.path) && lines[i].includes(file.count.toLocaleString('en-US')), lines[i]);
          }
        });
      }
    };
    assertFlagsShown(await flagLines());
    // The count went down where the firmware changed: the flag names both.
    assert.match((await flagLines()).find((card) => card.flags.length > 0).lines[0],
                 /^Count went down: 5,062 in photo-103\.jpg \(2004-11-21 21:29:12, firmware unknown\), later 526 in photo-002\.jpg \(.*, firmware Ver\.1\.02\)$/);
    // Each row says in the command line's words what its line for a person
    // says: the count column (a mechanical-only count marked as the
    // mechanical shutter's), the camera and serial, the date, and the
    // remarks but the mechanical count, which has a column of its own.
    const lines = personLines(names.filter((name) => rows.some((row) => row.path === name && row.shown.camera !== undefined)), samples);
    for (const row of rows.filter((r) => r.shown.camera !== undefined)) {
      const line = lines.get(row.path);
      const { count, mark, path, camera, serial, taken, note } = row.shown;
      assert.equal(path, row.path);
      assert.equal(count.replace(/,/g, '').trim() + (mark === null ? '' : mark === 'mechanical shutter' ? ' mech' : ` ${mark}`), line.count, row.path);
      assert.equal(serial === '' ? camera : `${camera}, serial ${serial}`, line.camera, row.path);
      assert.equal(taken === 'date unknown' ? taken : coreDate(taken), line.taken, row.path);
      // (The page's apostrophes are typographic ones.)
      assert.deepEqual(note.map((remark) => remark.replace(/\u2019/g, "'")),
                       line.remarks.filter((remark) => !/^mechanical shutter \d+$/.test(remark)), row.path);
      assert.equal(row.mechanical_count === null, !line.remarks.some((remark) => /^mechanical shutter \d+$/.test(remark)) &&
                   !line.count.endsWith(' mech'), row.path);
    }
    assert.ok(rows.some((row) => row.shown.mark === 'mechanical shutter'), 'the mechanical-only body\'s count is marked');
    // The reasons as the command line gives them.
    const noteOf = (name) => rows.find((row) => row.path === name).shown.note.join('  ');
    assert.equal(noteOf('photo-059.jpg'), 'this body writes no count into its files, but tells it over USB: pelquaro --camera');
    assert.equal(noteOf('photo-050.jpg'), 'the count recorded is 0, which no photo can have: no count');
    assert.equal(noteOf('photo-010.crw'), 'a Canon CRW raw file: its count is not read');
    assert.match(noteOf('photo-040.jpg'), /^edited with .+, which dropped the camera\u2019s maker note/);
    // The bodies without a count, per maker, as the command line's summary closes.
    const uncounted = () => page.$$eval('#uncounted-table tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((td) => td)
      .map((td, i) => (i === 1 ? td.querySelector('.number').textContent : td.textContent))));
    const plural = (n, one, many) => `${n} ${n === '1' ? one : many}`;
    assert.deepEqual((await uncounted()).map(([maker, bodyCount, files, reasons]) =>
      `${maker}: ${plural(bodyCount, 'body', 'bodies')}, ${plural(files, 'file', 'files')}: ${reasons}`), closingBlock(names, samples));
    assert.equal(await page.textContent('#uncounted-title'),
                 `No count in the files of ${summary.length - bodies.length} bodies`);
    assert.match(await page.textContent('#status'), new RegExp(`^${rows.length} files read, ${rows.filter((r) => r.count !== null).length} with`));

    // The summary saves as the command line's --summary --csv and --json, the table as its --json.
    const saved = async (id) => {
      const [download] = await Promise.all([page.waitForEvent('download'), page.click(id)]);
      return [download.suggestedFilename(), readFileSync(await download.path(), 'utf8').replace(/^\uFEFF/, '')];
    };
    const cli = (...options) => spawnSync(NATIVE, [...options, '--', ...names], { cwd: samples, encoding: 'utf8', maxBuffer: 64 << 20 }).stdout;
    assert.deepEqual(await saved('#save-summary-csv'), ['pelquaro-summary.csv', cli('--summary', '--csv')]);
    assert.deepEqual(await saved('#save-summary-json'), ['pelquaro-summary.json', cli('--summary', '--json')]);
    assert.deepEqual(await saved('#save-json'), ['pelquaro.json', cli('--json')]);

    await page.selectOption('#language', 'zh');
    const head = await page.$$eval('#results thead th', (ths) => ths.map((th) => th.textContent));
    assert.equal(head[0], '快门使用次数');
    assert.equal(head[2], '已打开文件');
    assert.equal(await page.getAttribute('html', 'lang'), 'zh-CN');
    const zhRows = await tableOf(page);
    assert.deepEqual(zhRows.map((r) => r.count), rows.map((r) => r.count));
    // Every remark in Chinese.
    for (const row of zhRows.filter((r) => r.shown.note)) {
      for (const remark of row.shown.note) assert.match(remark, /[\u4e00-\u9fff]/, `${row.path}: ${remark}`);
    }
    assert.deepEqual(await bodiesOf(page), bodies);
    assertFlagsShown(await flagLines());
    assert.match((await flagLines()).find((card) => card.flags.length > 0).lines[0], /^次数不升反降：.*固件未知.*固件 Ver\.1\.02/);
    assert.match(await page.textContent('#uncounted-title'), /^\d+ 台机身的文件中没有次数$/);
    await page.close();
  }],

  ['a card per body with a count: its count, what it counts, its newest photo, firmware, caveats, and a chart of its dated counts', async () => {
    const page = await context.newPage();
    // "How long ago" from a fixed day.
    await page.clock.setFixedTime(new Date('2027-01-04T12:00:00Z'));
    await page.goto(pageUrl);
    await page.waitForSelector('#status[data-state="ready"]');
    await page.setInputFiles('#files', samplePaths);
    await finished(page);
    const cardsOf = () => page.$$eval('#cards .card', (cards) => cards.map((card) => {
      const facts = {};
      const terms = [...card.querySelectorAll('.facts dt')];
      for (const dt of terms) facts[dt.textContent] = dt.nextElementSibling.textContent;
      const chart = card.querySelector('svg.chart');
      return {
        body: JSON.parse(card.dataset.json), model: card.querySelector('.model').textContent,
        serial: card.querySelector('.serial').textContent,
        figures: [...card.querySelectorAll('.figure')].map((figure) => [figure.querySelector('.number').textContent,
                                                                      figure.querySelector('.figure-label').textContent]),
        facts, caveats: [...card.querySelectorAll('.caveats li')].map((li) => li.textContent),
        chart: chart && { points: chart.querySelectorAll('circle').length, label: chart.getAttribute('aria-label'),
                          role: chart.getAttribute('role') },
      };
    }));
    const cards = await cardsOf();
    // The dated counts of each body, from the command line's lines per file.
    const names = samplePaths.map((path) => basename(path));
    const dated = new Map();
    for (const [, row] of expectedResults(samplePaths)) {
      const counted = row.count ?? (row.status === 'no-count' ? row.mechanical_count : null);
      if (row.no_count === 'not-a-photo' || counted === null || row.taken === null) continue;
      const key = JSON.stringify([row.make, row.model, row.serial]);
      dated.set(key, (dated.get(key) ?? 0) + 1);
    }
    assert.deepEqual(cards.map((card) => JSON.stringify(card.body)), withCard(expectedSummary(names, samples)).map((line) => JSON.stringify(JSON.parse(line))));
    const grouped = (n) => n.toLocaleString('en-US');
    for (const { body, serial, figures, facts, chart } of cards) {
      const name = `${body.model} ${body.serial}`;
      assert.equal(serial, body.serial ?? 'unknown', name);
      // The latest count (the mechanical shutter's where the body keeps only that), and the mechanical count beside it.
      assert.deepEqual(figures, body.latest_count === null ? [[grouped(body.highest_mechanical_count), 'Mechanical shutter count']]
        : [[grouped(body.latest_count), 'Shutter count'],
          ...(body.highest_mechanical_count === null ? [] : [[grouped(body.highest_mechanical_count), 'Mechanical shutter']])], name);
      assert.equal(facts.Firmware, body.firmware ?? undefined, name);
      assert.equal(facts.Files, `${body.files} ${body.files === 1 ? 'file' : 'files'}, ${body.counted_files} with a count`, name);
      const points = dated.get(JSON.stringify([body.make, body.model, body.serial])) ?? 0;
      assert.equal(chart?.points ?? 0, points >= 2 ? points : 0, `${name}: one point per dated count, from two`);
      if (chart) {
        assert.equal(chart.role, 'img');
        assert.match(chart.label, new RegExp(`^Shutter count against date taken: ${points} photos, `));
      }
    }
    const card = (model, serial) => cards.find((c) => c.body.model === model && c.body.serial === serial);
    // A body keeping only a mechanical count; one that counts the electronic shutter too.
    assert.equal(card('ILCE-7CM2', null).facts.Counts, 'mechanical-shutter releases only');
    assert.equal(card('ILCE-7CM2', null).facts['Newest photo'], '2026-04-06 15:12:42 +08:00, 8 months ago');
    assert.equal(card('MAKER D850', '6021615').facts.Counts, 'every release, electronic-shutter releases too');
    assert.equal(card('MAKER D850', '6021615').facts['Newest photo'], '2019-07-06 20:13:19 +05:00, 7 years ago');
    assert.equal(card('Canon EOS-1D', '5266').facts.Counts, 'shutter releases');
    // Three photos of one body: the earliest, releases per day, the caveats of some of its files, a chart of three.
    const d5300 = card('MAKER D5300', '2567806');
    assert.equal(d5300.facts.Earliest, '7,757 on 2015-02-13 13:51:35; 12.1 per day');
    // The maker says a service may set its counts back: every file, so no share is given.
    assert.deepEqual(d5300.caveats, ['a service may set it back',
      'edited by a program: the count is the camera\u2019s unless a program changed it (2 of 3 files)',
      'edited with GIMP 2.9.5: the count is the camera\u2019s unless a program changed it (1 of 3 files)']);
    assert.equal(d5300.chart.points, 3);
    await page.selectOption('#language', 'zh');
    const zh = await cardsOf();
    const zhCard = (model, serial) => zh.find((c) => c.body.model === model && c.body.serial === serial);
    assert.equal(zhCard('ILCE-7CM2', null).facts['计数对象'], '只计机械快门的释放');
    assert.equal(zhCard('ILCE-7CM2', null).facts['最新照片'], '2026-04-06 15:12:42 +08:00，8 个月前');
    assert.deepEqual(zhCard('ILCE-7CM2', null).figures, [['249,044', '机械快门次数']]);
    assert.equal(zhCard('MAKER D5300', '2567806').facts['最早'], '2015-02-13 13:51:35：7,757；每天 12.1 次');
    assert.match(zhCard('MAKER D5300', '2567806').chart.label, /^快门使用次数随拍摄日期的变化：3 张照片，/);
    // An image count that can reset: copies of the X-T3 sample (whose count
    // field holds 0) with counts of 7 and 120 written in, without dates.
    const xt3 = readFileSync(join(samples, 'photo-050.jpg'));
    const field = xt3.indexOf(Buffer.from([0x38, 0x14, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00])) + 8;
    assert.ok(field > 8 && xt3.readUInt16LE(field) === 0x8000, 'the X-T3 sample\'s image count field');
    const copies = [7, 120].map((count) => {
      const copy = join(scratch, `xt3-${count}.jpg`);
      const bytes = Buffer.from(xt3);
      bytes.writeUInt16LE(0x8000 | count, field);
      writeFileSync(copy, bytes);
      return copy;
    });
    await page.selectOption('#language', 'en');
    await page.setInputFiles('#files', copies);
    // The status says the last batch is done until its second is up: this batch's end is its own words.
    await page.waitForFunction(() => /^2 files read/.test(document.getElementById('status').textContent));
    const [images] = await cardsOf();
    assert.deepEqual([images.body.count_resets, images.figures, images.facts.Counts, images.facts['Newest photo'], images.chart],
                     [true, [['120', 'Shutter count']], 'images, can reset: a firmware update may set it back to 0', 'date unknown', null]);
    assert.deepEqual((await tableOf(page)).map((row) => row.shown.note),
                     [['image count, can reset', 'a firmware update may set it back to 0'], ['image count, can reset', 'a firmware update may set it back to 0']]);
    await page.close();
  }],

  ['at 1280x800 and 390x844, light and dark: nothing wider than the window, the cards above the table, its rows stacked on a phone', async () => {
    const shots = [];
    for (const [width, height] of [[1280, 800], [390, 844]]) {
      for (const colorScheme of ['light', 'dark']) {
        const own = watch(await browser.newContext({ viewport: { width, height }, colorScheme, locale: 'en-US' }));
        const page = await own.newPage();
        await page.goto(pageUrl);
        await page.waitForSelector('#status[data-state="ready"]');
        // The samples and their README and manifest, not photos.
        await page.setInputFiles('#files', readdirSync(samples).map((name) => join(samples, name)));
        await finished(page);
        const measured = await page.evaluate(() => {
          // The answer in view once files are picked: the status, and the cards after it.
          const status = document.getElementById('status').getBoundingClientRect();
          const statusInView = status.top >= 0 && status.bottom <= innerHeight;
          // Every row laid out, also those the browser would lay out only near the view.
          for (const group of document.querySelectorAll('#results tbody')) group.style.contentVisibility = 'visible';
          const named = (element) => `${element.tagName.toLowerCase()}${element.id ? `#${element.id}` : ''}.${element.getAttribute('class') ?? ''}`;
          const wider = [...document.querySelectorAll('body *')].filter((element) => {
            const box = element.getBoundingClientRect();
            return box.width > 0 && (box.right > innerWidth + 0.5 || box.left < -0.5);
          }).map(named);
          // The count and the file's name, which every row shows.
          const [first, , second] = document.querySelector('#results tbody tr').cells;
          const box = (id) => document.getElementById(id).getBoundingClientRect();
          const style = getComputedStyle(document.body);
          return { scrollWidth: document.documentElement.scrollWidth, innerWidth, wider: wider.slice(0, 8), statusInView,
                   cardsFirst: box('cards').bottom <= box('results').top && box('uncounted').bottom <= box('results').top,
                   cards: document.querySelectorAll('#cards .card').length,
                   stacked: second.getBoundingClientRect().top >= first.getBoundingClientRect().bottom - 1,
                   notPhotos: !document.getElementById('not-photos').hidden,
                   page: style.backgroundColor, text: style.color };
        });
        const where = `${width}x${height} ${colorScheme}`;
        assert.ok(measured.scrollWidth <= measured.innerWidth, `${where}: the page is ${measured.scrollWidth} px wide`);
        assert.deepEqual(measured.wider, [], `${where}: wider than the window`);
        assert.ok(measured.cardsFirst && measured.cards > 1 && measured.notPhotos, where);
        assert.ok(measured.statusInView, `${where}: the status out of view after the pick`);
        assert.equal(measured.stacked, width < 800, `${where}: a row's cells one under another on a phone only`);
        // The colours follow the system's scheme: a dark page with light text, or the other way round.
        const lightness = (color) => color.match(/\d+/g).slice(0, 3).reduce((sum, n) => sum + Number(n), 0) / 765;
        if (colorScheme === 'dark') assert.ok(lightness(measured.page) < 0.2 && lightness(measured.text) > 0.8, `${where}: ${measured.page} ${measured.text}`);
        else assert.ok(lightness(measured.page) > 0.9 && lightness(measured.text) < 0.2, `${where}: ${measured.page} ${measured.text}`);
        const shot = fileURLToPath(new URL(`../../build/page-${width}-${colorScheme}.png`, import.meta.url));
        await page.screenshot({ path: shot });
        shots.push(shot);
        await own.close();
      }
    }
    // The picture in the README: a few photos of three bodies at 1280 px, cards and table.
    const page = await openPage();
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.setInputFiles('#files', ['photo-038.jpg', 'photo-039.webp', 'photo-072.exv', 'photo-066.exv', 'photo-049.hif',
      'photo-059.jpg', 'photo-040.jpg', 'photo-050.jpg'].map((name) => join(samples, name)));
    await finished(page);
    await page.screenshot({ path: screenshot, fullPage: true });
    await page.close();
    return `screenshots ${[...shots, screenshot].join(' ')}`;
  }],

  ['both tables, the charts and the status have names; the note for buyers, in both languages', async () => {
    const page = await openPage();
    await page.setInputFiles('#files', samplePaths);
    await finished(page);
    assert.equal(await page.getByRole('table', { name: 'Files', exact: true }).count(), 1);
    assert.equal(await page.getByRole('table', { name: /^No count in the files of \d+ bodies$/ }).count(), 1);
    assert.ok(await page.getByRole('img', { name: /^Shutter count against date taken: \d+ photos, / }).count() > 1);
    assert.equal(await page.getByRole('status').count(), 1);
    assert.match(await page.textContent('#buyers'), /new photo.*camera\u2019s own file.*chat app.*as a file or as the original image \(原图\)/);
    await page.selectOption('#language', 'zh');
    assert.equal(await page.getByRole('table', { name: '文件', exact: true }).count(), 1);
    assert.equal(await page.getByRole('table', { name: /^\d+ 台机身的文件中没有次数$/ }).count(), 1);
    assert.ok(await page.getByRole('img', { name: /^快门使用次数随拍摄日期的变化：/ }).count() > 1);
    assert.match(await page.textContent('#buyers'), /新拍一张照片.*聊天软件.*原图/);
    await page.close();
  }],

  ['the status changes at most once a second, so that a screen reader reads out each change', async () => {
    const { folder, photos, large } = photosThenZeros('announced', 1024 * MiB);
    const page = await openPage();
    await page.evaluate(() => {
      window.statusChanges = [];
      new MutationObserver(() => window.statusChanges.push([performance.now(), document.getElementById('status').textContent]))
        .observe(document.getElementById('status'), { childList: true, characterData: true, subtree: true });
    });
    await page.setInputFiles('#files', [...photos, large]);
    await finished(page, 300_000);
    const changes = await page.evaluate(() => window.statusChanges);
    const gaps = changes.slice(1).map(([at], i) => at - changes[i][0]);
    assert.ok(changes.length >= 2, `${changes.length} changes`);
    assert.ok(Math.min(...gaps) >= 990, `changes ${gaps.map((gap) => gap.toFixed(0)).join(', ')} ms apart`);
    assert.match(changes[changes.length - 1][1], /^21 files read/);
    rmSync(folder, { recursive: true, force: true });
    await page.close();
    return `${changes.length} changes over ${((changes[changes.length - 1][0] - changes[0][0]) / 1000).toFixed(1)} s`;
  }],

  ['the files that are not photos are apart from the table, counted as the command line\'s closing line counts them', async () => {
    const page = await openPage();
    await page.setInputFiles('#folder', samples);
    await finished(page);
    const paths = readdirSync(samples).map((name) => join(samples, name));
    const rows = await tableOf(page);
    assertMatchesNative(rows, paths, (path) => relative(dirname(samples), path));
    assert.deepEqual(rows.filter((row) => row.no_count === 'not-a-photo').map((row) => row.shown.path),
                     ['samples/README.md', 'samples/manifest.tsv'].sort(byPath));
    // The command line walking the folder says how many files were not photos on standard error.
    const run = spawnSync(NATIVE, [samples], { encoding: 'utf8', maxBuffer: 64 << 20 });
    const closing = run.stderr.split('\n').find((line) => /not (a photo|photos):/.test(line)).replace(/^pelquaro: /, '');
    assert.equal(await page.textContent('#not-photos-sentence'), closing);
    assert.equal(closing, '2 files were not photos: 1 .MD, 1 .TSV');
    await page.selectOption('#language', 'zh');
    assert.equal(await page.textContent('#not-photos-sentence'), '2 个文件不是照片：1 个 .MD、1 个 .TSV');
    await page.close();
  }],

  ['a Chinese browser gets the Chinese page', async () => {
    const zh = watch(await browser.newContext({ locale: 'zh-CN' }));
    const page = await zh.newPage();
    await page.goto(pageUrl);
    await page.waitForSelector('#status[data-state="ready"]');
    assert.equal(await page.inputValue('#language'), 'zh');
    assert.match(await page.textContent('#privacy'), /不会离开这台电脑/);
    await zh.close();
  }],

  ['the footer leads to the third-party licences, word for word, in both languages', async () => {
    const page = await openPage();
    const label = 'footer [data-text="notices"]';
    await page.selectOption('#language', 'zh');
    assert.equal(await page.textContent(label), '第三方软件许可证');
    await page.selectOption('#language', 'en');
    assert.equal(await page.textContent(label), 'Third-party licences');
    if (oneFile) {
      // The lone file holds them: in a comment at its top, and opening in place.
      assert.equal(await page.evaluate(() => [...document.head.childNodes]
        .find((node) => node.nodeType === Node.COMMENT_NODE)?.data), `\n${notices}`);
      assert.equal(await page.isVisible('footer pre'), false);
      await page.click(label);
      assert.equal(await page.isVisible('footer pre'), true);
      assert.equal(await page.textContent('footer pre'), notices);
    } else {
      // Served beside the page, as text. (Fetched, not followed: a browser
      // showing a text file asks its host for an icon, which this one has not.)
      const response = await page.request.get(await page.$eval(label, (link) => link.href));
      assert.match(response.headers()['content-type'], /^text\/plain/);
      assert.equal(await response.text(), notices);
    }
    await page.close();
  }],

  ['a dropped file is examined', async () => {
    const page = await openPage();
    const path = join(samples, 'photo-002.jpg');
    await page.evaluate(({ name, base64 }) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
      document.getElementById('drop').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, { name: basename(path), base64: readFileSync(path).toString('base64') });
    await finished(page);
    assertMatchesNative(await tableOf(page), [path]);
    await page.close();
  }],

  ['a picked folder of 1,000 files, some empty, gives the command line\'s answers', async () => {
    // Small files with the entry anywhere or nowhere, in two folders of a card.
    const card = join(scratch, 'card');
    const paths = [];
    let seed = 14;
    const random = (n) => (seed = (seed * 1103515245 + 12345) % 2 ** 31) % n;
    for (let i = 0; i < 1000; ++i) {
      const folder = join(card, 'DCIM', i < 500 ? '100CAMERA' : '101CAMERA');
      mkdirSync(folder, { recursive: true });
      const bytes = new Uint8Array(i % 100 === 99 ? 0 : 500 + random(4000)).map(() => random(256));
      if (bytes.length > 12 && random(3) > 0) {
        bytes.set([0x00, 0xa7, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, random(256), random(256)], random(bytes.length - 11));
      }
      const path = join(folder, `IMG_${String(i).padStart(4, '0')}.JPG`);
      writeFileSync(path, bytes);
      paths.push(path);
    }
    const page = await openPage();
    const started = Date.now();
    await page.setInputFiles('#folder', card);
    await finished(page, 120_000);
    const seconds = (Date.now() - started) / 1000;
    const rows = await tableOf(page);
    assertMatchesNative(rows, paths, (path) => relative(scratch, path));
    assert.ok(rows.some((r) => r.status === 'empty') && rows.some((r) => r.status === 'count'));
    await page.close();
    return `${seconds.toFixed(1)} s for the 1,000 files`;
  }],

  ['a large card shows its rows, summary and progress as it goes, with files per second and time left, in both languages', async () => {
    // The file of zeros holds the batch while the page's clock moves on. The
    // clock is the test's, so what shows does not depend on the machine's speed.
    const { photos, large } = photosThenZeros('progress', 512 * MiB);
    const page = await context.newPage();
    await page.clock.install();
    await page.goto(pageUrl);
    await page.waitForSelector('#status[data-state="ready"]');
    await page.setInputFiles('#files', [...photos, large]);
    // The rows show a few times a second, the status and the cards once a second.
    const shownRows = () => page.$$eval('#results tbody tr', (trs) => trs.length);
    const cards = withCard(expectedSummary(photos.map((path) => basename(path)), dirname(photos[0])));
    for (let ticks = 0; ticks < 6 || (await shownRows()) < photos.length || !/^20 of 21 files read, \d+ files\/s/.test(await page.textContent('#status')) ||
         (await bodiesOf(page)).length < cards.length; ++ticks) {
      assert.ok(ticks < 200, 'the photos\' rows, status and cards did not show');
      await page.clock.runFor(250);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    assert.equal(await page.getAttribute('#status', 'data-state'), 'running');
    assert.equal(page.workers().length, 2, 'the files are read in the page\'s two workers');
    assert.match(await page.textContent('#status'), /^20 of 21 files read, \d+ files\/s, \d+:\d\d left…$/);
    assert.equal(await page.$eval('#progress', (bar) => [bar.hidden, bar.value, bar.max].join()), 'false,20,21');
    assert.equal(await page.isVisible('#bodies'), true);
    assert.deepEqual(await bodiesOf(page), cards);
    await page.selectOption('#language', 'zh');
    await page.clock.runFor(1000);
    assert.match(await page.textContent('#status'), /^已读取 20 个文件，共 21 个，每秒 \d+ 个，剩余时间 \d+:\d\d…$/);
    await finished(page, 120_000);
    assertMatchesNative(await tableOf(page), [...photos, large]);
    await page.close();
  }],

  ['a name that would hide or turn text around shows as the command line writes it, in the table and the flags', async () => {
    // Two photos of one body whose count goes down (a flag naming both),
    // named with a right-to-left override (it would show as "photo_exe.jpg"),
    // a zero-width space, a line feed, an escape and a backslash.
    const folder = join(scratch, 'names');
    mkdirSync(folder);
    const names = ['photo_\u202Egpj.exe', 'zero\u200Bwidth.jpg', 'a\nb.jpg', 'esc\u001B[31m.jpg', 'back\\slash.jpg'];
    const sources = ['photo-103.jpg', 'photo-002.jpg', 'photo-001.jpg', 'photo-001.jpg', 'photo-001.jpg'];
    const paths = names.map((name, i) => {
      writeFileSync(join(folder, name), readFileSync(join(samples, sources[i])));
      return join(folder, name);
    });
    const page = await openPage();
    await page.setInputFiles('#files', paths);
    await finished(page);
    const rows = await tableOf(page);
    assertMatchesNative(rows, paths);
    // The command line's line for a person gives the name as it shows it
    // after the count's 11 columns.
    const run = spawnSync(NATIVE, ['--', ...names], { cwd: folder, encoding: 'utf8' });
    const shown = new Set(run.stdout.split('\n').filter(Boolean).map((line) => line.slice(13, line.indexOf('  ', 13))));
    assert.equal(shown.size, names.length, run.stdout);
    assert.deepEqual(new Set(rows.map((row) => row.shown.path)), shown);
    assert.ok(shown.has('photo_\\xe2\\x80\\xaegpj.exe') && shown.has('a\\nb.jpg'), [...shown].join(' '));
    const flagLines = await page.$$eval('#cards .flags li', (lines) => lines.map((line) => line.textContent));
    assert.equal(flagLines.length, 1);
    assert.ok(flagLines[0].includes('photo_\\xe2\\x80\\xaegpj.exe') && flagLines[0].includes('zero\\xe2\\x80\\x8bwidth.jpg'), flagLines[0]);
    await page.close();
  }],

  ['a folder picked while another is read replaces it: its rows and summary only', async () => {
    const first = join(scratch, 'first');
    const second = join(scratch, 'second');
    mkdirSync(first);
    mkdirSync(second);
    const copy = (folder, path) => writeFileSync(join(folder, basename(path)), readFileSync(path));
    for (const path of samplePaths.slice(0, 20)) copy(first, path);
    // A movie's worth of bytes the byte rule reads, last in the folder: the
    // first folder is still being read when the second is picked.
    const fd = openSync(join(first, 'zz-movie.mov'), 'w');
    ftruncateSync(fd, 4096 * MiB);
    closeSync(fd);
    const secondPaths = samplePaths.slice(20, 23).map((path) => join(second, basename(path)));
    for (const path of samplePaths.slice(20, 23)) copy(second, path);
    const page = await openPage();
    await page.setInputFiles('#folder', first);
    await page.waitForFunction(() => document.querySelectorAll('#results tbody tr').length === 20);
    await page.setInputFiles('#folder', second);
    await finished(page);
    const rows = await tableOf(page);
    assertMatchesNative(rows, secondPaths, (path) => relative(scratch, path));
    assert.deepEqual(await bodiesOf(page), withCard(expectedSummary(secondPaths.map((path) => relative(scratch, path)), scratch)));
    await page.close();
  }],

  ['a folder dropped, then files picked while the folder is walked: the picked files are read, not the folder', async () => {
    const page = await openPage();
    // A folder whose listing comes only when the test lets it, holding a photo.
    await page.evaluate(({ name, base64 }) => {
      const photo = new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name);
      const fileEntry = { isFile: true, isDirectory: false, fullPath: `/dropped/${name}`, file: (resolve) => resolve(photo) };
      let listed = false;
      const folderEntry = { isFile: false, isDirectory: true, fullPath: '/dropped', createReader: () => ({
        readEntries: (resolve) => {
          if (listed) return resolve([]);
          listed = true;
          window.listFolder = () => resolve([fileEntry]);
        },
      }) };
      const transfer = { items: [{ kind: 'file', webkitGetAsEntry: () => folderEntry }], files: [] };
      const drop = Object.defineProperty(new Event('drop', { bubbles: true, cancelable: true }), 'dataTransfer', { value: transfer });
      document.getElementById('drop').dispatchEvent(drop);
    }, { name: 'photo-001.jpg', base64: readFileSync(join(samples, 'photo-001.jpg')).toString('base64') });
    await page.waitForFunction(() => typeof window.listFolder === 'function');
    const picked = join(samples, 'photo-002.jpg');
    await page.setInputFiles('#files', [picked]);
    await finished(page);
    // The folder's listing comes in now: the walk ends, after the pick.
    await page.evaluate(() => window.listFolder());
    await page.waitForTimeout(500);
    await finished(page);
    assertMatchesNative(await tableOf(page), [picked]);
    await page.close();
  }],

  ['the table saves as CSV', async () => {
    const page = await openPage();
    // A count by each reading, none, a mechanical count, a serial, a serial
    // that begins with a minus (a cell a spreadsheet would take for a formula).
    const paths = ['photo-001.jpg', 'photo-010.crw', 'photo-049.hif', 'photo-065.exv', 'photo-081.jpg', 'photo-082.jpg']
      .map((name) => join(samples, name));
    await page.setInputFiles('#files', paths);
    await finished(page);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    assert.equal(download.suggestedFilename(), 'pelquaro.csv');
    const saved = readFileSync(await download.path(), 'utf8').replace(/^\uFEFF/, '');
    // The command line's CSV of the same files, run where they are so the paths are their names.
    const run = spawnSync(NATIVE, ['--csv', ...paths.map((path) => basename(path))], { cwd: samples, encoding: 'utf8' });
    assert.equal(saved, run.stdout);
    await page.close();
  }],

  ['a 1 GiB file with its count entry in its last bytes is found, the renderer\'s memory staying bounded', async () => {
    const path = join(scratch, 'large.bin');
    const size = 1024 * MiB;
    const fd = openSync(path, 'w');
    ftruncateSync(fd, size);  // sparse: zeros the disk does not hold
    writeSync(fd, Buffer.from([0x00, 0xa7, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x30, 0x39]), 0, 12, size - 12);
    closeSync(fd);
    // A context of its own, so its page gets a renderer process of its own.
    const before = rendererPeaksMiB();
    const own = watch(await browser.newContext());
    const page = await own.newPage();
    await page.goto(pageUrl);
    await page.waitForSelector('#status[data-state="ready"]');
    const started = Date.now();
    await page.setInputFiles('#files', [path]);
    await finished(page, 300_000);
    const seconds = (Date.now() - started) / 1000;
    assertMatchesNative(await tableOf(page), [path]);
    assert.equal((await tableOf(page))[0].count, 12345);
    const peaks = [...rendererPeaksMiB()].filter(([pid]) => !before.has(pid)).map(([, peak]) => peak);
    assert.ok(peaks.length > 0, 'the page\'s renderer process was found');
    // The page holds the structure's 64 MiB window and a few slices, not the
    // file: a renderer that held the file would pass 1024 MiB.
    const peak = `renderer peak ${Math.max(...peaks).toFixed(0)} MiB`;
    assert.ok(Math.max(...peaks) < 768, `${peak} for a 1024 MiB file`);
    await own.close();
    return `${seconds.toFixed(1)} s, ${peak}`;
  }],

  ['80 files whose structure lies 38 MiB in, picked at once, each give the answer it gives alone', async () => {
    // DNG-like files of 40 MiB (sparse on disk): each reading holds 38 MiB,
    // and 64 of them at once would need more than the page's heap has.
    const folder = join(scratch, 'far');
    mkdirSync(folder);
    const paths = Array.from({ length: 80 }, (_, i) => {
      const path = join(folder, `far-${String(i).padStart(2, '0')}.dng`);
      writeSparse(path, farStructureFile(1000 + i, { size: 40 * MiB, noteAt: 38 * MiB }));
      return path;
    });
    const page = await openPage();
    await page.setInputFiles('#files', paths);
    await finished(page, 300_000);
    const rows = await tableOf(page);
    assertMatchesNative(rows, paths);
    assert.deepEqual(rows.map((row) => row.count), paths.map((_, i) => 1000 + i));
    await page.close();
    rmSync(folder, { recursive: true, force: true });
  }],

  ...(oneFile ? [] : [['a browser that starts no worker for the page still gets every answer, read on the page\'s thread', async () => {
    // The page without its worker's script: the worker cannot start.
    const folder = join(scratch, 'no-worker');
    mkdirSync(folder);
    for (const name of readdirSync(built)) if (name !== 'read-worker.js') writeFileSync(join(folder, name), readFileSync(join(built, name)));
    const bare = await startServer(folder, 0);
    // Not watched: the missing script is an error in the console.
    const own = await browser.newContext();
    const page = await own.newPage();
    await page.goto(`http://127.0.0.1:${bare.address().port}/`);
    await page.waitForSelector('#status[data-state="ready"]');
    await page.setInputFiles('#files', samplePaths);
    await finished(page);
    assertMatchesNative(await tableOf(page), samplePaths);
    assert.deepEqual(await bodiesOf(page), withCard(expectedSummary(samplePaths.map((path) => basename(path)), samples)));
    await own.close();
    bare.close();
  }]]),

  ['keyboard alone reaches every control, and 200 % zoom needs no sideways scrolling', async () => {
    const page = await openPage();
    await page.setInputFiles('#files', samplePaths.slice(0, 3));
    await finished(page);
    const reached = [];
    for (let i = 0; i < 10; ++i) {
      await page.keyboard.press('Tab');
      reached.push(await page.evaluate(() => document.activeElement.id));
    }
    for (const id of ['language', 'files', 'folder', 'save-summary-csv', 'save-summary-json', 'save', 'save-json']) assert.ok(reached.includes(id), `${id} reached: ${reached}`);
    // 200 % zoom of a 1100 px window is a 550 px wide layout.
    await page.setViewportSize({ width: 550, height: 900 });
    const widths = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
    assert.ok(widths[0] <= widths[1], `page ${widths[0]} px wide in a ${widths[1]} px window`);
    await page.close();
  }],

  ['no request went to any host but the page\'s own, and no page reported an error', async () => {
    assert.ok(requests.length > 0);
    const elsewhere = requests.filter((url) => !ownAddress(url) && !/^(data|blob):/.test(url));
    assert.deepEqual(elsewhere, []);
    assert.deepEqual(problems, []);
  }],
];

let passed = 0;
let failed = 0;
for (const [name, check] of checks) {
  try {
    const started = Date.now();
    const note = await check();
    ++passed;
    console.log(`ok      ${name} (${((Date.now() - started) / 1000).toFixed(1)} s${note ? `; ${note}` : ''})`);
  } catch (error) {
    ++failed;
    console.log(`FAILED  ${name}\n${error.stack ?? error}`);
  }
}
await browser.close();
server?.close();
rmSync(scratch, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
