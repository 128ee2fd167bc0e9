// What the command line reports for files: the answers the page must show.
// The one place that says which of its methods the page follows.
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

export const NATIVE = process.env.PELQUARO ?? fileURLToPath(new URL('../../build/pelquaro', import.meta.url));

function jsonLines(options, paths) {
  const run = spawnSync(NATIVE, [...options, '--json', ...paths], { encoding: 'utf8', maxBuffer: 64 << 20 });
  if (run.error) throw run.error;
  if (run.status > 2 || run.signal) throw new Error(`${NATIVE} failed: ${run.status ?? run.signal} ${run.stderr}`);
  const byPath = new Map();
  for (const line of run.stdout.split('\n').filter(Boolean)) {
    const row = JSON.parse(line);
    byPath.set(row.path, row);
  }
  return byPath;
}

// { status, count, method } per path: for now, the structured count where the
// structure gives one, the byte rule's answer otherwise.
export function expectedResults(paths) {
  const structured = jsonLines(['--exif'], paths);
  const rule = jsonLines(['--rule'], paths);
  return new Map(paths.map((path) => {
    const row = structured.get(path)?.status === 'count' ? structured.get(path) : rule.get(path);
    if (!row) throw new Error(`no answer from ${NATIVE} for ${path}`);
    return [path, { status: row.status, count: row.count, method: row.method }];
  }));
}
