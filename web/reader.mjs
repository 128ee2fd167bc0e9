// Reads one file (a Blob or File) with the core compiled to wasm. Used by the
// page and, unchanged, by the node tests.
//
// Never more than a bounded part of a file is held: the byte rule reads
// slices, the structured reading only the ranges the core asks for.
// Module.HEAPU8 is replaced when the heap grows, so it is read afresh after
// every await and every malloc, never kept.

export const MiB = 1024 * 1024;
export const DEFAULT_SLICE = 8 * MiB;
// Bounds on the structured reading of one file: rounds of asking, and bytes
// held (the core refuses windows past its own bound too).
export const MAX_ROUNDS = 64;
export const MAX_HELD = 64 * MiB;

// One file's bytes, read in ranges. A file no larger than one slice is read
// once (or was read ahead: `early`, a promise of its bytes) and kept while it
// is examined: both readings then cost one read.
async function openSource(blob, sliceSize, early) {
  if (blob.size <= sliceSize) {
    const whole = new Uint8Array(await (early ?? blob.arrayBuffer()));
    return { size: whole.length, read: async (start, end) => whole.subarray(start, end) };
  }
  return {
    size: blob.size,
    read: async (start, end) => new Uint8Array(await blob.slice(start, end).arrayBuffer()),
  };
}

export function createReader(Module, { sliceSize = DEFAULT_SLICE } = {}) {
  const overlap = Module._pq_rule_overlap();
  // What the tests look at: the largest range of a file held at once, in
  // JavaScript or in the heap, and how many bytes were read.
  const stats = { bytesRead: 0, largestRead: 0, windowsHeld: 0 };

  // The rule's buffer, [carry | slice], allocated once for the reader.
  let ruleBuffer = 0;
  function ruleBufferFor() {
    if (ruleBuffer === 0) {
      ruleBuffer = Module._malloc(overlap + sliceSize);
      if (ruleBuffer === 0) throw new Error('out of memory');
    }
    return ruleBuffer;
  }

  async function read(source, start, end) {
    const bytes = await source.read(start, end);
    stats.bytesRead += bytes.length;
    stats.largestRead = Math.max(stats.largestRead, bytes.length);
    return bytes;
  }

  // The byte rule over the whole file: { offset, count } of the first entry, or null.
  async function findByRule(source) {
    let carry = 0;
    for (let start = 0; start < source.size; start += sliceSize) {
      const bytes = await read(source, start, Math.min(source.size, start + sliceSize));
      const buffer = ruleBufferFor();
      const heap = Module.HEAPU8;
      heap.set(bytes, buffer + carry);
      const length = carry + bytes.length;
      const hit = Module._pq_rule_find(buffer, length);
      if (hit >= 0) return { offset: start - carry + hit, count: Module._pq_rule_count(buffer, hit) };
      carry = Math.min(overlap, length);
      heap.copyWithin(buffer, buffer + length - carry, buffer + length);
    }
    return null;
  }

  // The structured reading: the core asks for ranges until it has an answer.
  // Returns what it found, { known, count, mechanical, make, model, serial,
  // taken } (null or '' where absent), or null when the reading was given up
  // (a core that keeps asking, or a range that was refused).
  async function readStructure(source) {
    Module._pq_structure_begin(source.size);
    let held = 0;
    let complete = true;
    for (let round = 0; Module._pq_structure_step() === 1; ++round) {
      if (round >= MAX_ROUNDS) return null;
      const offset = Module._pq_need_offset();
      const length = Module._pq_need_length();
      // A range past the bound or the file's end is refused; the core goes on without it.
      const target = held + length > MAX_HELD || offset + length > source.size ? 0 : Module._pq_add_window(offset, length);
      if (target === 0) {
        complete = false;
        continue;
      }
      held += length;
      stats.windowsHeld = Math.max(stats.windowsHeld, held);
      // Filled slice by slice, so no more than one slice is held twice.
      for (let done = 0; done < length; ) {
        const bytes = await read(source, offset + done, offset + Math.min(length, done + sliceSize));
        if (bytes.length === 0) throw new DOMException('the file shrank while it was read', 'NotReadableError');
        Module.HEAPU8.set(bytes, target + done);
        done += bytes.length;
      }
    }
    if (!complete) return null;
    const number = (value) => (value >= 0 ? value : null);
    const fact = (which) => Module.UTF8ToString(Module._pq_fact(which));
    return {
      known: Module._pq_structure_known() === 1,
      count: number(Module._pq_structure_count()),
      mechanical: number(Module._pq_structure_mechanical()),
      make: fact(0), model: fact(1), serial: fact(2), taken: fact(3),
    };
  }

  // One file as the command line's default reads it, with the fields of its
  // JSON line (but the path): the structure when the file is in a container
  // it knows, the byte rule otherwise. Absent values are null.
  async function examine(blob, early) {
    const result = {
      status: 'no-count', count: null, method: 'exif', mechanical_count: null,
      make: null, model: null, serial: null, taken: null,
    };
    try {
      if (blob.size === 0) {
        result.status = 'empty';
        return result;
      }
      const source = await openSource(blob, sliceSize, early);
      const structure = await readStructure(source);
      if (structure === null) {
        // Not read to its end: no answer is better than a wrong one.
        result.status = 'error';
        return result;
      }
      if (structure.known) {
        const text = (value) => value || null;
        Object.assign(result, {
          status: structure.count === null ? 'no-count' : 'count', count: structure.count,
          mechanical_count: structure.mechanical, make: text(structure.make), model: text(structure.model),
          serial: text(structure.serial), taken: text(structure.taken),
        });
        return result;
      }
      result.method = 'rule';
      const found = await findByRule(source);
      if (found) Object.assign(result, { status: 'count', count: found.count });
    } catch (error) {
      // A file that went away or cannot be read since it was picked.
      if (error?.name !== 'NotReadableError' && error?.name !== 'NotFoundError') throw error;
      result.status = 'cannot-open';
    }
    return result;
  }

  return { examine, findByRule: (blob) => openSource(blob, sliceSize).then(findByRule),
           readStructure: (blob) => openSource(blob, sliceSize).then(readStructure), stats };
}

// The summary per camera body of examined rows, as the command line's
// --summary --json lines give it (one object per body): rows that opened,
// with or without a count, each with its camera's facts.
export function summarizeBodies(Module, rows) {
  const encoder = new TextEncoder();
  Module._pq_summary_clear();
  for (const row of rows) {
    if (row.status !== 'count' && row.status !== 'no-count') continue;
    const texts = [row.make, row.model, row.serial, row.taken].map((text) => encoder.encode(`${text ?? ''}\0`));
    const block = Module._malloc(texts.reduce((sum, bytes) => sum + bytes.length, 0));
    if (block === 0) throw new Error('out of memory');
    const pointers = [];
    let at = block;
    for (const bytes of texts) {
      Module.HEAPU8.set(bytes, at);
      pointers.push(at);
      at += bytes.length;
    }
    Module._pq_summary_add(...pointers, row.count ?? -1);
    Module._free(block);
  }
  return Module.UTF8ToString(Module._pq_summary_json()).split('\n').filter(Boolean);
}
