#!/usr/bin/env python3
"""Checks a Windows zip of tools/release.

    check_zip.py pelquaro-VERSION-win32.zip|pelquaro-VERSION-win64.zip VERSION

The archive holds exactly the listed files, dated SOURCE_DATE_EPOCH; the texts
have CR LF line ends (the readme a UTF-8 byte-order mark); each program is a
PE32 (i386) or PE32+ (x86-64) file as the name says, GUI or console as it
should be, without a link time stamp, importing only Windows' own DLLs, and
its version resource reads VERSION.
"""
import io
import os
import re
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

PROGRAMS = {"Pelquaro.exe": 2, "pelquaro-cli.exe": 3}  # subsystem: GUI, console
TEXTS = ["LICENSE.txt", "README.txt", "THIRD-PARTY-NOTICES.txt"]
# DLLs every Windows installation has; a MinGW runtime DLL is not among them.
WINDOWS_DLLS = {"advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll",
                "ole32.dll", "shell32.dll", "user32.dll"}
MACHINES = {"win32": (0x14C, 0x10B), "win64": (0x8664, 0x20B)}  # COFF machine, optional header magic

problems = []


def check(condition, message):
    if not condition:
        problems.append(message)


def pe_header(data):
    """(machine, time stamp, optional header magic, subsystem) of a PE file."""
    check(data[:2] == b"MZ", "no MZ header")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    check(data[pe:pe + 4] == b"PE\0\0", "no PE signature")
    machine, _, stamp = struct.unpack_from("<HHI", data, pe + 4)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    subsystem = struct.unpack_from("<H", data, optional + 68)[0]  # at the same offset in PE32 and PE32+
    return machine, stamp, magic, subsystem


def version_strings(data):
    """The fixed file version and the FileVersion/ProductVersion strings of the version resource."""
    fixed = data.find(struct.pack("<I", 0xFEEF04BD))
    found = {}
    if fixed >= 0:
        ms, ls = struct.unpack_from("<II", data, fixed + 8)
        found["fixed"] = f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    for key in ("FileVersion", "ProductVersion"):
        match = re.search((key + "\0").encode("utf-16-le") + b"(?:\0\0)?((?:[^\0].)*?)\0\0", data, re.S)
        if match:
            found[key] = match.group(1).decode("utf-16-le")
    return found


def imports(data):
    with tempfile.NamedTemporaryFile(suffix=".exe") as f:
        f.write(data)
        f.flush()
        text = subprocess.run(["objdump", "-p", f.name], check=True, capture_output=True, text=True).stdout
    return [name.lower() for name in re.findall(r"DLL Name: (\S+)", text)]


def main():
    path, version = sys.argv[1:]
    flavour = re.search(r"-(win32|win64)\.zip$", path).group(1)
    folder = f"pelquaro-{version}-{flavour}/"
    expected_machine, expected_magic = MACHINES[flavour]
    epoch_date = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
    epoch_date = epoch_date[:5] + (epoch_date[5] // 2 * 2,)  # zip times count in steps of two seconds

    with zipfile.ZipFile(path) as archive:
        entries = archive.infolist()
        names = [e.filename for e in entries]
        check(names == sorted(folder + n for n in list(PROGRAMS) + TEXTS),
              f"entries {names} are not exactly the programs and texts, sorted")
        for entry in entries:
            check(entry.date_time == epoch_date, f"{entry.filename}: dated {entry.date_time}, not {epoch_date}")
        files = {e.filename[len(folder):]: archive.read(e) for e in entries if e.filename.startswith(folder)}

    for name in TEXTS:
        text = files.get(name, b"")
        check(text and text.count(b"\n") == text.count(b"\r\n"), f"{name}: not CR LF throughout")
    readme = files.get("README.txt", b"")
    check(readme.startswith(b"\xef\xbb\xbf"), "README.txt: no UTF-8 byte-order mark")
    check("快门使用次数" in readme.decode("utf-8", "replace"), "README.txt: not the Chinese readme")

    for name, subsystem in PROGRAMS.items():
        data = files.get(name)
        if data is None:
            continue
        machine, stamp, magic, actual_subsystem = pe_header(data)
        check(machine == expected_machine and magic == expected_magic,
              f"{name}: machine {machine:#x}, magic {magic:#x}; {flavour} needs {expected_machine:#x}, {expected_magic:#x}")
        check(actual_subsystem == subsystem, f"{name}: subsystem {actual_subsystem}, not {subsystem}")
        check(stamp == 0, f"{name}: link time stamp {stamp}")
        dlls = imports(data)
        check(dlls and set(dlls) <= WINDOWS_DLLS, f"{name}: imports {dlls}")
        versions = version_strings(data)
        for key in ("fixed", "FileVersion", "ProductVersion"):
            check(versions.get(key) == version, f"{name}: version resource {key} is {versions.get(key)!r}, not {version}")

    for problem in problems:
        print(f"{path}: {problem}", file=sys.stderr)
    if problems:
        sys.exit(1)
    print(f"{os.path.basename(path)}: {len(names)} files, programs {flavour}, version {version}")


if __name__ == "__main__":
    main()
