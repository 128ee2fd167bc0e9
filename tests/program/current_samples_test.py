#!/usr/bin/env python3
"""Every file of samples-current, through the command line's default
reading, --json and --csv: the count of every release, the mechanical count
and the image count its manifest records (an image count is given as the
count, with count_resets true), and the body it names.

Usage: current_samples_test.py PELQUARO SAMPLES_CURRENT_DIR
"""
import csv
import io
import json
import os
import subprocess
import sys
import unittest

PELQUARO, SAMPLES = os.path.abspath(sys.argv[1]), sys.argv[2]


def manifest():
    with open(os.path.join(SAMPLES, "manifest.tsv"), newline="") as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    value = lambda text: None if text == "-" else int(text)
    return [(row["file"], row["make"], row["model"], value(row["count"]), value(row["mechanical_count"]),
             value(row["image_count"])) for row in rows]


def run(options, files):
    done = subprocess.run([PELQUARO] + options + files, cwd=SAMPLES, stdout=subprocess.PIPE, timeout=120)
    return done.returncode, done.stdout.decode()


class CurrentSamples(unittest.TestCase):
    ROWS = manifest()
    FILES = [row[0] for row in ROWS]

    def test_rows(self):
        self.assertEqual(len(self.ROWS), 7)

    def expected(self, count, mechanical, image_count):
        return {"status": "count", "count": count if count is not None else image_count,
                "count_resets": image_count is not None, "mechanical_count": mechanical, "method": "exif"}

    def test_json(self):
        status, out = run(["--json"], self.FILES)
        self.assertEqual(status, 0)
        lines = out.splitlines()
        self.assertEqual(len(lines), len(self.ROWS))
        for line, (name, make, model, count, mechanical, image_count) in zip(lines, self.ROWS):
            row = json.loads(line)
            self.assertEqual(row["path"], name)
            for field, value in dict(self.expected(count, mechanical, image_count), make=make, model=model).items():
                self.assertEqual(row[field], value, (name, field))

    def test_csv(self):
        status, out = run(["--csv"], self.FILES)
        self.assertEqual(status, 0)
        rows = list(csv.DictReader(io.StringIO(out, newline="")))
        self.assertEqual(len(rows), len(self.ROWS))
        for row, (name, make, model, count, mechanical, image_count) in zip(rows, self.ROWS):
            self.assertEqual(row["path"], name)
            for field, value in dict(self.expected(count, mechanical, image_count), make=make, model=model).items():
                text = "" if value is None else json.dumps(value) if isinstance(value, bool) else str(value)
                self.assertEqual(row[field], text, (name, field))

    def test_default(self):
        status, out = run([], self.FILES)
        self.assertEqual(status, 0)
        lines = out.splitlines()
        self.assertEqual(len(lines), len(self.ROWS))
        for line, (name, make, model, count, mechanical, image_count) in zip(lines, self.ROWS):
            words = line.split()
            self.assertEqual(words[:2], [str(count if count is not None else image_count), name], line)
            self.assertIn(model, line)
            self.assertEqual("  image count, can reset" in line, image_count is not None, line)
            self.assertEqual(f"  mechanical shutter {mechanical}" in line, mechanical is not None, line)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
