// Opens a page file from disk in Debian's headless chromium and waits for
// it to say it is ready, with no error and no request beyond the file
// itself: the release check does this with the page it ships.
//   node web/tests/opens.mjs FILE
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const url = pathToFileURL(resolve(process.argv[2])).href;
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
                                        args: ['--disable-gpu', '--disable-quic'] });
const problems = [];
try {
  const page = await browser.newPage();
  page.on('request', (request) => {
    if (request.url() !== url && !/^(data|blob):/.test(request.url())) problems.push(`request: ${request.url()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  await page.goto(url);
  await page.waitForSelector('#status[data-state="ready"]', { timeout: 30_000 });
} catch (error) {
  problems.push(String(error.message ?? error));
} finally {
  await browser.close();
}
if (problems.length > 0) {
  console.error(`${url} did not open cleanly:\n${problems.join('\n')}`);
  process.exit(1);
}
console.log(`${url}: ready`);
