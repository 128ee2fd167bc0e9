#!/usr/bin/env python3
"""The zips' Chinese readme says what the command line does:

    readme_zh_test.py PELQUARO README-zh.txt SAMPLES

- its example lines are what the program writes for those files;
- each format it says is read by the structure gives "exif" by default, and
  each it says is searched by the byte rule gives "rule", for every sample
  file of that format.
"""
import json
import os
import re
import subprocess
import sys

# The readme's names of formats, as the samples' file name extensions.
EXTENSIONS = {
    "JPEG": ["jpg", "jpeg"],
    ".exv": ["exv"],
    "TIFF": ["tif", "tiff"],
    "WebP": ["webp"],
    "HEIF/HEIC/AVIF": ["hif"],
    "CR3": ["cr3"],
    "JPEG 2000": ["jp2"],
    "RAF": ["raf"],
    "CRW": ["crw"],
    "MRW": ["mrw"],
    "X3F": ["x3f"],
}


def listed_formats(text, pattern):
    """The formats named in the sentence `pattern` matches (its group 1)."""
    match = re.search(pattern, text)
    if not match:
        sys.exit(f"readme_zh_test: the readme has no sentence like {pattern!r}")
    names = re.split(r"、|和 ?|及基于 TIFF 的 RAW ?文件", match.group(1))
    names = [re.sub(r"（[^）]*）", "", name).strip() for name in names]
    return [name for name in names if name]


def main():
    program, readme, samples = (os.path.abspath(argument) for argument in sys.argv[1:])
    raw = open(readme, encoding="utf-8").read()
    text = raw.replace("\n", "")  # sentences run over line ends
    failures = []

    # The example lines, run in the samples folder: the count (or why there is
    # none) first, then the file.
    example = re.compile(r"  ( *(?:\d+(?: mech)?|no count|empty|cannot open))  (photo-\d+\.\w+)(?: |$)")
    matches = [example.match(line) for line in raw.splitlines()]
    examples = [match.string[2:] for match in matches if match]
    if not examples:
        failures.append("no example lines found")
    paths = [match.group(2) for match in matches if match]
    written = subprocess.run([program, *paths], cwd=samples, capture_output=True, text=True).stdout.splitlines()
    if written != examples:
        failures.append("the examples:\n  readme:  " + "\n           ".join(examples) +
                        "\n  program: " + "\n           ".join(written))

    # Which reading answers each format, as the readme says it.
    structured = listed_formats(text, r"命令行默认按文件结构读取，能读取 (.*?)。")
    by_rule = listed_formats(text, r"其他格式的文件（例如 ([^）]+)）按字节规则查找")
    expected = {name: "exif" for name in structured}
    expected.update({name: "rule" for name in by_rule})
    files = sorted(os.listdir(samples))
    for name, method in expected.items():
        if name not in EXTENSIONS:
            failures.append(f"{name}: a format this test does not know")
            continue
        of_format = [f for f in files if f.rsplit(".", 1)[-1].lower() in EXTENSIONS[name]]
        if not of_format:
            failures.append(f"{name}: no sample file of this format in {samples}")
            continue
        lines = subprocess.run([program, "--json", *of_format], cwd=samples, capture_output=True,
                               text=True).stdout.splitlines()
        for line in lines:
            record = json.loads(line)
            if record["method"] != method:
                failures.append(f"{name}: the readme says {method}, {record['path']} gives {record['method']}")

    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"{len(examples)} examples and {len(expected)} formats as the readme says")


if __name__ == "__main__":
    main()
