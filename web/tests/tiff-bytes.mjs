// Bytes of TIFF structures the tests build, as tests/support/tiff_bytes.h builds
// them for the native tests.
import { closeSync, ftruncateSync, openSync, writeSync } from 'node:fs';

export const le = (value, size) => Array.from({ length: size }, (_, i) => (value >>> (8 * i)) & 0xff);
export const be32 = (value) => le(value, 4).reverse();
export const ascii = (text) => [...new TextEncoder().encode(text), 0];

// A little-endian TIFF directory at `at`: entries [tag, type, value bytes],
// values longer than four bytes after the directory.
export function ifd(entries, at) {
  const head = le(entries.length, 2);
  const data = [];
  const dataStart = at + 2 + 12 * entries.length + 4;
  for (const [tag, type, bytes] of entries) {
    head.push(...le(tag, 2), ...le(type, 2), ...le(type === 4 ? bytes.length / 4 : bytes.length, 4));
    if (bytes.length <= 4) {
      head.push(...bytes, ...new Array(4 - bytes.length).fill(0));
    } else {
      head.push(...le(dataStart + data.length, 4));
      data.push(...bytes, ...(bytes.length % 2 ? [0] : []));
    }
  }
  return [...head, 0, 0, 0, 0, ...data];
}

// The entries of a Pentax maker note that hold `count` (enciphered by the
// date and time keys, as the bodies write it).
export function pentaxCountEntries(count) {
  const date = 0x07e80102, timeKey = 0x03040500;
  return [[0x0006, 7, be32(date)], [0x0007, 7, be32(timeKey).slice(0, 3)],
          [0x005d, 7, be32((count ^ date ^ ~timeKey) >>> 0)]];
}

// A DNG-like file of `size` bytes whose structure lies far into it, as in
// image editors' TIFFs: IFD0 at its start, and the camera's own maker note
// (holding `count`) as IFD0's private data at `noteAt`; zeros in between.
// Its `parts` are [offset, bytes]; the rest is zeros.
export function farStructureFile(count, { size, noteAt }) {
  const note = Uint8Array.from([...ascii('PENTAX '), 0x49, 0x49, ...ifd(pentaxCountEntries(count), 10)]);
  const head = Uint8Array.from([0x49, 0x49, 0x2a, 0x00, ...le(8, 4), ...ifd([
    [0x010f, 2, ascii('PENTAX')], [0x0110, 2, ascii('PENTAX K-30')],
    [0xc634, 1, []],  // DNGPrivateData: its count and offset are set below
  ], 8)]);
  const privateData = new DataView(head.buffer, 8 + 2 + 2 * 12);
  privateData.setUint32(4, note.length, true);
  privateData.setUint32(8, noteAt, true);
  return { size, parts: [[0, head], [noteAt, note]] };
}

// `file` (farStructureFile) written as a sparse file at `path`.
export function writeSparse(path, file) {
  const fd = openSync(path, 'w');
  try {
    ftruncateSync(fd, file.size);
    for (const [at, bytes] of file.parts) writeSync(fd, bytes, 0, bytes.length, at);
  } finally {
    closeSync(fd);
  }
}

// The bytes [start, end) of `file` (farStructureFile).
export function bytesOf(file, start, end) {
  const bytes = new Uint8Array(end - start);
  for (const [at, part] of file.parts) {
    const from = Math.max(start, at), to = Math.min(end, at + part.length);
    if (from < to) bytes.set(part.subarray(from - at, to - at), from - start);
  }
  return bytes;
}
