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

// The table's rows as the command line's JSON fields: status, count and
// method from the row's data attributes, the rest from its cells.
function tableOf(page) {
  return page.$$eval('#results tbody tr', (trs) => trs.map((tr) => {
    const cells = [...tr.cells].map((td) => td.textContent);
    const text = (i) => cells[i] || null;
    return {
      path: tr.dataset.path, status: tr.dataset.status, count: tr.dataset.count === '' ? null : Number(tr.dataset.count),
      count_resets: tr.dataset.countResets === '' ? null : tr.dataset.countResets === 'true',
      method: tr.dataset.method, mechanical_count: cells[2] === '' ? null : Number(cells[2]),
      make: text(4), model: text(5), serial: text(6), taken: text(7), cells,
    };
  }));
}

// The command line's JSON fields the table shows (tableOf).
const TABLE_FIELDS = ['status', 'count', 'count_resets', 'method', 'mechanical_count', 'make', 'model', 'serial', 'taken'];

// The table against the command line, row by row, in the page's order (by path).
// `shown` is the path the page gives a file: its name, or its path inside a picked folder.
function assertMatchesNative(rows, paths, shown = basename) {
  const expected = expectedResults(paths);
  const inTable = (fields) => Object.fromEntries(TABLE_FIELDS.map((field) => [field, fields[field]]));
  assert.deepEqual(rows.map(({ cells, ...fields }) => fields),
                   paths.map((path) => ({ path: shown(path), ...inTable(expected.get(path)) }))
                     .sort((a, b) => byPath(a.path, b.path)));
}

// The summary's rows, each as its --summary --json line.
function bodiesOf(page) {
  return page.$$eval('#summary tbody tr[data-json]', (trs) => trs.map((tr) => tr.dataset.json));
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

const checks = [
  ['picking all the samples gives the command line\'s answers and summary, in both languages', async () => {
    const page = await openPage();
    await page.setInputFiles('#files', samplePaths);
    await finished(page);
    const rows = await tableOf(page);
    assertMatchesNative(rows, samplePaths);
    const bodies = await bodiesOf(page);
    // The page names a picked file by its name.
    assert.deepEqual(bodies, expectedSummary(samplePaths.map((path) => basename(path)), samples));
    assert.ok(bodies.length > 1 && rows.some((r) => r.mechanical_count !== null) && rows.some((r) => r.serial !== null));
    // A body's flags in a row under it, a line each, naming the files and
    // their counts; the samples hold one (two MAKER D70 without a serial).
    const flagCells = () => page.$$eval('#summary tbody tr[data-json]', (trs) => trs.map((tr) => ({
      flags: JSON.parse(tr.dataset.json).flags,
      lines: tr.nextElementSibling?.classList.contains('flags')
        ? [...tr.nextElementSibling.cells[0].children].map((line) => line.textContent) : [],
    })));
    const assertFlagsShown = (cells) => {
      assert.ok(cells.some((cell) => cell.flags.length > 0));
      for (const { flags, lines } of cells) {
        assert.equal(lines.length, flags.length);
        flags.forEach((flag, i) => {
          for (const file of [flag.earlier, flag.later].filter(Boolean)) {
            assert.ok(lines[i].includes(file.path) && lines[i].includes(String(file.count)), lines[i]);
          }
        });
      }
    };
    assertFlagsShown(await flagCells());
    assert.match((await flagCells()).find((cell) => cell.flags.length > 0).lines[0], /^Count went down: /);
    // The visible cells say the same as the data attributes.
    for (const row of rows) {
      assert.equal(row.cells[0], row.path);
      assert.equal(row.cells[1], row.count === null ? '' : String(row.count));
      assert.equal(row.cells[8] === '', row.status === 'count' && !row.count_resets,
                   `${row.path}: a note where there is no count, or a count that can reset`);
    }
    assert.match(await page.textContent('#status'), new RegExp(`^${rows.length} files read, ${rows.filter((r) => r.count !== null).length} with`));
    // The picture in the README: wide enough for every column on one line.
    await page.setViewportSize({ width: 1440, height: 1000 });
    await page.screenshot({ path: screenshot });

    await page.selectOption('#language', 'zh');
    const head = await page.$$eval('#results thead th', (ths) => ths.map((th) => th.textContent));
    assert.equal(head[0], '已打开文件');
    assert.equal(head[1], '快门使用次数');
    assert.equal(await page.getAttribute('html', 'lang'), 'zh-CN');
    assert.deepEqual((await tableOf(page)).map((r) => r.count), rows.map((r) => r.count));
    assert.deepEqual(await bodiesOf(page), bodies);
    assertFlagsShown(await flagCells());
    assert.match((await flagCells()).find((cell) => cell.flags.length > 0).lines[0], /^次数不升反降：/);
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
    // Twenty sample photos, then a file of zeros that the byte rule reads
    // whole: it holds the batch while the page's clock moves on. The clock is
    // the test's, so what shows does not depend on the machine's speed.
    const folder = join(scratch, 'progress');
    mkdirSync(folder, { recursive: true });
    const photos = samplePaths.slice(0, 20).map((path) => {
      const copy = join(folder, `a-${basename(path)}`);
      writeFileSync(copy, readFileSync(path));
      return copy;
    });
    const large = join(folder, 'z-large.bin');
    const fd = openSync(large, 'w');
    ftruncateSync(fd, 512 * MiB);
    closeSync(fd);
    const page = await context.newPage();
    await page.clock.install();
    await page.goto(pageUrl);
    await page.waitForSelector('#status[data-state="ready"]');
    await page.setInputFiles('#files', [...photos, large]);
    const shownRows = () => page.$$eval('#results tbody tr', (trs) => trs.length);
    for (let ticks = 0; ticks < 6 || (await shownRows()) < photos.length; ++ticks) {
      assert.ok(ticks < 200, 'the photos\' rows did not show');
      await page.clock.runFor(250);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    assert.equal(await page.getAttribute('#status', 'data-state'), 'running');
    assert.equal(page.workers().length, 2, 'the files are read in the page\'s two workers');
    assert.match(await page.textContent('#status'), /^20 of 21 files read, \d+ files\/s, \d+:\d\d left…$/);
    assert.equal(await page.$eval('#progress', (bar) => [bar.hidden, bar.value, bar.max].join()), 'false,20,21');
    assert.equal(await page.isVisible('#bodies'), true);
    assert.deepEqual(await bodiesOf(page), expectedSummary(photos.map((path) => basename(path)), dirname(photos[0])));
    await page.selectOption('#language', 'zh');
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
    assert.deepEqual(new Set(rows.map((row) => row.cells[0])), shown);
    assert.ok(shown.has('photo_\\xe2\\x80\\xaegpj.exe') && shown.has('a\\nb.jpg'), [...shown].join(' '));
    const flagLines = await page.$$eval('#summary tr.flags div', (lines) => lines.map((line) => line.textContent));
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
    assert.deepEqual(await bodiesOf(page), expectedSummary(secondPaths.map((path) => relative(scratch, path)), scratch));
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
    assert.deepEqual(await bodiesOf(page), expectedSummary(samplePaths.map((path) => basename(path)), samples));
    await own.close();
    bare.close();
  }]]),

  ['keyboard alone reaches every control, and 200 % zoom needs no sideways scrolling', async () => {
    const page = await openPage();
    await page.setInputFiles('#files', samplePaths.slice(0, 3));
    await finished(page);
    const reached = [];
    for (let i = 0; i < 8; ++i) {
      await page.keyboard.press('Tab');
      reached.push(await page.evaluate(() => document.activeElement.id));
    }
    for (const id of ['language', 'files', 'folder', 'save']) assert.ok(reached.includes(id), `${id} reached: ${reached}`);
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
