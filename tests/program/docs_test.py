#!/usr/bin/env python3
"""The examples of the README and of docs/command-line.md, run, and the
links between the documents:

    docs_test.py PELQUARO SOURCE_DIR SAMPLES_DIR [--camera]

- each "$ pelquaro ..." line of a fenced block in those documents that is
  followed by output is run in a folder of links to the sample files, where
  "card" is a card's folder holding DCIM/100PHOTO/DSC_0042.JPG (a copy of
  photo-082.jpg), and must write exactly the lines shown; examples with
  --camera are run only with --camera (a program built with libgphoto2).
  Examples that pipe their output are left out;
- every relative link of README.md and docs/*.md names a file of the source
  tree, and a link to a heading (#name) names a heading of that file.
"""
import glob
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

# The documents whose examples are run.
EXAMPLE_DOCUMENTS = ["README.md", os.path.join("docs", "command-line.md")]
CARD_PHOTO = ("photo-082.jpg", os.path.join("card", "DCIM", "100PHOTO", "DSC_0042.JPG"))


def examples(readme):
    """(command, expected lines) of each example in a fenced block followed by output."""
    found, fenced, current = [], False, None
    for line in open(readme, encoding="utf-8").read().splitlines():
        if line.startswith("```"):
            fenced, current = not fenced, None  # an example's output ends with its block
        elif fenced and line.startswith("$ "):
            current = (line[2:], [])
            found.append(current)
        elif current:
            current[1].append(line)
    return [(command, output) for command, output in found if output]


def slug(heading):
    """A heading's anchor, as GitHub makes it: lower case, spaces as dashes, no punctuation."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def headings(path):
    lines = open(path, encoding="utf-8").read().splitlines()
    return {slug(line.lstrip("#")) for line in lines if re.match(r"#{1,6} ", line)}


def check_links(source):
    failures = []
    documents = [os.path.join(source, "README.md")] + sorted(glob.glob(os.path.join(source, "docs", "*.md")))
    for document in documents:
        text = open(document, encoding="utf-8").read()
        text = re.sub(r"```.*?```", "", text, flags=re.S)  # examples are not links
        for target in re.findall(r"\]\(([^)\s]+)\)", text):
            if re.match(r"[a-z]+:", target):
                continue  # http:, mailto:
            path, _, anchor = target.partition("#")
            linked = os.path.normpath(os.path.join(os.path.dirname(document), path)) if path else document
            name = os.path.relpath(document, source)
            if not os.path.exists(linked):
                failures.append(f"{name}: the link {target} names no file")
            elif anchor and linked.endswith(".md") and anchor not in headings(linked):
                failures.append(f"{name}: the link {target} names no heading of {os.path.relpath(linked, source)}")
    return failures, len(documents)


def main():
    pelquaro, source, samples = (os.path.abspath(argument) for argument in sys.argv[1:4])
    camera = "--camera" in sys.argv[4:]
    failures = []
    runs = []
    for document in EXAMPLE_DOCUMENTS:
        found = [(document, command, output) for command, output in examples(os.path.join(source, document))
                 if "|" not in command and ">" not in command and (camera or "--camera" not in command)]
        if len(found) < 2:
            failures.append(f"only {len(found)} examples with output found in {document}")
        runs += found
    with tempfile.TemporaryDirectory() as folder:
        for name in os.listdir(samples):
            os.symlink(os.path.join(samples, name), os.path.join(folder, name))
        photo, on_card = CARD_PHOTO
        os.makedirs(os.path.dirname(os.path.join(folder, on_card)))
        shutil.copyfile(os.path.join(samples, photo), os.path.join(folder, on_card))
        for document, command, expected in runs:
            words = shlex.split(command)
            assert words[0] == "pelquaro", command
            done = subprocess.run([pelquaro] + words[1:], cwd=folder, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, timeout=60)
            got = done.stdout.decode("utf-8").replace("\r\n", "\n").split("\n")[:-1]
            if got != expected:
                failures.append(f"$ {command}: {document} shows\n" + "\n".join("  " + line for line in expected) +
                                "\nthe program writes\n" + "\n".join("  " + line for line in got))
    link_failures, documents = check_links(source)
    failures += link_failures
    for failure in failures:
        print(failure)
    print(f"{len(runs)} examples of {len(EXAMPLE_DOCUMENTS)} documents run, the links of {documents} documents checked, "
          f"{len(failures)} failing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
