// The page's files read by Web Workers (read-worker.js): file(index) is a
// Blob-like for reader.mjs whose reads a worker does, so that the page's own
// thread only takes the bytes in. The files go to the workers in groups
// ahead of their reads: sending a file costs the page's thread a wait on the
// browser (for the file's size), and a group pays them in one go. The bytes
// read are counted in `stats`.
const FILES_PER_GROUP = 128;
export const READ_WORKERS = 2;

export function createWorkerReads(files, workerUrl, count = READ_WORKERS) {
  const workers = Array.from({ length: count }, () => new Worker(workerUrl));
  const waiting = new Map();  // request id -> { resolve, reject }
  const stats = { bytesRead: 0 };
  let sent = 0;               // files [0, sent) are with their workers
  let lastId = 0;
  let closed = null;

  const answer = ({ data: { id, buffer, error } }) => {
    const request = waiting.get(id);
    waiting.delete(id);
    if (error) {
      request.reject(new DOMException(error.message, error.name));
    } else {
      stats.bytesRead += buffer.byteLength;
      request.resolve(buffer);
    }
  };
  // A worker that fails (or cannot start) fails every read after it.
  let failure = null;
  const fail = (event) => {
    failure ??= new Error(`a file reader stopped: ${event.message || 'it could not start'}`);
    close(failure);
  };
  for (const worker of workers) {
    worker.onmessage = answer;
    worker.onerror = fail;
  }

  // Sends the files up to `index` to their workers, and those a half group
  // further, so that a group is sent while the reads before it go on.
  function send(index) {
    while (sent <= index + FILES_PER_GROUP / 2 && sent < files.length) {
      const end = Math.min(files.length, sent + FILES_PER_GROUP);
      const groups = workers.map(() => []);
      for (let i = sent; i < end; ++i) groups[i % count].push([i, files[i]]);
      workers.forEach((worker, w) => worker.postMessage({ files: groups[w] }));
      sent = end;
    }
  }

  function read(index, start, end) {
    if (closed) return Promise.reject(closed);
    send(index);
    const id = ++lastId;
    return new Promise((resolve, reject) => {
      waiting.set(id, { resolve, reject });
      workers[index % count].postMessage({ id, index, start, end });
    });
  }

  // Stops the workers; reads not answered yet are rejected with `reason`.
  function close(reason = new DOMException('The reading was stopped.', 'AbortError')) {
    closed ??= reason;
    for (const worker of workers) worker.terminate();
    for (const request of waiting.values()) request.reject(closed);
    waiting.clear();
  }

  const file = (index) => ({
    get size() {
      send(index);
      return files[index].size;
    },
    slice: (start, end) => ({ arrayBuffer: () => read(index, start, end) }),
    arrayBuffer: () => read(index, 0, files[index].size),
  });

  return { file, close, failed: () => failure, stats };
}
