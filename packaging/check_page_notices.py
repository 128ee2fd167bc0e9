#!/usr/bin/env python3
"""Holds the system library code linked into the page to its notices.

  check_page_notices.py LINKED NOTICES

LINKED is the linker's trace of the page's link (web/build with
PELQUARO_LINKED=LINKED): each "lib.a(member.o)" line is a member taken into
pelquaro.wasm. Each member's source in Debian's emscripten (every file of
that name under system/lib, when there are several) is looked up in
Debian's copyright file; the paragraph it falls under (the last one whose
Files patterns match, as the copyright format says) must be one that a
"Files:" line of NOTICES names. A member from a file under a licence the
notices do not give (a musl math function under Sun's notice, say) fails
the check, naming the file and its licence.
"""
import re
import sys
from pathlib import Path

EMSCRIPTEN = Path('/usr/share/emscripten')
COPYRIGHT = Path('/usr/share/doc/emscripten/copyright')
SOURCE_SUFFIXES = ('.c', '.cpp', '.cc', '.S', '.s')


def field(paragraph, name):
    match = re.search(rf'^{re.escape(name)}:(.*(?:\n[ \t].*)*)', paragraph, re.M)
    return match.group(1) if match else None


def pattern_regex(pattern):
    # '*' is any text, slashes too; '?' one character.
    return re.compile(''.join('.*' if c == '*' else '.' if c == '?' else re.escape(c) for c in pattern) + r'\Z', re.S)


def copyright_paragraphs(text):
    """(patterns, first line of License) of each Files paragraph, in order."""
    paragraphs = []
    for paragraph in re.split(r'\n[ \t]*\n', text):
        files = field(paragraph, 'Files')
        if files is None:
            continue
        licence = (field(paragraph, 'License') or '').strip().split('\n')[0]
        paragraphs.append((files.split(), licence))
    return paragraphs


def paragraph_of(path, paragraphs):
    """The pattern and licence of the last paragraph with a pattern matching path."""
    found = None
    for patterns, licence in paragraphs:
        for pattern in patterns:
            if pattern_regex(pattern).match(path):
                found = (pattern, licence)
    return found


def main(linked_path, notices_path):
    members = sorted(set(re.findall(r'/([^/\s]+\.a)\(([^()\s]+)\.o\)', Path(linked_path).read_text())))
    if not members:
        sys.exit(f'{linked_path}: no library member in the link trace')
    named = {pattern for line in re.findall(r'^Files: (.*)$', Path(notices_path).read_text(encoding='utf-8'), re.M)
             for pattern in line.split()}
    paragraphs = copyright_paragraphs(COPYRIGHT.read_text(encoding='utf-8'))

    sources = {}
    for source in (EMSCRIPTEN / 'system/lib').rglob('*'):
        if source.suffix in SOURCE_SUFFIXES:
            sources.setdefault(source.stem, []).append(source.relative_to(EMSCRIPTEN).as_posix())

    faults = []
    licences = {}
    for library, member in members:
        if member not in sources:
            faults.append(f'{library}({member}.o): no source of that name under {EMSCRIPTEN}/system/lib')
            continue
        for source in sorted(sources[member]):
            found = paragraph_of(source, paragraphs)
            if found is None:
                faults.append(f'{library}({member}.o): {source} is in no paragraph of {COPYRIGHT}')
            elif found[0] not in named:
                faults.append(f'{library}({member}.o): {source} is under "Files: {found[0]}" ({found[1]}), '
                              f'which {notices_path} does not name')
            else:
                licences.setdefault(found[1], set()).add(member)
    if faults:
        sys.exit('the page links code its notices do not cover:\n  ' + '\n  '.join(faults))
    print(f'{len(members)} library members linked into the page, each under a licence its notices give: '
          + '; '.join(f'{licence} ({len(names)})' for licence, names in sorted(licences.items())))


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
