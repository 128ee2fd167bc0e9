#!/usr/bin/env python3
"""Fails when the manual page and --help name different options.

    check_manual.py PELQUARO MANUAL.1

The options --help lists (lines starting "-x, --name" or "--name") must be
exactly those the manual's OPTIONS section gives a paragraph (.TP) to, so an
option added to one and not the other is caught.
"""
import re
import subprocess
import sys

OPTION = re.compile(r"--?[A-Za-z][A-Za-z0-9-]*")


def help_options(program):
    text = subprocess.run([program, "--help"], check=True, capture_output=True, text=True).stdout
    options = set()
    for line in text.splitlines():
        # "  -r, --recursive  text" and "      --raw  text": names before the text.
        match = re.match(r"\s+(-[^\s,]+(?:, -[^\s,]+)*)", line)
        if match:
            options |= set(OPTION.findall(match.group(1)))
    return options


def manual_options(path):
    lines = open(path, encoding="utf-8").read().splitlines()
    section, options = None, set()
    for previous, line in zip([""] + lines, lines):
        if line.startswith(".SH"):
            section = line[3:].strip().strip('"')
        elif section == "OPTIONS" and previous == ".TP":
            options |= set(OPTION.findall(line.replace("\\-", "-")))
    return options


def main():
    program, manual = sys.argv[1:]
    in_help, in_manual = help_options(program), manual_options(manual)
    if not in_help:
        sys.exit("check_manual: no options found in --help")
    problems = [f"{o}: in --help, not in {manual}" for o in sorted(in_help - in_manual)]
    problems += [f"{o}: in {manual}, not in --help" for o in sorted(in_manual - in_help)]
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        sys.exit(1)
    print(f"{len(in_help)} options, the same in --help and the manual")


if __name__ == "__main__":
    main()
