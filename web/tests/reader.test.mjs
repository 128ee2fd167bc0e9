// The reader module and the wasm core in node, against the native program.
// Run after web/build (the module is loaded from build/web, or $PELQUARO_WEB).
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { MAX_HELD, MAX_ROUNDS, MiB, createReader } from '../reader.mjs';
import { summarize, toCsv } from '../table.mjs';
import { expectedResults } from './native.mjs';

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
  for (const path of paths) {
    const { status, count, method } = await reader.examine(new Blob([readFileSync(path)]));
    rows.set(path, { status, count, method });
  }
  return rows;
}

test('every sample gives what the command line gives, read whole or in small slices', async () => {
  const paths = readdirSync(samples).filter((name) => !/\.(md|tsv)$/.test(name)).map((name) => join(samples, name));
  assert.ok(paths.length > 100, `samples in ${samples}`);
  const expected = expectedResults(paths);
  assert.deepEqual(await examineAll(createReader(Module), paths), expected);
  assert.deepEqual(await examineAll(createReader(Module, { sliceSize: 4096 }), paths), expected);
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
    status: 'count', count: 4242, method: 'rule', mechanicalCount: null, make: '', model: '', serial: '', date: '',
  });
  assert.ok(reader.stats.largestRead <= 8 * MiB, `largest read ${reader.stats.largestRead}`);
  assert.ok(reader.stats.windowsHeld <= MAX_HELD, `held ${reader.stats.windowsHeld}`);
  // The heap holds the structure's window and one slice, not the file.
  const heap = Math.max(before, Module.HEAPU8.length);
  assert.ok(heap < MAX_HELD + 32 * MiB, `heap ${heap / MiB} MiB`);
  assert.equal(Module._pq_structure_bytes_held(), 0, 'the window is released');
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
  assert.equal(await reader.readStructure(new Blob([jpeg])), 526);
  assert.equal(reader.stats.bytesRead, jpeg.length);

  // A 3 MiB photo: the core asks for its first blocks only, as the command line reads them.
  const path = join(samples, 'photo-101.jpg');
  const large = readFileSync(path);
  const sliced = createReader(Module, { sliceSize: 4096 });
  assert.equal(await sliced.readStructure(new Blob([large])), expectedResults([path]).get(path).count);
  assert.ok(sliced.stats.bytesRead <= 64 * 1024, `read ${sliced.stats.bytesRead} of ${large.length} bytes`);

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

  // A range beyond the file is refused, and the core finishes without a count.
  const outside = Object.create(Module);
  outside._pq_need_offset = () => 1e12;
  const refused = createReader(outside);
  assert.equal(await refused.readStructure(new Blob([jpeg])), null);
  assert.equal(refused.stats.bytesRead, 0);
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

test('the table as CSV and per camera body', () => {
  const row = (path, count, more = {}) => ({
    path, status: count === null ? 'no-count' : 'count', count, method: 'rule', mechanicalCount: null,
    make: '', model: '', serial: '', date: '', ...more,
  });
  const body = { make: 'Maker', model: 'M1', serial: '42' };
  const rows = [
    row('a, "b".jpg', 7),
    row('line\nbreak.jpg', null),
    row('照片.jpg', 12, { ...body, date: '2024:01:02 03:04:05' }),
    row('x.jpg', 30, { ...body, date: '2023:05:06 07:08:09' }),
  ];
  assert.equal(toCsv(rows),
    'path,status,count,mechanical_count,method,make,model,serial,date\r\n' +
    '"a, ""b"".jpg",count,7,,rule,,,,\r\n' +
    '"line\nbreak.jpg",no-count,,,rule,,,,\r\n' +
    '照片.jpg,count,12,,rule,Maker,M1,42,2024:01:02 03:04:05\r\n' +
    'x.jpg,count,30,,rule,Maker,M1,42,2023:05:06 07:08:09\r\n');
  assert.deepEqual(summarize(rows), [{ ...body, files: 2, count: 30, date: '2024:01:02 03:04:05' }]);
});
