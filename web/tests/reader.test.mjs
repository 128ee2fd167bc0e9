// The reader module and the wasm core in node, against the native program.
// Run after web/build (the module is loaded from build/web, or $PELQUARO_WEB).
import assert from 'node:assert/strict';
import { closeSync, ftruncateSync, mkdirSync, mkdtempSync, openSync, readdirSync, readFileSync, rmSync, writeFileSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { deflateSync } from 'node:zlib';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { MiB, cameraName, clearSummary, createReader, summarizeBodies, summaryCsv, toCsv, toJson } from '../reader.mjs';
import { TEXTS } from '../texts.mjs';
import { FIELDS, byPath, expectedCsv, expectedJson, expectedLines, expectedResults, expectedSummary } from './native.mjs';
import { ascii, be32, bytesOf, farStructureFile, ifd, le, pentaxCountEntries, writeSparse } from './tiff-bytes.mjs';

const built = process.env.PELQUARO_WEB ?? fileURLToPath(new URL('../../build/web/', import.meta.url));
const { default: createPelquaro } = await import(join(built, 'pelquaro.mjs'));
const Module = await createPelquaro({ wasmBinary: readFileSync(join(built, 'pelquaro.wasm')) });
const samples = fileURLToPath(new URL('../../../shared/samples/', import.meta.url));

const scratch = mkdtempSync(join(tmpdir(), 'pelquaro-web-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

const ENTRY = [0x00, 0xa7, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00];

// `length` filler bytes with the count entry and its count at `at`.
function withEntry(length, at, count, fill = 0x55) {
  const bytes = new Uint8Array(length).fill(fill);
  if (at !== null) bytes.set([...ENTRY, count >> 8, count & 0xff].slice(0, length - at), at);
  return bytes;
}

// The reference for the rule: the offset of the first whole entry, byte by
// byte, and the count after it.
function firstEntry(bytes) {
  for (let i = 0; i + ENTRY.length + 2 <= bytes.length; ++i) {
    if (ENTRY.every((b, j) => bytes[i + j] === b)) return i;
  }
  return -1;
}
const countAt = (bytes, at) => (at < 0 ? null : (bytes[at + ENTRY.length] << 8) | bytes[at + ENTRY.length + 1]);

// A row's fields as pelquaro --json gives them, but the path.
const fieldsOf = (row) => Object.fromEntries(FIELDS.map((field) => [field, row[field]]));

// Writes each [name, bytes] into `folder` (made if missing); their paths.
function writeFiles(folder, files) {
  mkdirSync(folder, { recursive: true });
  return files.map(([name, bytes]) => {
    const path = join(folder, name);
    writeFileSync(path, bytes);
    return path;
  });
}

// The rows of `paths` in order, each examined under its path.
async function examineAll(reader, paths) {
  const rows = [];
  for (const path of paths) rows.push(await reader.examine(new Blob([readFileSync(path)]), path));
  return rows;
}
// The rows of the files in `folder`, each examined under its name, as a
// page that is given names only.
async function examineNamed(folder, names) {
  const reader = createReader(Module);
  const rows = [];
  for (const name of names) rows.push(await reader.examine(new Blob([readFileSync(join(folder, name))]), name));
  return rows;
}
const fieldsByPath = (rows) => new Map(rows.map((row) => [row.path, fieldsOf(row)]));

// A file-like object of `size` bytes, read through `bytesAt(start, end)` so
// that none need be held whole; the ranges read are kept in `reads`.
function madeUpFile(size, bytesAt) {
  const reads = [];
  const slice = (start = 0, end = size) => ({
    arrayBuffer: async () => {
      reads.push([start, Math.min(end, size)]);
      return bytesAt(start, Math.min(end, size));
    },
  });
  return { size, reads, slice, arrayBuffer: () => slice().arrayBuffer() };
}

// A small raw file that states what it is given: IFD0's make and model, the
// Exif IFD's serial number and date taken (with its offset), and a Pentax
// maker note holding the count (none when `count` is null).
function cameraFile({ make, model, serial, taken, offset, count }) {
  const noteEntries = pentaxCountEntries(count ?? 0).slice(0, count === null ? 2 : 3);
  const note = [...ascii('AOC'), 0x49, 0x49, ...ifd(noteEntries, 0)];
  const ifd0 = (exifAt) => ifd([
    make && [0x010f, 2, ascii(make)], model && [0x0110, 2, ascii(model)], [0x8769, 4, le(exifAt, 4)],
  ].filter(Boolean), 8);
  const exifAt = 8 + ifd0(0).length;
  const exif = ifd([
    taken && [0x9003, 2, ascii(taken)], offset && [0x9011, 2, ascii(offset)], [0x927c, 7, note],
    serial && [0xa431, 2, ascii(serial)],
  ].filter(Boolean), exifAt);
  return Uint8Array.from([0x49, 0x49, 0x2a, 0x00, ...le(8, 4), ...ifd0(exifAt), ...exif]);
}

const samplePaths = readdirSync(samples).filter((name) => !/\.(md|tsv)$/.test(name)).map((name) => join(samples, name))
  .sort(byPath);

test('every sample gives what the command line gives, read in large or small slices', async () => {
  assert.ok(samplePaths.length > 100, `samples in ${samples}`);
  const expected = expectedResults(samplePaths);
  clearSummary(Module);
  const plain = createReader(Module);
  const rows = await examineAll(plain, samplePaths);
  assert.deepEqual(fieldsByPath(rows), expected);
  // The summary per body, from the files the page read, is the command line's;
  // so is the CSV of its rows.
  assert.deepEqual(summarizeBodies(Module), expectedSummary(samplePaths));
  assert.equal(summaryCsv(Module), expectedCsv(samplePaths, undefined, ['--summary']));
  assert.equal(toCsv(Module, rows), expectedCsv(samplePaths));
  assert.equal(toJson(rows), expectedJson(samplePaths));
  assert.deepEqual(fieldsByPath(await examineAll(createReader(Module, { sliceSize: 4096 }), samplePaths)), expected);
  // Several at a time, as the page reads them: the same rows in the same
  // order, the same summary, and no byte read twice.
  clearSummary(Module);
  const many = createReader(Module);
  const rowsMany = [];
  await many.examineMany(samplePaths.map((path) => ({ path, blob: new Blob([readFileSync(path)]) })),
                         (row) => rowsMany.push(row));
  assert.deepEqual(rowsMany, rows);
  assert.deepEqual(summarizeBodies(Module), expectedSummary(samplePaths));
  assert.equal(many.stats.bytesRead, plain.stats.bytesRead);
  // The samples hold every kind of answer the page shows.
  for (const [field, value] of [['method', 'rule'], ['method', 'exif'], ['status', 'no-count']]) {
    assert.ok(rows.some((row) => row[field] === value), `a sample with ${field} ${value}`);
  }
  for (const field of ['mechanical_count', 'make', 'serial', 'taken']) {
    assert.ok(rows.some((row) => row[field] !== null), `a sample with a ${field}`);
  }
});

test('files read several at a time are handed on in order, a slow one holding back a bounded number', async () => {
  // Twelve small files, each with its own count; the first one's bytes come
  // only when the test lets them.
  const files = Array.from({ length: 12 }, (_, i) => withEntry(40, 3, 100 + i));
  let letFirstGo;
  const firstHeld = new Promise((resolve) => { letFirstGo = resolve; });
  const started = new Set();
  const entries = files.map((bytes, i) => ({
    path: `f${i}.bin`,
    blob: madeUpFile(bytes.length, (start, end) => {
      started.add(i);
      const slice = bytes.slice(start, end).buffer;
      return i === 0 ? firstHeld.then(() => slice) : slice;
    }),
  }));
  const reader = createReader(Module);
  const rows = [];
  const running = reader.examineMany(entries, (row) => rows.push(row), { inFlight: 3, maxWaiting: 5 });
  await new Promise((resolve) => setTimeout(resolve, 50));
  // While the first file is read, only files up to the bound were started
  // and none was handed on.
  assert.deepEqual([...started].sort((a, b) => a - b), [0, 1, 2, 3, 4]);
  assert.equal(rows.length, 0);
  letFirstGo();
  await running;
  assert.deepEqual(rows.map((row) => [row.path, row.count]), files.map((_, i) => [`f${i}.bin`, 100 + i]));

  // Stopped after a few rows: it ends, having handed on the first rows in order.
  const some = [];
  await createReader(Module).examineMany(entries, (row) => some.push(row), { inFlight: 4, stopped: () => some.length >= 3 });
  assert.ok(some.length >= 3 && some.length < files.length, `${some.length} rows`);
  assert.deepEqual(some.map((row) => row.path), entries.slice(0, some.length).map((entry) => entry.path));

  // Stopped while a large file is read (the byte rule over 1 GiB of zeros,
  // 8 MiB at a time): no further piece of it is read, and it is not handed on
  // as if it had been read.
  let stop = false;
  const large = madeUpFile(1024 * MiB, (start, end) => {
    stop = large.reads.length >= 3;  // a new batch comes while the third piece is read
    return new ArrayBuffer(end - start);
  });
  const handed = [];
  await createReader(Module).examineMany([{ path: 'large.bin', blob: large }, ...entries.slice(0, 2)],
                                         (row) => handed.push(row.path), { inFlight: 1, stopped: () => stop });
  assert.equal(large.reads.length, 3, `${large.reads.length} pieces read, the third as it was stopped`);
  assert.deepEqual(handed, []);
});

test('beside the codes, what the line for a person names: the format not read, the raw file of a DNG, the camera', async () => {
  const paths = writeFiles(join(scratch, 'named'), Object.entries({
    'raw.crw': Uint8Array.from([0x49, 0x49, 0x1a, 0, 0, 0, ...new TextEncoder().encode('HEAPCCDR'), ...new Array(64).fill(0)]),
    'plain.bin': Buffer.alloc(100, 7),
  }));
  // A DNG holding a copy of the raw file's maker note in its private data,
  // and naming that raw file.
  const note = [...ascii('PENTAX '), 0x49, 0x49, ...ifd(pentaxCountEntries(4321), 10)];
  const privateData = [...ascii('Adobe'), ...new TextEncoder().encode('MakN'), ...be32(6 + note.length), 0x49, 0x49,
                       ...be32(5000), ...note];
  const [dng] = writeFiles(join(scratch, 'named'), [['copy.dng', Uint8Array.from([0x49, 0x49, 0x2a, 0x00, ...le(8, 4), ...ifd([
    [0x010f, 2, ascii('PENTAX')], [0x0110, 2, ascii('PENTAX K-30')], [0xc634, 1, privateData], [0xc68b, 1, ascii('IMGP0001.PEF')],
  ], 8)])]]);
  const rows = await examineAll(createReader(Module), [...paths, dng]);
  assert.deepEqual(rows.map((row) => [row.count, row.no_count, row.format_not_read, row.caveats, row.original_file]),
                   [[null, 'format-not-read', 'a Canon CRW raw file', [], null], [null, 'not-a-photo', null, [], null],
                    [4321, null, null, ['dng-copy'], 'IMGP0001.PEF']]);
  // As the command line says them.
  const lines = expectedLines([...paths, dng]);
  assert.match(lines, /  a Canon CRW raw file: its count is not read\n/);
  assert.match(lines, / \(from IMGP0001\.PEF\)\n$/);
  // The camera named as the line for a person names it: the model alone
  // where it begins with the make's first word, and escaped.
  assert.deepEqual([['Canon', 'Canon EOS 6D'], ['MAKER CORPORATION', 'MAKER D850'], ['SONY', 'ILCE-7CM2'], [null, 'X'],
                    ['Y', null], [null, null], ['A\u202E', 'B']].map(([make, model]) => cameraName(Module, make, model)),
                   ['Canon EOS 6D', 'MAKER D850', 'SONY ILCE-7CM2', 'X', 'Y', '', 'A\\xe2\\x80\\xae B']);
});

test('the page says every text in both languages, and has a sentence for every code the core writes', () => {
  const shape = (value) => (typeof value === 'function' ? 'function'
    : Array.isArray(value) ? value.map(() => 'text')
      : typeof value === 'object' ? Object.fromEntries(Object.entries(value).map(([key, each]) => [key, shape(each)])) : 'text');
  assert.deepEqual(shape(TEXTS.zh), shape(TEXTS.en));
  assert.equal(TEXTS.zh.columns.length, TEXTS.en.columns.length);
  // The codes as the core writes them (output/).
  const source = (name) => readFileSync(fileURLToPath(new URL(`../../output/${name}`, import.meta.url)), 'utf8');
  const caveats = [...source('file_records.cpp').matchAll(/\{kCaveat\w+, "([\w-]+)",/g)].map((match) => match[1]);
  const noCount = source('summary_records.cpp').match(/const char\* NoCountCode[^]*?\n\}/)[0];
  const reasons = [...noCount.matchAll(/return "([\w-]+)";/g)].map((match) => match[1]);
  assert.ok(caveats.length >= 8 && reasons.length >= 10, `${caveats} ${reasons}`);
  for (const language of ['en', 'zh']) {
    const texts = TEXTS[language];
    assert.deepEqual(Object.keys(texts.caveats).sort(), [...caveats].sort(), language);
    assert.deepEqual(Object.keys(texts.reasons).sort(), [...reasons].sort(), language);
    assert.deepEqual(Object.keys(texts.reasonWords), reasons, `${language}: the reasons in the core's order`);
  }
});

test('crafted containers and bytes give what the command line gives', async () => {
  // Known containers cut short, holding loose copies of the entry, or with a
  // damaged start; and bytes in no container with and without the entry.
  const jpeg = readFileSync(join(samples, 'photo-002.jpg'));
  const exv = readFileSync(join(samples, 'photo-065.exv'));
  const entry = withEntry(12, 0, 4321);
  const paths = writeFiles(join(scratch, 'crafted'), Object.entries({
    'jpeg-cut.jpg': jpeg.subarray(0, 600),
    'jpeg-header-only.jpg': jpeg.subarray(0, 4),
    'jpeg-entry-loose.jpg': Buffer.concat([jpeg.subarray(0, 2), Buffer.from([0xff, 0xd9]), entry]),
    'exv-cut.exv': exv.subarray(0, exv.length >> 1),
    'jpeg-start-damaged.jpg': Buffer.concat([Buffer.from([0xff, 0x00]), jpeg.subarray(2)]),
    'bytes-entry.bin': Buffer.concat([Buffer.alloc(100, 7), entry]),
    'bytes-none.bin': Buffer.alloc(100, 7),
    'one-byte.bin': Buffer.from([0xff]),
    'empty.bin': Buffer.alloc(0),
  }));
  const expected = expectedResults(paths);
  assert.deepEqual(fieldsByPath(await examineAll(createReader(Module), paths)), expected);
  assert.deepEqual(expected.get(paths[2]).status, 'no-count', 'a known container with a loose entry: no count');
  assert.deepEqual(expected.get(paths[8]).status, 'empty');
});

// PNG files as edited copies keep a photo's Exif: chunks with their CRCs,
// the Exif as an eXIf chunk or as a raw profile's hex text in a zTXt chunk
// (as ImageMagick writes it); and PGF, whose header holds such a PNG.
const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function pngChunk(type, data) {
  const typed = Buffer.concat([Buffer.from(type, 'latin1'), Buffer.from(data)]);
  return Buffer.concat([Buffer.from(be32(data.length)), typed, Buffer.from(be32(crc32(typed)))]);
}
function png(...chunks) {
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', [...be32(1), ...be32(1), 8, 0, 0, 0, 0]), ...chunks, pngChunk('IEND', [])]);
}
function rawProfile(bytes) {
  const hex = Buffer.from(bytes).toString('hex').match(/.{1,72}/g).join('\n');
  return Buffer.from(`\nexif\n${String(bytes.length).padStart(8)}\n${hex}\n`, 'latin1');
}
const zTXt = (text, stream = deflateSync(text)) =>
  pngChunk('zTXt', Buffer.concat([Buffer.from('Raw profile type exif\0\0', 'latin1'), stream]));
function pgf(userData) {
  const header = Buffer.concat([Buffer.from([...le(640, 4), ...le(480, 4), 2, 0, 24, 3, 3, 0, 0, 0]), userData]);
  return Buffer.concat([Buffer.from('PGF\x36', 'latin1'), Buffer.from(le(header.length, 4)), header, Buffer.alloc(64, 0x11)]);
}
// The bytes of a JPEG's first Exif segment, its identifier and all.
function exifSegment(jpeg) {
  for (let at = 2; at + 4 <= jpeg.length; at += 2 + jpeg.readUInt16BE(at + 2)) {
    if (jpeg[at + 1] === 0xe1 && jpeg.subarray(at + 4, at + 10).toString('latin1') === 'Exif\0\0') {
      return jpeg.subarray(at + 4, at + 2 + jpeg.readUInt16BE(at + 2));
    }
  }
  return null;
}

test('PNG and PGF copies of a photo give what the command line gives, and the photo\'s count', async () => {
  const jpeg = readFileSync(join(samples, 'photo-032.jpg'));
  const segment = exifSegment(jpeg);
  const text = rawProfile(segment);
  const image = pngChunk('IDAT', Buffer.alloc(200 << 10, 0x5a));
  const magick = png(zTXt(text), image);
  const paths = writeFiles(join(scratch, 'png'), Object.entries({
    'photo.jpg': jpeg,
    'ztxt-profile.png': magick,
    'exif-chunk-after-the-image.png': png(image, pngChunk('eXIf', segment.subarray(6))),
    'text-profile.png': png(pngChunk('tEXt', Buffer.concat([Buffer.from('Raw profile type exif\0', 'latin1'), text]))),
    'pgf.pgf': pgf(magick),
    'ztxt-cut.png': png(zTXt(text, deflateSync(text).subarray(0, 100)), image),
    'no-exif.png': png(image),
  }));
  const expected = expectedResults(paths);
  assert.deepEqual(fieldsByPath(await examineAll(createReader(Module), paths)), expected);
  const photo = expected.get(paths[0]);
  assert.equal(photo.count, 1193);
  for (const path of paths.slice(1, 5)) assert.deepEqual(expected.get(path), photo, path);
  for (const path of paths.slice(5)) {
    assert.equal(expected.get(path).status, 'no-count', path);
    assert.equal(expected.get(path).method, 'exif', path);
  }
});

// A Pentax raw file whose note lies in the first block and points to its
// serial number text further on: 20 KiB, 300 KiB or 3 MiB in, in a file
// that ends there or much later.
function pentaxWithFarSerial(serialAt, fileLength) {
  const bytes = new Uint8Array(fileLength);
  const view = new DataView(bytes.buffer);
  let at = 0;
  const le16 = (v) => { view.setUint16(at, v, true); at += 2; };
  const le32 = (v) => { view.setUint32(at, v >>> 0, true); at += 4; };
  const be32 = (v) => { view.setUint32(at, v >>> 0, false); at += 4; };
  const ascii = (text) => { for (const c of text) bytes[at++] = c.charCodeAt(0); };
  const serial = `PX${serialAt}`;
  const date = 0x07dd0119, timeKey = 0x102c0e00, count = 5161;
  ascii('II*\0'); le32(8);
  le16(1); le16(0x8769); le16(4); le32(1); le32(26); le32(0);
  le16(1); le16(0x927c); le16(7); le32(6 + 2 + 4 * 12 + 4); le32(44); le32(0);
  ascii('AOC\0II'); le16(4);
  le16(0x0006); le16(7); le32(4); be32(date);
  le16(0x0007); le16(7); le32(3); be32(timeKey);
  le16(0x005d); le16(7); le32(4); be32((count ^ date ^ ~timeKey) >>> 0);
  le16(0x0229); le16(2); le32(serial.length + 1); le32(serialAt); le32(0);
  at = serialAt;
  ascii(serial);
  return { bytes, serial, count };
}

test('a serial number beyond the first block is read where it lies', async () => {
  for (const serialAt of [20 << 10, 300 << 10, 3 << 20]) {
    for (const extra of [0, 5 * MiB]) {
      const { bytes, serial, count } = pentaxWithFarSerial(serialAt, serialAt + 16 + extra);
      const path = join(scratch, `pentax-${serialAt}-${extra}.pef`);
      writeFileSync(path, bytes);
      const found = await createReader(Module).examine(new Blob([bytes]), path);
      assert.equal(found.serial, serial, path);
      assert.equal(found.count, count, path);
      assert.deepEqual(fieldsOf(found), expectedResults([path]).get(path));
    }
  }
});

test('the byte rule finds an entry at every position across slice boundaries', async () => {
  // Entries at every position of a 64-byte file, some cut short by its end,
  // plus two entries, a false start and an entry inside another's bytes.
  const cases = [];
  for (let at = 0; at < 64; ++at) cases.push(withEntry(64, at, 1000 + at));
  cases.push(withEntry(40, null, 0));
  const two = withEntry(48, 30, 7);
  two.set([...ENTRY, 0, 9], 5);
  cases.push(two);
  const falseStart = withEntry(48, 20, 300);
  falseStart.set(ENTRY.slice(0, 9), 3);
  cases.push(falseStart);
  cases.push(withEntry(40, 10, 0x00a7, 0x00));  // zero filler: the count bytes look like an entry's start

  const paths = writeFiles(join(scratch, 'rule'), cases.map((bytes, i) => [`rule-${i}.bin`, bytes]));
  const expected = expectedResults(paths);
  for (const sliceSize of [1, 5, 11, 12, 13, 32, 8 * MiB]) {
    const reader = createReader(Module, { sliceSize });
    for (const [i, bytes] of cases.entries()) {
      const found = await reader.examine(new Blob([bytes]), paths[i]);
      // Each entry's count is its own: the count says which entry was found.
      assert.equal(found.count, countAt(bytes, firstEntry(bytes)), `case ${i}, slices of ${sliceSize}`);
      assert.deepEqual(fieldsOf(found), expected.get(paths[i]), `case ${i}, slices of ${sliceSize}`);
    }
    assert.ok(reader.stats.largestRead <= sliceSize, `read ${reader.stats.largestRead} at once`);
    // In one slice, a small file's rule searches the bytes read for its
    // structure: each file is read once.
    if (sliceSize === 8 * MiB) assert.equal(reader.stats.bytesRead, cases.reduce((sum, bytes) => sum + bytes.length, 0));
  }
});

test('a file larger than any bound is read in bounded pieces, and let go of', async () => {
  // 200 MiB of zeros, the count entry in its last 12 bytes; no container the
  // structure knows, so the rule reads all of it.
  const size = 200 * MiB;
  const zeros = new Uint8Array(8 * MiB);
  const tail = withEntry(12, 0, 4242, 0);
  const blob = new Blob([...Array(size / zeros.length - 1).fill(zeros), zeros.subarray(12), tail]);
  assert.equal(blob.size, size);

  const before = Module.HEAPU8.length;
  const reader = createReader(Module);
  assert.deepEqual(fieldsOf(await reader.examine(blob, 'large.bin')), {
    status: 'count', count: 4242, count_resets: false, method: 'rule', mechanical_count: null, make: null, model: null, serial: null, taken: null,
    no_count: null, edited_with: null, usb_counter: null, caveats: [], firmware: null,
  });
  assert.ok(reader.stats.largestRead <= 8 * MiB, `largest read ${reader.stats.largestRead}`);
  // The heap holds at most what the structure may hold (64 MiB) and a few
  // slices, not the file.
  const heap = Math.max(before, Module.HEAPU8.length);
  assert.ok(heap < 64 * MiB + 32 * MiB, `heap ${heap / MiB} MiB`);

  // What a file held is let go when it is read: reading many more in turn
  // does not grow the heap.
  const grown = Module.HEAPU8.length;
  const twoPieces = new Blob([new Uint8Array(16 * MiB)]);
  for (let i = 0; i < 8; ++i) await reader.examine(twoPieces, 'zeros.bin');
  assert.equal(Module.HEAPU8.length, grown);
});

test('the structured reading of a large photo holds only the blocks its structure leads to', async () => {
  // A real JPEG whose Exif lies in its first block, padded to 32 MiB: the
  // count comes from its first bytes, not from the whole file.
  const jpeg = readFileSync(join(samples, 'photo-002.jpg'));
  const bytes = Buffer.concat([jpeg, Buffer.alloc(32 * MiB)]);
  const [path] = writeFiles(join(scratch, 'padded'), [['padded.jpg', bytes]]);
  const reader = createReader(Module);
  const found = await reader.examine(new Blob([bytes]), path);
  assert.equal(found.count, 526);
  assert.deepEqual(fieldsOf(found), expectedResults([path]).get(path));
  assert.ok(reader.stats.furthest <= 64 * 1024, `held ${reader.stats.furthest}`);
  assert.ok(reader.stats.bytesRead <= 64 * 1024, `read ${reader.stats.bytesRead}`);
});

test('offsets past 4 GiB stay exact', async () => {
  // A file of zeros, made up slice by slice, with the count entry in its
  // last bytes, past 4 GiB.
  const size = 2 ** 32 + 100;
  const zeros = new Uint8Array(8 * MiB);
  const tailAt = size - 12;
  const file = madeUpFile(size, (start, end) => {
    if (end <= tailAt && end - start === zeros.length) return zeros.buffer;
    const bytes = new Uint8Array(end - start);
    if (end > tailAt) bytes.set(withEntry(12, 0, 777, 0).subarray(Math.max(0, start - tailAt)), Math.max(0, tailAt - start));
    return bytes.buffer;
  });
  const found = await createReader(Module).examine(file, 'huge.bin');
  assert.deepEqual([found.status, found.count, found.method], ['count', 777, 'rule']);
  // The last piece the rule asked for: from 4 GiB to the file's end; and
  // none larger than a slice.
  assert.deepEqual(file.reads.at(-1), [2 ** 32, size]);
  assert.ok(file.reads.every(([start, end]) => end - start <= 8 * MiB));
});

// A JPEG whose segments chain on and on, each leading the reading 64 KiB
// further, with no Exif in any.
function endlessJpeg(segments) {
  const bytes = new Uint8Array(2 + segments * (2 + 0xffff));
  bytes.set([0xff, 0xd8]);
  for (let i = 0, at = 2; i < segments; ++i, at += 2 + 0xffff) bytes.set([0xff, 0xe2, 0xff, 0xff], at);
  return bytes;
}

test('the structured reading reads what the core asks for, and the core stops a structure that keeps asking', async () => {
  // A small photo: one range, its first block, which is all of it.
  const jpeg = readFileSync(join(samples, 'photo-002.jpg'));
  const reader = createReader(Module);
  assert.equal((await reader.examine(new Blob([jpeg]), 'photo-002.jpg')).count, 526);
  assert.deepEqual([reader.stats.ranges, reader.stats.bytesRead], [1, jpeg.length]);

  // A structure that leads on and on (7 MiB of chained segments), and one
  // whose first directory lies 100 MiB in: the core gives up after a few
  // ranges and a bounded number of bytes, with the command line's answer,
  // but for why there is no count: the command line reads on (it maps the
  // file) and finds no maker note; the page, having given up, cannot read
  // one, as a damaged structure.
  const far = 100 * MiB;
  const farTiff = [0x49, 0x49, 0x2a, 0x00, ...le(far, 4)];
  const chainPath = writeFiles(join(scratch, 'asking'), [['chain.jpg', endlessJpeg(112)]])[0];
  const farPath = join(scratch, 'asking', 'far.tif');
  const fd = openSync(farPath, 'w');
  ftruncateSync(fd, far + MiB);  // sparse
  writeSync(fd, Buffer.from(farTiff), 0, farTiff.length, 0);
  closeSync(fd);
  const cases = [
    [chainPath, new Blob([readFileSync(chainPath)])],
    [farPath, madeUpFile(far + MiB, (start, end) => {
      const bytes = new Uint8Array(end - start);
      if (start < farTiff.length) bytes.set(farTiff.slice(start, end));
      return bytes.buffer;
    })],
  ];
  const expected = expectedResults(cases.map(([path]) => path));
  for (const [path, file] of cases) {
    const asking = createReader(Module);
    assert.equal(expected.get(path).no_count, 'no-maker-note', path);
    assert.deepEqual(fieldsOf(await asking.examine(file, path)), { ...expected.get(path), no_count: 'damaged' }, path);
    assert.ok(asking.stats.ranges <= 16, `${path}: ${asking.stats.ranges} ranges`);
    assert.ok(asking.stats.furthest <= MiB, `${path}: held ${asking.stats.furthest}`);
    assert.ok(asking.stats.bytesRead <= MiB, `${path}: read ${asking.stats.bytesRead}`);
  }
});

test('a range the file does not give leaves it not read: an error, not an answer', async () => {
  // Each read gives one byte less than asked for from `from` on: in the
  // structure (a photo), and in the rule (bytes in no container, far past
  // the first block the structure reads).
  const short = (bytes, from) => madeUpFile(bytes.length, (start, end) =>
    Uint8Array.prototype.slice.call(bytes, start, start >= from ? end - 1 : end).buffer);
  const notRead = (method) => ({
    status: 'error', count: null, count_resets: null, method, mechanical_count: null, make: null, model: null, serial: null, taken: null,
    no_count: null, edited_with: null, usb_counter: null, caveats: [], firmware: null,
  });
  const reader = createReader(Module, { sliceSize: 4096 });
  const jpeg = readFileSync(join(samples, 'photo-002.jpg'));
  assert.deepEqual(fieldsOf(await reader.examine(short(jpeg, 0), 'photo.jpg')), notRead('exif'));
  const bytes = withEntry(200_000, 190_000, 5);
  assert.deepEqual(fieldsOf(await reader.examine(short(bytes, 100_000), 'bytes.bin')), notRead('rule'));
  // Given in full, the same bytes are read.
  assert.equal((await reader.examine(new Blob([bytes]), 'bytes.bin')).count, 5);
});

test('a file that cannot be read any more is reported, not thrown', async () => {
  const gone = async () => { throw new DOMException('gone', 'NotFoundError'); };
  const reader = createReader(Module, { sliceSize: 16 });
  for (const size of [10, 100]) {  // read whole, and in slices
    const file = { size, arrayBuffer: gone, slice: () => ({ arrayBuffer: gone }) };
    assert.equal((await reader.examine(file, 'gone.jpg')).status, 'cannot-open');
  }
  // The reader is still usable afterwards.
  assert.equal((await reader.examine(new Blob([withEntry(40, 3, 99)]), 'fine.bin')).count, 99);
});

test('the table as CSV, with the command line\'s columns', async () => {
  // Names a CSV field must quote, a count by each reading, none, a
  // mechanical count and every camera fact.
  const names = ['a, "b".jpg', 'line\nbreak.jpg', '照片.jpg'];
  const folder = join(scratch, 'csv');
  writeFiles(folder, [
    [names[0], withEntry(40, 3, 7)],
    [names[1], readFileSync(join(samples, 'photo-049.hif'))],
    [names[2], cameraFile({ make: 'Maker', model: 'M1', serial: '42', taken: '2024:01:02 03:04:05', offset: '+08:00', count: 12 })],
  ]);
  const csv = toCsv(Module, await examineNamed(folder, names));
  assert.equal(csv, expectedCsv(names, folder));
  const lines = csv.split('\r\n');
  assert.equal(lines[0], 'path,path_hex,status,count,count_resets,method,mechanical_count,make,model,serial,taken,' +
    'no_count,edited_with,usb_counter,caveats,firmware');
  assert.equal(lines[1], '"a, ""b"".jpg",,count,7,false,rule,,,,,,,,,,');
  assert.match(lines[2], /^"line\nbreak.jpg",,no-count,,,exif,249044,SONY,/);
  assert.equal(lines[3], '照片.jpg,,count,12,false,exif,,Maker,M1,42,2024-01-02T03:04:05+08:00,,,,,');
  assert.equal(lines[4], '');
});

test('a CSV cell a spreadsheet would take for a formula is written after an apostrophe', async () => {
  const names = ['=1+2.jpg', '+1.jpg', '-1.jpg', '@x.jpg', '\tx.jpg', '\rx.jpg'];
  const facts = [
    { make: '=HYPERLINK("http://x")', model: 'M=1', serial: '-1000f46' },
    { make: '+MAKER', model: '@SUM(A1)', serial: '7-' },
    { make: 'MAKER', model: 'MODEL' },
    {}, {}, {},
  ];
  const folder = join(scratch, 'formula');
  writeFiles(folder, names.map((name, i) => [name, cameraFile({ ...facts[i], count: 3 })]));
  const csv = toCsv(Module, await examineNamed(folder, names));
  assert.equal(csv, expectedCsv(names, folder));
  assert.deepEqual(csv.split('\r\n').slice(1), [
    '\'=1+2.jpg,,count,3,false,exif,,"\'=HYPERLINK(""http://x"")",M=1,\'-1000f46,,,,,,',
    '\'+1.jpg,,count,3,false,exif,,\'+MAKER,\'@SUM(A1),7-,,,,,,',
    '\'-1.jpg,,count,3,false,exif,,MAKER,MODEL,,,,,,,',
    '\'@x.jpg,,count,3,false,exif,,,,,,,,,,',
    '\'\tx.jpg,,count,3,false,exif,,,,,,,,,,',
    '"\'\rx.jpg",,count,3,false,exif,,,,,,,,,,',
    '',
  ]);
});

// Copies of samples rewritten so that their files tell no single body's story
// (as the command line's own test of the summary's flags rewrites them).
// Where the Exif DateTimeOriginal (0x9003) text of the first Exif block is.
function dateTakenAt(bytes) {
  const tiff = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length).indexOf('Exif\0\0', 0, 'latin1') + 6;
  const view = new DataView(bytes.buffer, bytes.byteOffset + tiff);
  const little = bytes[tiff] === 0x49;
  const u16 = (at) => view.getUint16(at, little);
  const value = (ifd, tag) => {
    for (let i = 0; i < u16(ifd); ++i) if (u16(ifd + 2 + 12 * i) === tag) return view.getUint32(ifd + 10 + 12 * i, little);
    throw new Error(`no tag ${tag}`);
  };
  return tiff + value(value(view.getUint32(4, little), 0x8769), 0x9003);
}

// Writes `text` over `old`, which must be there at `at` (or, without `at`, once in the bytes).
function rewrite(bytes, old, text, at = null) {
  const buffer = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length);
  const found = at ?? buffer.indexOf(old, 0, 'latin1');
  assert.equal(buffer.toString('latin1', found, found + old.length), old);
  if (at === null) assert.equal(buffer.indexOf(old, found + 1, 'latin1'), -1, `${old} once`);
  buffer.write(text, found, 'latin1');
}

test('the summary flags what the command line flags, on copies of samples with a date, a count and a model rewritten', async () => {
  const sample = (name) => Uint8Array.from(readFileSync(join(samples, name)));
  // photo-046 (5161) dated before photo-045 (5117).
  const datedEarlier = sample('photo-046.jpg');
  rewrite(datedEarlier, '2013:01:30 15:30:52', '2013:01:27 15:30:52', dateTakenAt(datedEarlier));
  // photo-062, 26 s after photo-061's 53139: one above 120 x 27 releases more
  // (the big-endian LONG of tag 0x00A7 in the maker note).
  const tooMany = sample('photo-062.exv');
  const entry = firstEntry(tooMany);
  const view = new DataView(tooMany.buffer, tooMany.byteOffset + entry + 8);
  assert.equal(view.getUint32(0), 53141);
  view.setUint32(0, 53139 + 120 * 27 + 1);
  // Another model with the same serial number.
  const renamed = sample('photo-062.exv');
  rewrite(renamed, 'MAKER D600', 'MAKER D610');
  const paths = writeFiles(join(scratch, 'flags'), [
    ['photo-044.jpg', sample('photo-044.jpg')], ['photo-045.jpg', sample('photo-045.jpg')],
    ['photo-046.jpg', datedEarlier], ['photo-061.exv', sample('photo-061.exv')], ['photo-062.exv', tooMany],
    ['renamed.exv', renamed],
  ]);
  clearSummary(Module);
  await examineAll(createReader(Module), paths);
  const lines = summarizeBodies(Module);
  assert.deepEqual(lines, expectedSummary(paths));
  const flags = lines.map((line) => JSON.parse(line).flags);
  assert.deepEqual(flags.map((body) => body.map((flag) => flag.flag)),
                   [['too_fast', 'serial_on_other_models'], ['serial_on_other_models'], ['count_down']]);
  assert.deepEqual([flags[2][0].earlier.path, flags[2][0].later.path], [paths[2], paths[1]]);
  assert.deepEqual([flags[0][0].earlier.path, flags[0][0].later.path], [paths[3], paths[4]]);
});

test('the summary leaves out files that did not open or were not read, and reads each fact as given', async () => {
  // Two photos of one body, days apart; one of the same model that gives no
  // count and no serial; an empty file; and, for the page alone, a file gone
  // since it was picked and one that could not be read to its end.
  const body = { make: 'Maker', model: 'M1', serial: '7' };
  const paths = writeFiles(join(scratch, 'summary'), [
    ['first.pef', cameraFile({ ...body, taken: '2024:01:01 00:00:00', count: 100 })],
    ['later.pef', cameraFile({ ...body, taken: '2024:01:03 00:00:00', count: 300 })],
    ['no-count.pef', cameraFile({ make: 'Maker', model: 'M1', count: null })],
    ['empty.pef', new Uint8Array(0)],
  ]);
  const gone = async () => { throw new DOMException('gone', 'NotFoundError'); };
  const counted = readFileSync(paths[0]);
  clearSummary(Module);
  const reader = createReader(Module);
  const rows = await examineAll(reader, paths);
  rows.push(await reader.examine({ size: 100, arrayBuffer: gone, slice: () => ({ arrayBuffer: gone }) }, 'gone.pef'));
  const cut = madeUpFile(counted.length, (start, end) => Uint8Array.prototype.slice.call(counted, start, end - 1).buffer);
  rows.push(await reader.examine(cut, 'cut.pef'));
  assert.deepEqual(rows.map((row) => row.status), ['count', 'count', 'no-count', 'empty', 'cannot-open', 'error']);

  const lines = summarizeBodies(Module);
  // The command line leaves out the empty file and one it cannot open.
  assert.deepEqual(lines, expectedSummary([...paths, join(scratch, 'summary', 'missing.pef')]));
  // Why the file without a count has none is the readers' to say: here only
  // that it is said as an object. Its body is no Canon or Fujifilm body,
  // whose counter libgphoto2 could read: it tells none over USB.
  const bodies = lines.map((line) => JSON.parse(line));
  for (const body of bodies) assert.equal(typeof body.no_count, 'object');
  assert.deepEqual(bodies.map(({ no_count, ...rest }) => rest), [
    { make: 'Maker', model: 'M1', serial: null, firmware: null, files: 1, counted_files: 0, latest_count: null,
      latest_taken: null, earliest_count: null, earliest_taken: null, lowest_count: null, lowest_taken: null,
      highest_count: null, highest_taken: null, lowest_mechanical_count: null, highest_mechanical_count: null,
      count_resets: null, releases_per_day: null, usb_counter: false, flags: [] },
    { make: 'Maker', model: 'M1', serial: '7', firmware: null, files: 2, counted_files: 2, latest_count: 300,
      latest_taken: '2024-01-03T00:00:00', earliest_count: 100, earliest_taken: '2024-01-01T00:00:00',
      lowest_count: 100, lowest_taken: '2024-01-01T00:00:00', highest_count: 300,
      highest_taken: '2024-01-03T00:00:00', lowest_mechanical_count: null, highest_mechanical_count: null,
      count_resets: false, releases_per_day: 100, usb_counter: null, flags: [] },
  ]);
  assert.deepEqual(bodies[1].no_count, {});
  clearSummary(Module);
  assert.deepEqual(summarizeBodies(Module), []);
});

// Files whose structure lies far into them (40 MiB, the note at 38 MiB, as
// in DNGs and image editors' TIFFs), made up slice by slice; their far
// bytes come once `farBytes` (if given) resolves.
function farStructureFiles(count, farBytes = null) {
  return Array.from({ length: count }, (_, i) => {
    const file = farStructureFile(1000 + i, { size: 40 * MiB, noteAt: 38 * MiB });
    return { path: `far-${i}.dng`, blob: madeUpFile(file.size, (start, end) => {
      const bytes = bytesOf(file, start, end).buffer;
      return farBytes !== null && start >= MiB ? farBytes.then(() => bytes) : bytes;
    }) };
  });
}

test('many files that each hold much are read as each is read alone, within a budget of bytes held', async () => {
  // What one gives alone, and what the command line gives.
  const path = join(scratch, 'far.dng');
  writeSparse(path, farStructureFile(1000, { size: 40 * MiB, noteAt: 38 * MiB }));
  const alone = await createReader(Module).examine(farStructureFiles(1)[0].blob, path);
  assert.deepEqual(fieldsOf(alone), expectedResults([path]).get(path));
  assert.equal(alone.count, 1000);
  const asAlone = (i) => ({ ...fieldsOf(alone), count: 1000 + i });

  // 80 at once, 64 in flight: each holds 38 MiB, 76 MiB while its room
  // grows, which together would pass the heap's 2 GiB. Within the budget
  // fewer are in flight while they hold much, and every file gets its
  // answer; the heap stays within half its bound.
  const heapBefore = Module.HEAPU8.length;
  const rows = [];
  await createReader(Module).examineMany(farStructureFiles(80), (row) => rows.push(row));
  assert.deepEqual(rows.map(fieldsOf), rows.map((_, i) => asAlone(i)));
  assert.deepEqual(rows.map((row) => row.path), farStructureFiles(80).map((entry) => entry.path));
  const heap = Math.max(heapBefore, Module.HEAPU8.length);
  assert.ok(heap <= 1024 * MiB, `heap ${heap / MiB} MiB`);

  // With no budget, and every file's far bytes held back until all 64 in
  // flight have asked for room for them, readings run out of memory (64 x
  // 38 MiB do not fit): each of those is read again alone, and gives its
  // answer too. (Last in this file: the heap keeps the 2 GiB it grew to.)
  let letFarBytesCome;
  const farBytes = new Promise((resolve) => { letFarBytesCome = resolve; });
  const space = Module._pq_space;
  const rooms = { made: 0, refused: 0 };
  Module._pq_space = (file) => {
    const at = space(file);
    if (Module._pq_length(file) > MiB) {
      rooms[at === 0 ? 'refused' : 'made'] += 1;
      if (rooms.made + rooms.refused === 64) letFarBytesCome();
    }
    return at;
  };
  const unbounded = [];
  try {
    await createReader(Module).examineMany(farStructureFiles(80, farBytes), (row) => unbounded.push(row),
                                           { budget: Infinity });
  } finally {
    Module._pq_space = space;
  }
  assert.ok(rooms.refused > 0, `room refused ${rooms.refused} times, made ${rooms.made}`);
  assert.deepEqual(unbounded.map(fieldsOf), unbounded.map((_, i) => asAlone(i)));
});
