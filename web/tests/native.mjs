// What the command line reports for files, by its default method: the
// answers the page must show.
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

export const NATIVE = process.env.PELQUARO ?? fileURLToPath(new URL('../../build/pelquaro', import.meta.url));

// The fields of a --json line the page shows for a file (all but the path).
export const FIELDS = ['status', 'count', 'count_resets', 'method', 'mechanical_count', 'make', 'model', 'serial', 'taken',
  'no_count', 'edited_with', 'usb_counter', 'caveats', 'firmware'];

// What the program writes for the paths (a name may begin with a minus), run in `cwd`.
function output(options, paths, cwd) {
  const run = spawnSync(NATIVE, [...options, '--', ...paths], { cwd, encoding: 'utf8', maxBuffer: 64 << 20 });
  if (run.error) throw run.error;
  if (run.status > 2 || run.signal) throw new Error(`${NATIVE} failed: ${run.status ?? run.signal} ${run.stderr}`);
  return run.stdout;
}

function jsonLines(options, paths, cwd) {
  return output([...options, '--json'], paths, cwd).split('\n').filter(Boolean);
}

// The FIELDS of `pelquaro --json` per path.
export function expectedResults(paths) {
  const byPath = new Map(jsonLines([], paths).map((line) => {
    const row = JSON.parse(line);
    return [row.path, Object.fromEntries(FIELDS.map((field) => [field, row[field]]))];
  }));
  return new Map(paths.map((path) => {
    if (!byPath.has(path)) throw new Error(`no answer from ${NATIVE} for ${path}`);
    return [path, byPath.get(path)];
  }));
}

// The lines of `pelquaro --summary --json` over the paths, in the order
// given, run in `cwd` (the summary's flags name the files as given).
export function expectedSummary(paths, cwd) {
  return jsonLines(['--summary'], paths, cwd);
}

// The page's order of paths: by UTF-16 code units, as JavaScript compares strings.
export const byPath = (a, b) => (a < b ? -1 : a > b ? 1 : 0);

// The output of `pelquaro OPTIONS --csv` over the paths, run in `cwd`.
export function expectedCsv(paths, cwd, options = []) {
  return output([...options, '--csv'], paths, cwd);
}

// The output of `pelquaro OPTIONS --json` over the paths, run in `cwd`.
export function expectedJson(paths, cwd, options = []) {
  return output([...options, '--json'], paths, cwd);
}

// The lines for a person `pelquaro` writes for the paths, run in `cwd`.
export function expectedLines(paths, cwd) {
  return output([], paths, cwd);
}
