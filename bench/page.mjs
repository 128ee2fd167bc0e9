// The page over a folder of photos in headless Chromium, against the command
// line on the same folder; run by bench/page, which builds both and makes the
// folder:
//   node bench/page.mjs WEB_DIR PHOTOS EMPTY_DIR PELQUARO RUNS
import { spawnSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

import { IN_FLIGHT } from '../web/reader.mjs';
import { startServer } from '../web/serve.mjs';

const { chromium } = createRequire(new URL('../web/package.json', import.meta.url))('playwright-core');
const [web, photos, empty, pelquaro, runs] = process.argv.slice(2);
const GOAL = 1000;  // photos a second
const KiB = 1024;

const photoCount = (function count(dir) {
  return readdirSync(dir, { withFileTypes: true })
    .reduce((n, entry) => n + (entry.isDirectory() ? count(join(dir, entry.name)) : 1), 0);
})(photos);

// The command line over `dir`: wall seconds, and the bytes its read calls
// returned (its process's rchar, reaped into the shell's).
function commandLine(dir) {
  const script = 'rchar() { sed -n "s/^rchar: //p" /proc/$$/io; }; a=$(rchar); s=$EPOCHREALTIME; '
    + '"$1" -r "$2" >/dev/null; e=$EPOCHREALTIME; b=$(rchar); echo "$((b - a)) $s $e"';
  const run = spawnSync('bash', ['-c', script, '_', pelquaro, dir], { encoding: 'utf8' });
  const [bytes, start, end] = run.stdout.trim().split(' ').map(Number);
  if (run.status !== 0 || !(bytes > 0)) throw new Error(`pelquaro -r ${dir}: ${run.status} ${run.stderr}`);
  return { bytes, seconds: end - start };
}

// The floor, in a fresh tab of the same browser: only the first 16 KiB of
// each photo read (the structure's first block), as many at a time as the
// page reads, with no core and no table; seconds from the pick to the last
// read.
async function readFloor(browser) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.evaluate((inFlight) => {
    const input = Object.assign(document.createElement('input'), { type: 'file', id: 'floor', multiple: true, webkitdirectory: true });
    document.body.append(input);
    window.floorDone = new Promise((resolve) => input.addEventListener('change', async () => {
      const started = performance.now();
      const files = [...input.files];
      let next = 0;
      const lane = async () => {
        while (next < files.length) await files[next++].slice(0, 16 * 1024).arrayBuffer();
      };
      await Promise.all(Array.from({ length: inFlight }, lane));
      resolve(performance.now() - started);
    }));
  }, IN_FLIGHT);
  await page.setInputFiles('#floor', photos);
  const milliseconds = await page.evaluate(() => window.floorDone);
  await context.close();
  return milliseconds / 1000;
}

const server = await startServer(web, 0);
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
                                        args: ['--disable-gpu', '--disable-quic'] });
const fixed = (value, digits = 2) => value.toFixed(digits);
console.log(`page: ${photoCount} photos picked as a folder, in the page cache; goal ${GOAL} photos/s, `
  + 'bytes per photo within 1.5x of the command line\'s');
commandLine(photos);  // the first run loads the program
const base = commandLine(empty);
for (let run = 1; run <= Number(runs); ++run) {
  const cli = commandLine(photos);
  const cliBytes = (cli.bytes - base.bytes) / photoCount;

  const context = await browser.newContext({ viewport: { width: 1100, height: 900 } });
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForSelector('#status[data-state="ready"]');
  await page.setInputFiles('#folder', photos);
  await page.waitForSelector('#status[data-state="done"]', { timeout: 300_000 });
  // The page's own figures: seconds from the folder being picked to "done", bytes read.
  const seconds = Number(await page.getAttribute('#status', 'data-seconds'));
  const bytes = Number(await page.getAttribute('#status', 'data-bytes-read'));
  const rows = await page.$$eval('#results tbody tr', (trs) => trs.length);
  await context.close();
  if (rows !== photoCount) throw new Error(`the page showed ${rows} rows for ${photoCount} photos`);

  const floor = await readFloor(browser);
  const rate = photoCount / seconds;
  const pageBytes = bytes / photoCount;
  console.log(`run ${run}: page ${fixed(seconds, 3)} s, ${fixed(rate, 0)} photos/s (${fixed(rate / GOAL)} of the goal; `
    + `${fixed(seconds / floor)} of the time the browser takes to read one block of each, ${fixed(photoCount / floor, 0)} photos/s; `
    + `command line ${fixed(photoCount / cli.seconds, 0)} photos/s); `
    + `bytes per photo: page ${fixed(pageBytes / KiB, 1)} KiB, `
    + `command line ${fixed(cliBytes / KiB, 1)} KiB; page / command line ${fixed(pageBytes / cliBytes)}`);
}
await browser.close();
server.close();
