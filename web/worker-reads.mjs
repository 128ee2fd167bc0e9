// The page's files read by Web Workers (read-worker.js): file(index) is a
// Blob-like for reader.mjs whose reads a worker does, so that the page's own
// thread only takes the bytes in. The files go to the workers in groups
// ahead of their reads: sending a file costs the page's thread a wait on the
// browser (for the file's size), and a group pays them in one go. The bytes
// read are counted in `stats`. Where no worker can start, the files are read
// on the page's thread.
const FILES_PER_GROUP = 128;
export const READ_WORKERS = 2;

export function createWorkerReads(files, workerUrl, count = READ_WORKERS) {
  const waiting = new Map();  // request id -> { index, start, end, resolve, reject }
  const stats = { bytesRead: 0 };
  let sent = 0;               // files [0, sent) are with their workers
  let lastId = 0;
  let answered = false;       // a worker has answered a read
  let here = false;           // the workers could not start: reads are done on this thread
  let closed = null;
  let failure = null;

  const took = (buffer) => {
    stats.bytesRead += buffer.byteLength;
    return buffer;
  };
  // The same read on this thread.
  function readHere({ index, start, end, resolve, reject }) {
    const file = files[index];
    const whole = start === 0 && end >= file.size;
    (whole ? file : file.slice(start, end)).arrayBuffer().then(took).then(resolve, reject);
  }

  const answer = ({ data: { id, buffer, error } }) => {
    const request = waiting.get(id);
    waiting.delete(id);
    answered = true;
    if (error) request.reject(new DOMException(error.message, error.name));
    else request.resolve(took(buffer));
  };
  // Workers that cannot start (a browser may refuse them to a page opened
  // from disk) leave the reads to this thread; one that fails later fails
  // every read after it.
  const fail = (event) => {
    if (closed) return;
    if (answered) {
      failure = new Error(`a file reader stopped: ${event.message || 'no message'}`);
      close(failure);
      return;
    }
    here = true;
    for (const worker of workers) worker.terminate();
    for (const request of waiting.values()) readHere(request);
    waiting.clear();
  };
  let workers = [];
  try {
    workers = Array.from({ length: count }, () => new Worker(workerUrl));
  } catch {
    here = true;
  }
  for (const worker of workers) {
    worker.onmessage = answer;
    worker.onerror = fail;
  }

  // Sends the files up to `index` to their workers, and those a half group
  // further, so that a group is sent while the reads before it go on.
  function send(index) {
    while (!here && sent <= index + FILES_PER_GROUP / 2 && sent < files.length) {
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
    return new Promise((resolve, reject) => {
      const request = { index, start, end, resolve, reject };
      if (here) return readHere(request);
      const id = ++lastId;
      waiting.set(id, request);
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
