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
  // Returns the count or null.
  async function readStructure(source) {
    Module._pq_structure_begin(source.size);
    let held = 0;
    for (let round = 0; Module._pq_structure_step() === 1; ++round) {
      // A reading that keeps asking is given up: no count from the structure.
      if (round >= MAX_ROUNDS) return null;
      const offset = Module._pq_need_offset();
      const length = Module._pq_need_length();
      // A range past the bound or the file's end is refused; the core goes on without it.
      if (held + length > MAX_HELD || offset + length > source.size) continue;
      const target = Module._pq_add_window(offset, length);
      if (target === 0) continue;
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
    const count = Module._pq_structure_count();
    return count >= 0 ? count : null;
  }

  // One file as the page shows it. The fields are those of the command
  // line's JSON line; make, model, serial, date and the mechanical count
  // stay empty until the core reads them.
  async function examine(blob, early) {
    const result = {
      status: 'no-count', count: null, method: 'rule', mechanicalCount: null,
      make: '', model: '', serial: '', date: '',
    };
    try {
      if (blob.size === 0) {
        result.status = 'empty';
        return result;
      }
      const source = await openSource(blob, sliceSize, early);
      // For now: the structured count where the structure gives one, the
      // byte rule otherwise.
      const structured = await readStructure(source);
      if (structured !== null) {
        Object.assign(result, { status: 'count', count: structured, method: 'exif' });
        return result;
      }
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
