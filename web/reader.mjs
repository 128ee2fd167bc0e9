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
// Files examineMany reads at once, and the most it has started and not yet
// handed on (the command line's window is as wide).
export const IN_FLIGHT = 64;
export const MAX_WAITING = 256;
// The most bytes the readings in flight hold together. A reading holds the
// file's bytes up to the furthest its structure leads to (up to 64 MiB, and
// twice that while its room grows): 64 at once could need 8 GiB, where the
// heap has 2. A reading that would pass this waits for others to end; the
// oldest in flight never waits, so one always goes on.
export const HELD_BUDGET = 512 * MiB;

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

  // One file's bytes, read a slice at a time. The last slice is kept: a
  // small file's bytes for its rule after its structure, without reading
  // them again.
  function sliceReader(blob) {
    let kept = Promise.resolve({ start: 0, bytes: new Uint8Array(0) });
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

  // Reads a file as far as the core asks, or until stopped() is true: its
  // handle, the reading over, for finish(). `hold(bytes)` is awaited before
  // the reading comes to hold that many at once.
  async function read(blob, { stopped = () => false, hold = null } = {}) {
    const file = Module._pq_open(blob.size, sliceSize);
    const readBytes = sliceReader(blob);
    try {
      while (file !== 0 && !stopped() && Module._pq_next(file) === 1) {
        const offset = Module._pq_offset(file);
        const length = Module._pq_length(file);
        stats.ranges += 1;
        stats.furthest = Math.max(stats.furthest, offset + length);
        if (hold !== null) {
          await hold(Module._pq_peak(file));
          if (stopped()) break;
        }
        const space = Module._pq_space(file);
        Module._pq_gave(file, space !== 0 && (await fill(readBytes, offset, length, space)) ? 1 : 0);
      }
    } catch (error) {
      // A file that went away or cannot be read since it was picked; any
      // other failure leaves it not read.
      if (error?.name === 'NotReadableError' || error?.name === 'NotFoundError') {
        Module._pq_cannot_read(file);
      } else {
        console.warn(error);
        Module._pq_gave(file, 0);
      }
    }
    return file;
  }

  // A read file's row for `path`: the fields of its --json line (absent
  // values null); `json` and `csv`, its --json and --csv lines; and what the
  // line for a person names beside the line's codes: `format_not_read` (the
  // format of no_count "format-not-read") and `original_file` (the raw file
  // of caveat "dng-copy"), null where none. The file joins the summary per
  // body (summarizeBodies) and its handle is closed.
  function finish(file, path) {
    try {
      return withText(Module, path, (pathText) => {
        const json = Module.UTF8ToString(Module._pq_json(file, pathText));
        const row = JSON.parse(json);
        row.json = json;
        row.csv = Module.UTF8ToString(Module._pq_csv(file, pathText));
        row.format_not_read = Module.UTF8ToString(Module._pq_format_not_read(file)) || null;
        row.original_file = Module.UTF8ToString(Module._pq_original_file(file)) || null;
        Module._pq_summary_add(file, pathText);
        return row;
      });
    } finally {
      Module._pq_close(file);
    }
  }

  // One file as the command line's default reads it: its row (finish).
  async function examine(blob, path) {
    return finish(await read(blob), path);
  }

  // Examines `entries` ({ blob, path }), `inFlight` files at a time: each
  // read waits on the browser, and the reads of several files overlap.
  // Calls onRow(row) for each in the order given, which is also the order
  // they join the summary. A file is started only while fewer than
  // `maxWaiting` are started and not handed on, so a slow file holds back a
  // bounded number of read ones. The readings in flight hold `budget` bytes
  // together at most (HELD_BUDGET), but for the oldest; a reading that
  // still runs out of memory is read again alone, as it would be read on its
  // own. Once stopped() is true it starts no more files, reads no further
  // into those started (a large file would hold a new batch back for as
  // long as it takes to read) and hands none on.
  async function examineMany(entries, onRow, { inFlight = IN_FLIGHT, maxWaiting = MAX_WAITING, budget = HELD_BUDGET,
                                               stopped = () => false } = {}) {
    const waiting = new Map();  // index -> handle of a file read, not yet handed on
    let next = 0;               // the next entry to start
    let handed = 0;             // the next entry to hand on
    let failed = null;
    const reading = new Set();  // the entries being read
    let held = 0;               // the bytes the readings in flight may hold, together
    let alone = 0;              // readings that wait to be read again alone
    let readingAlone = false;   // one of them is read
    let wake;                   // wakes the lanes waiting for room, bytes or being alone
    let changed = new Promise((resolve) => { wake = resolve; });
    const tell = () => {
      wake();
      changed = new Promise((resolve) => { wake = resolve; });
    };
    const handOn = () => {
      while (waiting.has(handed)) {
        const file = waiting.get(handed);
        waiting.delete(handed);
        handed += 1;
        onRow(finish(file, entries[handed - 1].path));
      }
      tell();
    };
    // Reads entry `index` within the budget: the oldest in flight takes
    // what it needs, the others wait until it fits.
    async function readHeld(index) {
      let mine = 0;
      const hold = async (peak) => {
        while (peak > mine) {
          let oldest = index;
          for (const other of reading) oldest = Math.min(oldest, other);
          if (oldest === index || held + peak - mine <= budget) {
            held += peak - mine;
            mine = peak;
            return;
          }
          await changed;
        }
      };
      reading.add(index);
      try {
        return await read(entries[index].blob, { stopped, hold });
      } finally {
        reading.delete(index);
        held -= mine;
        tell();
      }
    }
    async function lane() {
      try {
        while (next < entries.length && failed === null && !stopped()) {
          if (next - handed >= maxWaiting || alone > 0) {
            await changed;
            continue;
          }
          const index = next++;
          let file = await readHeld(index);
          if (!stopped() && Module._pq_out_of_memory(file) === 1) {
            // Others held what it needed: once they are done, it is read
            // with nothing else in flight, and no other started meanwhile.
            Module._pq_close(file);
            alone += 1;
            while ((reading.size > 0 || readingAlone) && !stopped()) await changed;
            readingAlone = true;
            try {
              file = await readHeld(index);
            } finally {
              readingAlone = false;
              alone -= 1;
              tell();
            }
          }
          if (stopped()) {
            Module._pq_close(file);
            break;
          }
          waiting.set(index, file);
          handOn();
        }
      } catch (error) {  // the core failed itself: no more files
        failed ??= error;
        tell();
      }
    }
    await Promise.all(Array.from({ length: Math.max(1, inFlight) }, lane));
    for (const file of waiting.values()) Module._pq_close(file);
    if (failed !== null) throw failed;
  }

  return { examine, examineMany, stats };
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

// The same summary as the command line's --summary --csv writes it.
export function summaryCsv(Module) {
  return Module.UTF8ToString(Module._pq_summary_csv());
}

export function clearSummary(Module) {
  Module._pq_summary_clear();
}

// A file's name as the page shows it: as the command line writes names for a
// person, with the characters that would hide or turn text around (and
// controls) written as escapes, so that no name passes for another.
export function displayed(Module, name) {
  return withText(Module, name, (at) => Module.UTF8ToString(Module._pq_display(at)));
}

// Examined rows as the command line's --csv gives them: its header, then
// each row's line.
export function toCsv(Module, rows) {
  return Module.UTF8ToString(Module._pq_csv_header()) + rows.map((row) => row.csv).join('');
}

// Examined rows as the command line's --json gives them: a line each.
export function toJson(rows) {
  return rows.map((row) => row.json).join('');
}

// A camera as the command line names it for a person ("make model", the
// model alone where it names the make), shown as displayed() shows names.
export function cameraName(Module, make, model) {
  return withText(Module, make ?? '', (makeAt) => withText(Module, model ?? '',
    (modelAt) => Module.UTF8ToString(Module._pq_camera_name(makeAt, modelAt))));
}
