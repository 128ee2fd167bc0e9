#!/usr/bin/env python3
"""Writes a zip archive whose bytes depend only on the files' names and contents.

    zip.py OUT.zip BASE FOLDER

Stores every file under BASE/FOLDER as FOLDER/..., in byte order of the names,
each dated SOURCE_DATE_EPOCH (UTC; the format has no time zone and starts in
1980), mode 0644 (0755 for .exe), compressed at one fixed level.
"""
import os
import sys
import time
import zipfile


def main():
    out, base, folder = sys.argv[1:]
    epoch = max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800)  # 1980-01-01
    date = time.gmtime(epoch)[:6]
    names = []
    for directory, _, files in os.walk(os.path.join(base, folder)):
        names += [os.path.relpath(os.path.join(directory, f), base) for f in files]
    with zipfile.ZipFile(out, "w") as archive:
        for name in sorted(names, key=lambda n: n.encode()):
            entry = zipfile.ZipInfo(name.replace(os.sep, "/"), date_time=date)
            entry.create_system = 3  # Unix, so that the mode below is read
            mode = 0o755 if name.endswith(".exe") else 0o644
            entry.external_attr = (0o100000 | mode) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(base, name), "rb") as f:
                archive.writestr(entry, f.read(), compresslevel=9)


if __name__ == "__main__":
    main()
