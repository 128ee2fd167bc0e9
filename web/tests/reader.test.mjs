// The reader module and the wasm core in node, against the native program.
// Run after web/build (the module is loaded from build/web, or $PELQUARO_WEB).
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { MAX_HELD, MAX_ROUNDS, MiB, createReader, summarizeBodies } from '../reader.mjs';
import { toCsv } from '../table.mjs';
import { byPath, expectedResults, expectedSummary } from './native.mjs';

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

// The reference for the rule's offset: the first whole entry, byte by byte.
function firstEntry(bytes) {
  for (let i = 0; i + ENTRY.length + 2 <= bytes.length; ++i) {
    if (ENTRY.every((b, j) => bytes[i + j] === b)) return i;
  }
  return -1;
}

async function examineAll(reader, paths) {
  const rows = new Map();
  for (const path of paths) rows.set(path, await reader.examine(new Blob([readFileSync(path)])));
  return rows;
}

const samplePaths = readdirSync(samples).filter((name) => !/\.(md|tsv)$/.test(name)).map((name) => join(samples, name))
  .sort(byPath);

test('every sample gives what the command line gives, read whole or in small slices', async () => {
  assert.ok(samplePaths.length > 100, `samples in ${samples}`);
  const expected = expectedResults(samplePaths);
  const found = await examineAll(createReader(Module), samplePaths);
  assert.deepEqual(found, expected);
  assert.deepEqual(await examineAll(createReader(Module, { sliceSize: 4096 }), samplePaths), expected);
  // The samples hold every kind of answer the page shows.
  const rows = [...found.values()];
  for (const [field, value] of [['method', 'rule'], ['method', 'exif'], ['status', 'no-count']]) {
    assert.ok(rows.some((row) => row[field] === value), `a sample with ${field} ${value}`);
  }
  for (const field of ['mechanical_count', 'make', 'serial', 'taken']) {
    assert.ok(rows.some((row) => row[field] !== null), `a sample with a ${field}`);
  }

  // The summary per body, from the page's rows, is the command line's.
  assert.deepEqual(summarizeBodies(Module, rows), expectedSummary(samplePaths));
});

test('crafted containers and bytes give what the command line gives', async () => {
  // Known containers cut short, holding loose copies of the entry, or with a
  // damaged start; and bytes in no container with and without the entry.
  const jpeg = readFileSync(join(samples, 'photo-002.jpg'));
  const exv = readFileSync(join(samples, 'photo-065.exv'));
  const entry = withEntry(12, 0, 4321);
  const cases = {
    'jpeg-cut.jpg': jpeg.subarray(0, 600),
    'jpeg-header-only.jpg': jpeg.subarray(0, 4),
    'jpeg-entry-loose.jpg': Buffer.concat([jpeg.subarray(0, 2), Buffer.from([0xff, 0xd9]), entry]),
    'exv-cut.exv': exv.subarray(0, exv.length >> 1),
    'jpeg-start-damaged.jpg': Buffer.concat([Buffer.from([0xff, 0x00]), jpeg.subarray(2)]),
    'bytes-entry.bin': Buffer.concat([Buffer.alloc(100, 7), entry]),
    'bytes-none.bin': Buffer.alloc(100, 7),
    'one-byte.bin': Buffer.from([0xff]),
    'empty.bin': Buffer.alloc(0),
  };
  const paths = Object.entries(cases).map(([name, bytes]) => {
    const path = join(scratch, name);
    writeFileSync(path, bytes);
    return path;
  });
  const expected = expectedResults(paths);
  assert.deepEqual(await examineAll(createReader(Module), paths), expected);
  assert.deepEqual(expected.get(join(scratch, 'jpeg-entry-loose.jpg')).status, 'no-count',
                   'a known container with a loose entry: no count');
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
      const found = await createReader(Module).examine(new Blob([bytes]));
      assert.equal(found.serial, serial, path);
      assert.equal(found.count, count, path);
      assert.deepEqual(found, expectedResults([path]).get(path));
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

  const paths = cases.map((bytes, i) => {
    const path = join(scratch, `rule-${i}.bin`);
    writeFileSync(path, bytes);
    return path;
  });
  const expected = expectedResults(paths);
  for (const sliceSize of [1, 5, 11, 12, 13, 32, 8 * MiB]) {
    const reader = createReader(Module, { sliceSize });
    for (const [i, bytes] of cases.entries()) {
      const found = await reader.findByRule(new Blob([bytes]));
      const at = firstEntry(bytes);
      assert.deepEqual(found?.offset ?? -1, at, `case ${i}, slices of ${sliceSize}`);
      const { status, count } = expected.get(paths[i]);
      assert.deepEqual({ status: found ? 'count' : 'no-count', count: found?.count ?? null }, { status, count },
                       `case ${i}, slices of ${sliceSize}`);
    }
  }
});

test('a file larger than any bound is read in bounded pieces', async () => {
  // 200 MiB of zeros, the count entry in its last 12 bytes; no container the
  // structure knows, so the rule reads all of it.
  const size = 200 * MiB;
  const zeros = new Uint8Array(8 * MiB);
  const tail = withEntry(12, 0, 4242, 0);
  const blob = new Blob([...Array(size / zeros.length - 1).fill(zeros), zeros.subarray(12), tail]);
  assert.equal(blob.size, size);

  const before = Module.HEAPU8.length;
  const reader = createReader(Module);
  assert.deepEqual(await reader.examine(blob), {
    status: 'count', count: 4242, method: 'rule', mechanical_count: null, make: null, model: null, serial: null, taken: null,
  });
  assert.ok(reader.stats.largestRead <= 8 * MiB, `largest read ${reader.stats.largestRead}`);
  assert.ok(reader.stats.windowsHeld <= MAX_HELD, `held ${reader.stats.windowsHeld}`);
  // The heap holds the structure's window and one slice, not the file.
  const heap = Math.max(before, Module.HEAPU8.length);
  assert.ok(heap < MAX_HELD + 32 * MiB, `heap ${heap / MiB} MiB`);
  assert.equal(Module._pq_structure_bytes_held(), 0, 'the window is released');
});

test('the structured reading of a large photo holds only the blocks its structure leads to', async () => {
  // A real JPEG whose Exif lies in its first block, padded to 32 MiB: the
  // count comes from the first 16 KiB, not from the whole file.
  const jpeg = readFileSync(join(samples, 'photo-002.jpg'));
  const blob = new Blob([jpeg, new Uint8Array(32 * MiB)]);
  const reader = createReader(Module);
  assert.equal((await reader.readStructure(blob)).count, 526);
  assert.ok(reader.stats.windowsHeld <= 64 * 1024, `held ${reader.stats.windowsHeld}`);
  assert.ok(reader.stats.bytesRead <= 64 * 1024, `read ${reader.stats.bytesRead}`);
});

test('offsets past 4 GiB stay exact', async () => {
  // A blob-like file of zeros, made up slice by slice, with the count entry
  // in its last bytes.
  const size = 2 ** 32 + 100;
  const zeros = new Uint8Array(8 * MiB);
  const tailAt = size - 12;
  const file = {
    size,
    slice: (start, end) => ({
      arrayBuffer: async () => {
        if (end <= tailAt && end - start === zeros.length) return zeros.buffer;
        const bytes = new Uint8Array(end - start);
        if (end > tailAt) bytes.set(withEntry(12, 0, 777, 0).subarray(Math.max(0, start - tailAt)), Math.max(0, tailAt - start));
        return bytes.buffer;
      },
    }),
    arrayBuffer: async () => { throw new Error('never read whole'); },
  };
  assert.deepEqual(await createReader(Module).findByRule(file), { offset: tailAt, count: 777 });
});

test('the structured reading reads what the core asks for and stops a core that keeps asking', async () => {
  const jpeg = readFileSync(join(samples, 'photo-002.jpg'));
  const reader = createReader(Module);
  assert.equal((await reader.readStructure(new Blob([jpeg]))).count, 526);
  assert.equal(reader.stats.bytesRead, jpeg.length);

  // A core that asks for 1 MiB after 1 MiB forever.
  let asked = 0;
  const endless = Object.create(Module);
  endless._pq_structure_step = () => 1;
  endless._pq_need_offset = () => 0;
  endless._pq_need_length = () => { asked += 1; return MiB; };
  const window = Module._malloc(MiB);
  endless._pq_add_window = () => window;
  const bounded = createReader(endless);
  assert.equal(await bounded.readStructure(new Blob([new Uint8Array(2 * MiB)])), null);
  assert.ok(asked <= MAX_ROUNDS, `asked ${asked} times`);
  assert.ok(bounded.stats.windowsHeld <= MAX_HELD);
  Module._free(window);

  // A range beyond the file is refused; the reading is incomplete, and the
  // file gets no answer rather than the byte rule's.
  const outside = Object.create(Module);
  outside._pq_need_offset = () => 1e12;
  const refused = createReader(outside);
  assert.equal(await refused.readStructure(new Blob([jpeg])), null);
  assert.equal(refused.stats.bytesRead, 0);
  assert.deepEqual((await refused.examine(new Blob([jpeg]))).status, 'error');
});

test('a file that cannot be read any more is reported, not thrown', async () => {
  const gone = async () => { throw new DOMException('gone', 'NotFoundError'); };
  const reader = createReader(Module, { sliceSize: 16 });
  for (const size of [10, 100]) {  // read whole, and in slices
    const file = { size, arrayBuffer: gone, slice: () => ({ arrayBuffer: gone }) };
    assert.equal((await reader.examine(file)).status, 'cannot-open');
  }
  // The reader is still usable afterwards.
  assert.equal((await reader.examine(new Blob([withEntry(40, 3, 99)]))).count, 99);
});

test('the table as CSV, with the command line\'s columns', () => {
  const row = (path, count, more = {}) => ({
    path, status: count === null ? 'no-count' : 'count', count, method: 'rule', mechanical_count: null,
    make: null, model: null, serial: null, taken: null, ...more,
  });
  const rows = [
    row('a, "b".jpg', 7),
    row('line\nbreak.jpg', null, { method: 'exif', mechanical_count: 9 }),
    row('照片.jpg', 12, { method: 'exif', make: 'Maker', model: 'M1', serial: '42', taken: '2024-01-02T03:04:05+08:00' }),
  ];
  assert.equal(toCsv(rows),
    'path,path_hex,status,count,method,mechanical_count,make,model,serial,taken\r\n' +
    '"a, ""b"".jpg",,count,7,rule,,,,,\r\n' +
    '"line\nbreak.jpg",,no-count,,exif,9,,,,\r\n' +
    '照片.jpg,,count,12,exif,,Maker,M1,42,2024-01-02T03:04:05+08:00\r\n');
});

test('a CSV cell a spreadsheet would take for a formula is written after an apostrophe', () => {
  const row = (path, make, model, serial) => ({
    path, status: 'count', count: 3, method: 'exif', mechanical_count: 1, make, model, serial, taken: null,
  });
  const lines = toCsv([
    row('=1+2.jpg', '=HYPERLINK("http://x")', 'M=1', '-1000f46'),
    row('+1.jpg', '+MAKER', '@SUM(A1)', '7-'),
    row('-1.jpg', 'MAKER', 'MODEL', null),
    row('@x.jpg', null, null, null),
    row('\tx.jpg', null, null, null),
    row('\rx.jpg', null, null, null),
  ]).split('\r\n');
  assert.deepEqual(lines.slice(1), [
    '\'=1+2.jpg,,count,3,exif,1,"\'=HYPERLINK(""http://x"")",M=1,\'-1000f46,',
    '\'+1.jpg,,count,3,exif,1,\'+MAKER,\'@SUM(A1),7-,',
    '\'-1.jpg,,count,3,exif,1,MAKER,MODEL,,',
    '\'@x.jpg,,count,3,exif,1,,,,',
    '\'\tx.jpg,,count,3,exif,1,,,,',
    '"\'\rx.jpg",,count,3,exif,1,,,,',
    '',
  ]);
});

test('the summary leaves out files that did not open, and reads each fact as given', () => {
  const row = (status, count, make, serial, taken) => ({ status, count, make, model: 'M1', serial, taken });
  const lines = summarizeBodies(Module, [
    row('count', 100, 'Maker', '7', '2024-01-01T00:00:00'),
    row('count', 300, 'Maker', '7', '2024-01-03T00:00:00'),
    row('no-count', null, 'Maker', null, null),
    row('empty', null, 'Maker', '7', null),
    row('cannot-open', null, 'Maker', '7', null),
  ]).map((line) => JSON.parse(line));
  assert.deepEqual(lines, [
    { make: 'Maker', model: 'M1', serial: null, files: 1, lowest_count: null, lowest_taken: null,
      highest_count: null, highest_taken: null, releases_per_day: null },
    { make: 'Maker', model: 'M1', serial: '7', files: 2, lowest_count: 100, lowest_taken: '2024-01-01T00:00:00',
      highest_count: 300, highest_taken: '2024-01-03T00:00:00', releases_per_day: 100 },
  ]);
  assert.deepEqual(summarizeBodies(Module, []), []);
});
