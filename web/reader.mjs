// Reads files (Blobs or Files) with the core compiled to wasm. Used by the
// page and, unchanged, by the node tests.
//
// The core decides everything (wasm_api.cpp): which bytes of a file it needs,
// how many it holds, which reading answers and how the answer is written.
// This module only reads the ranges it asks for into the heap, a slice at a
// time. Module.HEAPU8 is replaced when the heap grows, so it is read afresh
// after every await and every call into the core, never kept.

export const MiB = 1024 * 1024;
// The most read at once: the byte rule's pieces, and the slices a larger
// range of the structure is filled with.
export const DEFAULT_SLICE = 8 * MiB;

export function createReader(Module, { sliceSize = DEFAULT_SLICE } = {}) {
  // What the tests look at: the ranges the core asked for, the furthest byte
  // one reached (the structure holds all of a file's bytes up to the
  // furthest it asks for), the bytes read and the largest single read.
  const stats = { ranges: 0, furthest: 0, bytesRead: 0, largestRead: 0 };

  // A range that is the whole file is read without slicing: a slice costs
  // the browser a new blob.
  async function readSlice(blob, start, end) {
    const whole = start === 0 && end >= blob.size;
    const bytes = new Uint8Array(await (whole ? blob : blob.slice(start, end)).arrayBuffer()).subarray(0, end - start);
    stats.bytesRead += bytes.length;
    stats.largestRead = Math.max(stats.largestRead, bytes.length);
    return { start, bytes };
  }

  // Reads now the first range the core will ask for of `blob` (or its first
  // slice): the page does so for the next few files while it examines one,
  // so that their reads overlap. For examine().
  function readAhead(blob) {
    const first = readSlice(blob, 0, Math.min(sliceSize, Module._pq_first_length(blob.size)));
    first.catch(() => {});  // examine() meets the error when it reads
    return first;
  }

  // One file's bytes, read a slice at a time. The last slice is kept: the
  // first range when it was read ahead, and a small file's bytes for its
  // rule after its structure, without reading them again.
  function sliceReader(blob, ahead) {
    let kept = ahead ?? Promise.resolve({ start: 0, bytes: new Uint8Array(0) });
    return async (start, end) => {
      let slice = await kept;
      if (start < slice.start || end > slice.start + slice.bytes.length) {
        kept = readSlice(blob, start, end);
        slice = await kept;
      }
      return slice.bytes.subarray(start - slice.start, end - slice.start);
    };
  }

  // The file's bytes [offset, offset + length) into the heap at `space`;
  // false when the file gives fewer.
  async function fill(read, offset, length, space) {
    for (let done = 0; done < length; ) {
      const bytes = await read(offset + done, offset + Math.min(length, done + sliceSize));
      if (bytes.length === 0) return false;
      Module.HEAPU8.set(bytes, space + done);
      done += bytes.length;
    }
    return true;
  }

  // One file as the command line's default reads it: the fields of its
  // --json line for `path` (absent values null), and `csv`, its --csv line.
  // The file also joins the summary per body (summarizeBodies). `ahead`:
  // what readAhead(blob) gave, if it was called.
  async function examine(blob, path, ahead) {
    const file = Module._pq_open(blob.size, sliceSize);
    const read = sliceReader(blob, ahead);
    try {
      while (file !== 0 && Module._pq_next(file) === 1) {
        const offset = Module._pq_offset(file);
        const length = Module._pq_length(file);
        stats.ranges += 1;
        stats.furthest = Math.max(stats.furthest, offset + length);
        const space = Module._pq_space(file);
        Module._pq_gave(file, space !== 0 && (await fill(read, offset, length, space)) ? 1 : 0);
      }
    } catch (error) {
      // A file that went away or cannot be read since it was picked; any
      // other failure leaves it not read.
      if (error?.name === 'NotReadableError' || error?.name === 'NotFoundError') {
        Module._pq_cannot_read(file);
      } else {
        console.warn(path, error);
        Module._pq_gave(file, 0);
      }
    }
    try {
      return withText(Module, path, (pathText) => {
        const row = JSON.parse(Module.UTF8ToString(Module._pq_json(file, pathText)));
        row.csv = Module.UTF8ToString(Module._pq_csv(file, pathText));
        Module._pq_summary_add(file, pathText);
        return row;
      });
    } finally {
      Module._pq_close(file);
    }
  }

  return { examine, readAhead, stats };
}

// Calls `use` with `text` as UTF-8 in the heap.
function withText(Module, text, use) {
  const bytes = new TextEncoder().encode(`${text}\0`);
  const at = Module._malloc(bytes.length);
  if (at === 0) throw new Error('out of memory');
  try {
    Module.HEAPU8.set(bytes, at);
    return use(at);
  } finally {
    Module._free(at);
  }
}

// The summary per camera body of the files examined since clearSummary, as
// the command line's --summary --json lines give it (one line per body).
export function summarizeBodies(Module) {
  return Module.UTF8ToString(Module._pq_summary_json()).split('\n').filter(Boolean);
}

export function clearSummary(Module) {
  Module._pq_summary_clear();
}

// Examined rows as the command line's --csv gives them: its header, then
// each row's line.
export function toCsv(Module, rows) {
  return Module.UTF8ToString(Module._pq_csv_header()) + rows.map((row) => row.csv).join('');
}
