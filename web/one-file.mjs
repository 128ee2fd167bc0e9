// Writes the page as one HTML file that opens from disk, from the built
// folder (web/build): a browser loads no module script and no .wasm file
// from a file: address, so everything the page needs is inside it, and its
// security policy allows exactly that content (the hash of its script and
// of its style) and nothing from anywhere else. The notices of the
// third-party code in it (NOTICES.txt) travel in it too: in a comment at
// its top, and in place of the served page's link to NOTICES.txt.
//   node web/one-file.mjs BUILT_DIR OUTPUT
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [built, output] = process.argv.slice(2);
const read = (name, encoding = 'utf8') => readFileSync(join(built, name), encoding);

function fail(message) {
  console.error(`one-file: ${message}`);
  process.exit(1);
}

// The core's module and the page's, as one module in the order they need
// each other: each without its imports of the others and without the word
// export. The modules are written to this form: one-line imports of
// './name.mjs', exports by keyword (the core's: its last line).
const MODULES = ['pelquaro.mjs', 'texts.mjs', 'reader.mjs', 'worker-reads.mjs', 'app.mjs'];
const script = MODULES.map((name) => {
  const text = read(name)
    .replace(/^import [^;\n]* from '\.\/[\w-]+\.mjs';\n/gm, '')
    .replace(/^export (?=(async )?function |const |let |class )/gm, '')
    .replace(/^export default createPelquaro;$/m, '');
  if (/^\s*(import|export)\b/m.test(text)) fail(`${name}: an import or export this script cannot inline`);
  return `// ---- ${name}\n${text}`;
}).join('\n');

// Texts inside script elements must not end them early.
const inline = (name, text) => {
  if (/<\/script|<!--/i.test(text)) fail(`${name} holds "</script" or "<!--"`);
  return text;
};
const style = read('style.css');
const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

// Nothing from or to any host: the script and the style by their hashes,
// WebAssembly compiled from the core's bytes in the page, the reads' worker
// from the page's own text (a blob: address), the icon a data: address.
const policy = ["default-src 'none'", `script-src ${hash(script)} 'wasm-unsafe-eval'`, `style-src ${hash(style)}`,
  'worker-src blob:', 'img-src data:', "base-uri 'none'", "form-action 'none'"].join('; ');

let page = read('index.html');
const replaceOnce = (from, to) => {
  const parts = page.split(from);
  if (parts.length !== 2) fail(`index.html: "${from}" is not there once`);
  page = parts[0] + to + parts[1];
};
replaceOnce(/<meta http-equiv="Content-Security-Policy" content="[^"]*">/.exec(page)?.[0] ?? '(a security policy)',
            `<meta http-equiv="Content-Security-Policy" content="${policy}">`);
replaceOnce('<link rel="stylesheet" href="style.css">', `<style>${style}</style>`);
// The core's bytes and the worker's text are data to the browser (their
// types are not scripts'); app.mjs takes them from their elements.
replaceOnce('<script type="module" src="app.mjs"></script>', [
  `<script type="application/octet-stream" id="core-wasm">${read('pelquaro.wasm', 'base64')}</script>`,
  `<script type="text/plain" id="read-worker">${inline('read-worker.js', read('read-worker.js'))}</script>`,
  `<script type="module">${inline('the modules', script)}</script>`,
].join('\n'));

// The notices, word for word, in a comment right after the charset: a
// browser looks for the charset in the first 1024 bytes only. A comment
// ends at the first "-->" (and HTML forbids "<!--" and "--!>" in one).
const notices = read('NOTICES.txt');
if (/-->|<!--|--!>|<!-$/.test(notices)) fail('NOTICES.txt holds "-->", "<!--" or "--!>", or ends in "<!-"');
replaceOnce('<meta charset="utf-8">\n', `<meta charset="utf-8">\n<!--\n${notices}-->\n`);
// The footer's link would lead nowhere from a lone file: the same words
// open the notices in place.
const escaped = notices.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
const link = /<a href="NOTICES\.txt" data-text="notices">([^<]*)<\/a>/.exec(page);
replaceOnce(link?.[0] ?? '(the link to NOTICES.txt)',
            `<details><summary data-text="notices">${link?.[1]}</summary><pre>${escaped}</pre></details>`);
writeFileSync(output, page);
