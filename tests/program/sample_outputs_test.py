#!/usr/bin/env python3
"""Every output form of the command line over every sample file, held against
the bytes recorded in tests/golden/: the person's lines, JSON, CSV, the three
forms of the summary, the dialog's bytes (--raw, by the rule and by the
structure) and the two readings on their own. A change of any byte in any form
fails; a change meant to alter an output re-records it (--record) and shows
the difference in the commit.

Usage: sample_outputs_test.py PELQUARO SAMPLES_DIR [--record]
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, "..", "golden")

# (file name, options): each run over all samples, by their names.
FORMS = [
    ("human.txt", []),
    ("json.txt", ["--json"]),
    ("csv.txt", ["--csv"]),
    ("summary.txt", ["--summary"]),
    ("summary-json.txt", ["--summary", "--json"]),
    ("summary-csv.txt", ["--summary", "--csv"]),
    ("raw.bin", ["--raw"]),
    ("raw-exif.bin", ["--raw", "--exif"]),
    ("rule-json.txt", ["--rule", "--json"]),
    ("exif-json.txt", ["--exif", "--json"]),
]


def main():
    pelquaro, samples = os.path.abspath(sys.argv[1]), sys.argv[2]
    record = "--record" in sys.argv[3:]
    names = sorted(n for n in os.listdir(samples) if not n.endswith((".md", ".tsv")))
    if len(names) < 100:
        print(f"too few samples in {samples}")
        return 1
    failed = 0
    for golden, options in FORMS:
        done = subprocess.run([pelquaro] + options + names, cwd=samples, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=300)
        # The exit status is part of the form.
        output = done.stdout + b"\n-- exit status %d\n" % done.returncode
        path = os.path.join(GOLDEN, golden)
        if record:
            with open(path, "wb") as f:
                f.write(output)
            continue
        with open(path, "rb") as f:
            expected = f.read()
        if output != expected:
            failed += 1
            got, want = output.split(b"\n"), expected.split(b"\n")
            line = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
            print(f"{golden} ({' '.join(options) or 'default'}): differs from line {line + 1}")
            print(f"  recorded: {want[line] if line < len(want) else b'(end)'!r}")
            print(f"  now:      {got[line] if line < len(got) else b'(end)'!r}")
    print(f"{len(FORMS) - failed} forms alike, {failed} differ" if not record else f"recorded {len(FORMS)} forms")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
