#!/usr/bin/env python3
"""The manual page's examples, run: each "$ pelquaro ..." line of its
EXAMPLES section that is followed by output is run over the sample files
(the folder "card" holds the ten photos its text names) and must write
exactly the lines shown, CSV's CR LF read as line ends. Examples that name
no sample (a camera, ~/Photos) or pipe their output are left out.

Usage: manual_examples_test.py PELQUARO MANUAL.1 SAMPLES_DIR
"""
import os
import shlex
import subprocess
import sys
import tempfile

# The ten photos from four bodies of the manual's summary example.
CARD = ["photo-038.jpg", "photo-039.webp", "photo-061.exv", "photo-062.exv", "photo-044.jpg",
        "photo-046.jpg", "photo-109.nef", "photo-110.nef", "photo-111.nef", "photo-112.nef"]


def unroff(line):
    return line.replace("\\-", "-").replace("\\(aq", "'").replace("\\e", "\\")


def examples(manual):
    """(arguments, expected lines) of each example followed by its output."""
    lines = open(manual, encoding="utf-8").read().splitlines()
    start = lines.index(".SH EXAMPLES")
    found, filled = [], False
    for line in lines[start + 1:]:
        if line.startswith(".SH"):
            break
        if line.startswith("."):
            filled = line == ".nf"
            continue
        if not filled:
            continue
        text = unroff(line)
        if text.startswith("$ "):
            found.append((text[2:], []))
        elif found:
            found[-1][1].append(text)
    return [(command, output) for command, output in found if output]


def main():
    pelquaro, manual, samples = os.path.abspath(sys.argv[1]), sys.argv[2], os.path.abspath(sys.argv[3])
    runs = [(command, output) for command, output in examples(manual) if "|" not in command and ">" not in command]
    if len(runs) < 4:
        print(f"only {len(runs)} examples with output found in {manual}")
        return 1
    failed = 0
    with tempfile.TemporaryDirectory() as folder:
        for name in os.listdir(samples):
            os.symlink(os.path.join(samples, name), os.path.join(folder, name))
        os.mkdir(os.path.join(folder, "card"))
        for name in CARD:
            os.symlink(os.path.join(samples, name), os.path.join(folder, "card", name))
        for command, expected in runs:
            words = shlex.split(command)
            assert words[0] == "pelquaro", command
            done = subprocess.run([pelquaro] + words[1:], cwd=folder, stdout=subprocess.PIPE, timeout=60)
            got = done.stdout.decode("utf-8").replace("\r\n", "\n").split("\n")[:-1]
            if got != expected:
                failed += 1
                print(f"$ {command}: the manual shows")
                print("\n".join("  " + line for line in expected))
                print("the program writes")
                print("\n".join("  " + line for line in got))
    print(f"{len(runs) - failed} of {len(runs)} examples as the manual shows them")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
