#!/usr/bin/env python3
"""Holds the library code linked into the page to its notices.

  check_page_notices.py LINKED NOTICES [ZLIB_SOURCE]

LINKED is the linker's trace of the page's link (web/build with
PELQUARO_LINKED=LINKED): each "lib.a(member.o)" line is a member taken into
pelquaro.wasm. Each member's source in Debian's emscripten (every file of
that name under system/lib, when there are several) is looked up in
Debian's copyright file; the paragraph it falls under (the last one whose
Files patterns match, as the copyright format says) must be one that a
"Files:" line of NOTICES names. The members of libz.a, which web/build
compiles from Debian's zlib source (ZLIB_SOURCE, web/zlib-source), are
looked up there and in that source's debian/copyright, and must fall under a
paragraph a "Files of zlib:" line names. A member from a file under a
licence the notices do not give (a musl math function under Sun's notice,
say) fails the check, naming the file and its licence.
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


class Origin:
    """Where members come from: a tree of sources, its copyright file, and
    the label of the notices' lines that name its paragraphs."""

    def __init__(self, root, sources, copyright_path, label, notices_text):
        self.root, self.copyright, self.label = root, copyright_path, label
        self.paragraphs = copyright_paragraphs(copyright_path.read_text(encoding='utf-8'))
        self.named = {pattern for line in re.findall(rf'^{re.escape(label)}: (.*)$', notices_text, re.M)
                      for pattern in line.split()}
        self.sources = {}
        for source in sources:
            if source.suffix in SOURCE_SUFFIXES:
                self.sources.setdefault(source.stem, []).append(source.relative_to(root).as_posix())


def main(linked_path, notices_path, zlib_source=None):
    members = sorted(set(re.findall(r'/([^/\s]+\.a)\(([^()\s]+)\.o\)', Path(linked_path).read_text())))
    if not members:
        sys.exit(f'{linked_path}: no library member in the link trace')
    notices = Path(notices_path).read_text(encoding='utf-8')
    emscripten = Origin(EMSCRIPTEN, (EMSCRIPTEN / 'system/lib').rglob('*'), COPYRIGHT, 'Files', notices)
    zlib = None
    if zlib_source is not None:
        root = Path(zlib_source)
        # web/build compiles files of the source's top folder only.
        zlib = Origin(root, root.glob('*'), root / 'debian/copyright', 'Files of zlib', notices)

    faults = []
    licences = {}
    for library, member in members:
        origin = emscripten
        if library == 'libz.a':
            if zlib is None:
                faults.append(f'{library}({member}.o): zlib, but no zlib source to look it up in')
                continue
            origin = zlib
        if member not in origin.sources:
            faults.append(f'{library}({member}.o): no source of that name under {origin.root}')
            continue
        for source in sorted(origin.sources[member]):
            found = paragraph_of(source, origin.paragraphs)
            if found is None:
                faults.append(f'{library}({member}.o): {source} is in no paragraph of {origin.copyright}')
            elif found[0] not in origin.named:
                faults.append(f'{library}({member}.o): {source} is under "Files: {found[0]}" of {origin.copyright} '
                              f'({found[1]}), which no "{origin.label}:" line of {notices_path} names')
            else:
                licences.setdefault(found[1], set()).add(member)
    if faults:
        sys.exit('the page links code its notices do not cover:\n  ' + '\n  '.join(faults))
    print(f'{len(members)} library members linked into the page, each under a licence its notices give: '
          + '; '.join(f'{licence} ({len(names)})' for licence, names in sorted(licences.items())))


if __name__ == '__main__':
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    main(*sys.argv[1:])
