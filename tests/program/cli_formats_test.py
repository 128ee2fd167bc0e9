#!/usr/bin/env python3
"""The command line's --csv, --json and --summary, read back by Python's own
csv and json parsers: names with commas, quotes, line ends and bytes that are
not UTF-8 come back exactly, and the per-body summary of copies of real
samples gives the values worked out by hand, and its flags on copies whose
dates, counts and models were rewritten.

Usage: cli_formats_test.py PELQUARO SAMPLES_DIR
"""
import csv
import io
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

PELQUARO, SAMPLES = sys.argv[1], sys.argv[2]

FIELDS = ["path", "path_hex", "status", "count", "count_resets", "method", "mechanical_count", "make", "model", "serial",
          "taken", "no_count", "edited_with", "usb_counter", "caveats", "firmware"]


def run(arguments, cwd):
    done = subprocess.run([PELQUARO] + arguments, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return done.returncode, done.stdout


class Formats(unittest.TestCase):
    # (name as bytes, sample copied under it, fields expected)
    FILES = [
        (b"comma, and space.jpg", "photo-001.jpg",
         {"status": "count", "count": 2, "count_resets": False, "method": "exif", "make": "MAKER CORPORATION",
          "model": "MAKER D2Hs", "serial": "3001006", "taken": "2005-03-18T02:55:18", "mechanical_count": None,
          "no_count": None, "edited_with": None, "usb_counter": None, "caveats": ["may-reset-in-service"],
          "firmware": "Ver.1.00"}),
        (b'quote " inside.exv', "photo-065.exv",
         {"status": "count", "count": 68622, "method": "exif", "serial": None, "taken": "2022-01-22T10:37:00+01:00",
          "mechanical_count": 68620, "caveats": ["includes-electronic", "may-reset-in-service"], "firmware": "Ver.1.20"}),
        # The X-T3's image count records 0: no count, and why.
        (b"image count.jpg", "photo-050.jpg",
         {"status": "no-count", "count": None, "count_resets": None, "method": "exif", "make": "FUJIFILM", "model": "X-T3",
          "no_count": "recorded-zero", "caveats": []}),
        (b"line\nend\r.hif", "photo-049.hif",
         {"status": "no-count", "count": None, "count_resets": None, "method": "exif", "mechanical_count": 249044,
          "make": "SONY", "model": "ILCE-7CM2", "no_count": None, "caveats": ["mechanical-only"]}),
        (b"not utf-8 \xff\xfe.crw", "photo-010.crw",
         {"status": "no-count", "count": None, "method": "rule", "make": None, "taken": None, "no_count": "format-not-read"}),
        ("\u5feb\u95e8 \u00e9.jpg".encode(), "photo-081.jpg",
         {"status": "no-count", "count": None, "method": "exif", "make": None, "no_count": "damaged"}),
        # Two caveats, joined by ";" in CSV (a service may set the maker's count back); the program that edited it.
        (b"edited.jpg", "photo-034.jpg",
         {"status": "count", "count": 24715, "no_count": None, "edited_with": "GIMP 2.8.14",
          "caveats": ["may-reset-in-service", "edited"]}),
        (b"usb.jpg", "photo-059.jpg",
         {"status": "no-count", "count": None, "no_count": "body-records-none", "usb_counter": True,
          "firmware": "Firmware Version 1.1.2"}),
    ]

    def setUp(self):
        self.dir = tempfile.mkdtemp()
        for name, sample, _ in self.FILES:
            shutil.copyfile(os.path.join(SAMPLES, sample), os.path.join(os.fsencode(self.dir), name))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def names(self):
        return [name for name, _, _ in self.FILES]

    @staticmethod
    def name_of(row):
        """The exact bytes of a name, from path_hex where the name is not UTF-8."""
        return bytes.fromhex(row["path_hex"]) if row.get("path_hex") else row["path"].encode()

    def check(self, rows, empty_is_null):
        self.assertEqual(len(rows), len(self.FILES))
        for row, (name, sample, expected) in zip(rows, self.FILES):
            self.assertEqual(self.name_of(row), name)
            self.assertEqual(bool(row.get("path_hex")), b"\xff" in name, name)
            for field, value in expected.items():
                got = row[field]
                if empty_is_null:  # CSV: every field is text, an absent one empty, true and false as in JSON
                    value = ("" if value is None else json.dumps(value) if isinstance(value, bool)
                             else ";".join(value) if isinstance(value, list) else str(value))
                self.assertEqual(got, value, (name, sample, field))

    def test_csv(self):
        status, out = run(["--csv"] + self.names(), self.dir)
        self.assertEqual(status, 1)
        self.assertTrue(out.endswith(b"\r\n"))
        reader = csv.DictReader(io.StringIO(out.decode("utf-8"), newline=""))
        self.assertEqual(reader.fieldnames, FIELDS)
        self.check(list(reader), True)

    def test_json_lines(self):
        status, out = run(["--json"] + self.names(), self.dir)
        self.assertEqual(status, 1)
        rows = [json.loads(line) for line in out.decode("utf-8").split("\n") if line]
        for row in rows:  # every field on every line, path_hex only beside a name that is not UTF-8
            self.assertEqual([key for key in row], [key for key in FIELDS if key != "path_hex" or "path_hex" in row])
        self.check(rows, False)

    def test_human_lines_escape_names(self):
        status, out = run(self.names(), self.dir)
        self.assertEqual(status, 1)
        lines = out.decode("utf-8").split("\n")
        self.assertEqual(lines[-1], "")
        self.assertEqual(len(lines) - 1, len(self.FILES))  # the line end in a name does not split its line
        # The count first, in 11 columns, then the path.
        self.assertTrue(lines[3].startswith("249044 mech  line\\nend\\r.hif "), lines[3])
        self.assertTrue(lines[4].startswith("   no count  not utf-8 \\xff\\xfe.crw "), lines[4])
        self.assertTrue(lines[2].startswith("   no count  image count.jpg "), lines[2])
        self.assertIn("  FUJIFILM X-T3, serial unknown  ", lines[2])
        # The caveats follow the notes; why there is no count ends the line.
        self.assertTrue(lines[2].endswith("  the count recorded is 0, which no photo can have: no count"), lines[2])
        self.assertTrue(lines[3].endswith("  counts mechanical-shutter releases only"), lines[3])
        self.assertTrue(lines[6].endswith("  a service may set it back; edited with GIMP 2.8.14: the count is the camera's"
                                          " unless a program changed it"),
                        lines[6])
        # The names given set one width (the widest, shown): the camera begins
        # in one column on every line of a name in ASCII.
        starts = {re.search("  (MAKER|FUJIFILM|SONY|camera unknown)", line).start() + 2 for line in lines[:5]}
        self.assertEqual(starts, {13 + len("not utf-8 \\xff\\xfe.crw") + 2}, lines)


def camera_tiff(make, model, serial):
    """A big-endian TIFF whose IFD0 names `make` and `model` and whose Exif
    IFD holds `serial` (tag 0xA431); no maker note, so no count."""
    exif_at = 8 + 2 + 3 * 12 + 4
    data_at = exif_at + 2 + 12 + 4
    data = b""

    def ifd(texts, more=b""):
        nonlocal data
        entries = []
        for tag, text in texts:
            value = text.encode() + b"\0"
            if len(value) <= 4:
                entries.append(struct.pack(">HHI4s", tag, 2, len(value), value))
            else:
                entries.append(struct.pack(">HHII", tag, 2, len(value), data_at + len(data)))
                data += value
        if more:
            entries.append(more)
        return struct.pack(">H", len(entries)) + b"".join(entries) + b"\0" * 4

    ifd0 = ifd([(0x010F, make), (0x0110, model)], struct.pack(">HHII", 0x8769, 4, 1, exif_at))
    exif = ifd([(0xA431, serial)])
    return b"MM\0\x2a" + struct.pack(">I", 8) + ifd0 + exif + data


class FormulaCells(unittest.TestCase):
    """Cells a spreadsheet would run as formulas (=, +, -, @, tab, carriage
    return first) are written after an apostrophe in every CSV, file names
    and texts from files alike; JSON keeps them exact."""

    # (file name, (make, model, serial) in the file, the same as CSV cells)
    FILES = [
        (b"=1+2.tif", ('=HYPERLINK("http://x")', "=SUM(A1)", "=7"), ("'=HYPERLINK(\"http://x\")", "'=SUM(A1)", "'=7")),
        (b"+1.tif", ("+MAKER", "+MODEL", "+7"), ("'+MAKER", "'+MODEL", "'+7")),
        (b"-1.tif", ("-MAKER", "-MODEL", "-1000f46"), ("'-MAKER", "'-MODEL", "'-1000f46")),
        (b"@SUM(A1).tif", ("@MAKER", "@MODEL", "@7"), ("'@MAKER", "'@MODEL", "'@7")),
        (b"\tx.tif", ("MAKER", "MODEL", "7"), ("MAKER", "MODEL", "7")),
        (b"\rx.tif", ("MAKER", "MODEL", "8"), ("MAKER", "MODEL", "8")),
    ]

    def setUp(self):
        self.dir = tempfile.mkdtemp()
        for name, texts, _ in self.FILES:
            with open(os.path.join(os.fsencode(self.dir), name), "wb") as f:
                f.write(camera_tiff(*texts))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def run_csv(self, options):
        status, out = run(options + ["--"] + [name.decode() for name, _, _ in self.FILES], self.dir)
        self.assertEqual(status, 1)
        return list(csv.DictReader(io.StringIO(out.decode(), newline="")))

    def test_per_file(self):
        rows = self.run_csv(["--csv"])
        self.assertEqual([row["path"] for row in rows], ["'" + name.decode() for name, _, _ in self.FILES])
        self.assertEqual([(row["make"], row["model"], row["serial"]) for row in rows], [c for _, _, c in self.FILES])

    def test_summary(self):
        rows = self.run_csv(["--summary", "--csv"])
        self.assertEqual(sorted((row["make"], row["model"], row["serial"]) for row in rows),
                         sorted(c for _, _, c in self.FILES))
        self.assertEqual({row["files"] for row in rows}, {"1"})

    def test_json_keeps_exact_values(self):
        status, out = run(["--json", "--"] + [name.decode() for name, _, _ in self.FILES], self.dir)
        rows = [json.loads(line) for line in out.decode().split("\n") if line]
        self.assertEqual([(row["path"].encode(), (row["make"], row["model"], row["serial"])) for row in rows],
                         [(name, texts) for name, texts, _ in self.FILES])


class Summary(unittest.TestCase):
    """Copies of samples from several bodies, in folders walked with -r."""

    COPIES = {
        "a/photo-038.jpg": "photo-038.jpg", "a/photo-039.webp": "photo-039.webp", "b/photo-072.exv": "photo-072.exv",
        "a/photo-061.exv": "photo-061.exv", "b/photo-062.exv": "photo-062.exv",
        "c/photo-109.nef": "photo-109.nef", "c/photo-110.nef": "photo-110.nef", "c/photo-111.nef": "photo-111.nef",
        "c/d/photo-112.nef": "photo-112.nef", "photo-082.jpg": "photo-082.jpg",
        "p/photo-044.jpg": "photo-044.jpg", "p/photo-045.jpg": "photo-045.jpg", "p/photo-046.jpg": "photo-046.jpg",
        "photo-049.hif": "photo-049.hif", "photo-081.jpg": "photo-081.jpg", "f/photo-050.jpg": "photo-050.jpg",
    }

    # Worked out by hand: the counts are the manifest's reference counts; the
    # dates are each file's Exif DateTimeOriginal (and OffsetTimeOriginal);
    # the serials its Exif body serial or maker note serial, read with a hex
    # viewer. The latest count is the newest photo's, the earliest the oldest's;
    # releases per day = (latest - earliest) * 86400 / seconds between, where
    # they are at least a day apart:
    #   D5300: 2015-02-13T13:51:35 to 2015-07-16T15:38:54 is 153 days 1:47:19
    #          = 13225639 s; (9608 - 7757) * 86400 / 13225639 = 12.09
    #          (photo-039 and photo-072 both hold 9608 at the same instant)
    #   D600:  53139 at 14:25:17, 53141 at 14:25:43: 26 s apart, none
    #   D70s without a serial: 2870 at 21:50:21 to 2873 at 21:51:01: 40 s, none
    #   *ist DL: 2013-01-25T16:44:14 to 2013-01-30T15:30:52 = 427598 s;
    #          (5161 - 5074) * 86400 / 427598 = 17.58
    # photo-049 (ILCE-7CM2) records only a mechanical count, 249044, which is
    # its figure; photo-081 is damaged and names no camera; photo-050 (X-T3)
    # records an image count of 0, no count, and a copy of it made to hold 7
    # (0x8007) gives an image count, which can be set back (and gives no date).
    # Sorted by make, model, serial in byte order, an unknown serial first.
    EXPECTED = [
        [None, None, None, 1, 0, None, None, None, None, None, None, None, None, None, None, None, None],
        ["FUJIFILM", "X-T3", None, 2, 1, 7, None, 7, None, 7, None, 7, None, None, None, True, None],
        ["MAKER CORPORATION", "MAKER D5300", "2567806", 3, 3, 9608, "2015-07-16T15:38:54", 7757, "2015-02-13T13:51:35",
         7757, "2015-02-13T13:51:35", 9608, "2015-07-16T15:38:54", None, None, False, 12.1],
        ["MAKER CORPORATION", "MAKER D600", "6043213", 2, 2, 53141, "2018-02-10T14:25:43", 53139, "2018-02-10T14:25:17",
         53139, "2018-02-10T14:25:17", 53141, "2018-02-10T14:25:43", None, None, False, None],
        ["MAKER CORPORATION", "MAKER D70s", None, 4, 4, 2873, "2010-03-01T21:51:01", 2870, "2010-03-01T21:50:21",
         2870, "2010-03-01T21:50:21", 2873, "2010-03-01T21:51:01", None, None, False, None],
        ["MAKER CORPORATION", "MAKER D70s", "-1000f46", 1, 1, 6632, "2005-12-14T14:39:47", 6632, "2005-12-14T14:39:47",
         6632, "2005-12-14T14:39:47", 6632, "2005-12-14T14:39:47", None, None, False, None],
        ["PENTAX Corporation", "PENTAX *ist DL", None, 3, 3, 5161, "2013-01-30T15:30:52", 5074, "2013-01-25T16:44:14",
         5074, "2013-01-25T16:44:14", 5161, "2013-01-30T15:30:52", None, None, False, 17.6],
        ["SONY", "ILCE-7CM2", None, 1, 1, None, "2026-04-06T15:12:42+08:00", None, "2026-04-06T15:12:42+08:00",
         None, None, None, None, 249044, 249044, None, None],
    ]
    KEYS = ["make", "model", "serial", "files", "counted_files", "latest_count", "latest_taken", "earliest_count",
            "earliest_taken", "lowest_count", "lowest_taken", "highest_count", "highest_taken",
            "lowest_mechanical_count", "highest_mechanical_count", "count_resets", "releases_per_day"]
    # Every field, in order: the firmware, why files give no count and what
    # they say of USB come from the readers, and are not worked out here.
    FIELDS = ["make", "model", "serial", "firmware", "files", "counted_files", "latest_count", "latest_taken",
              "earliest_count", "earliest_taken", "lowest_count", "lowest_taken", "highest_count", "highest_taken",
              "lowest_mechanical_count", "highest_mechanical_count", "count_resets", "releases_per_day", "no_count",
              "usb_counter", "flags"]

    def setUp(self):
        self.dir = tempfile.mkdtemp()
        for copy, sample in self.COPIES.items():
            os.makedirs(os.path.dirname(os.path.join(self.dir, copy)), exist_ok=True)
            shutil.copyfile(os.path.join(SAMPLES, sample), os.path.join(self.dir, copy))
        with open(os.path.join(SAMPLES, "photo-050.jpg"), "rb") as original:
            data = bytearray(original.read())
        entry = bytes.fromhex("3814030001000000")  # 0x1438, SHORT, 1 (little-endian), then 00 80
        assert data.count(entry) == 1 and data[data.index(entry) + 8:data.index(entry) + 10] == b"\x00\x80"
        data[data.index(entry) + 8] = 7
        with open(os.path.join(self.dir, "f", "seven.jpg"), "wb") as out:
            out.write(data)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_json(self):
        status, out = run(["-r", "--summary", "--json", "."], self.dir)
        self.assertEqual(status, 1)
        rows = [json.loads(line) for line in out.decode().split("\n") if line]
        self.assertEqual([list(row) for row in rows], [self.FIELDS] * len(rows))
        self.assertEqual([[row[key] for key in self.KEYS] for row in rows], self.EXPECTED)
        self.assertEqual([row["flags"] for row in rows], [[]] * len(self.EXPECTED))  # one story per body

    def test_csv(self):
        status, out = run(["--summary", "--csv", "-r", "."], self.dir)
        self.assertEqual(status, 1)
        reader = csv.DictReader(io.StringIO(out.decode(), newline=""))
        self.assertEqual(reader.fieldnames, self.FIELDS)
        as_text = [["" if value is None else str(value).lower() if isinstance(value, bool) else str(value)
                    for value in row] for row in self.EXPECTED]
        as_text[5][2] = "'-1000f46"  # a cell that begins with a minus is kept text (FormulaCells)
        rows = list(reader)
        self.assertEqual([[row[key] for key in self.KEYS] for row in rows], as_text)
        self.assertEqual([row["flags"] for row in rows], [""] * len(self.EXPECTED))

    def test_human(self):
        status, out = run(["--summary", "."], self.dir)  # a folder is walked without -r
        self.assertEqual(status, 1)
        lines = out.decode().split("\n")
        self.assertEqual(lines[-1], "")
        for line in lines:
            self.assertLessEqual(len(line), 100, line)
        # Each body with a count: its line, the latest photo's count and date,
        # the earliest's where it is another photo, with the releases per day.
        at = lines.index("MAKER D5300, serial 2567806, firmware Ver.1.00: 3 files, 3 with a count")
        self.assertEqual(lines[at + 1].split(), ["latest", "9608", "2015-07-16T15:38:54"])
        self.assertEqual(lines[at + 2].split(), ["earliest", "7757", "2015-02-13T13:51:35", "per", "day", "12.1"])
        at = lines.index("MAKER D600, serial 6043213, firmware Ver.1.02: 2 files, 2 with a count")
        self.assertTrue(lines[at + 2].endswith("  per day -"), lines[at + 2])
        at = lines.index("MAKER D70s, serial -1000f46, firmware Ver.1.00: 1 file, 1 with a count")
        self.assertEqual(lines[at + 1].split(), ["latest", "6632", "2005-12-14T14:39:47"])
        self.assertFalse(lines[at + 2].startswith(" "), lines[at + 2])  # one photo: no earliest
        at = lines.index("SONY ILCE-7CM2, serial unknown, firmware ILCE-7CM2 v2.01: 1 file, 1 with a count")
        self.assertEqual(lines[at + 1].split(), ["latest", "no", "count", "mechanical", "249044",
                                                 "2026-04-06T15:12:42+08:00"])
        # The firmware the files name stands on the body's line (which wraps at 100 columns).
        at = lines.index("FUJIFILM X-T3, serial unknown, firmware Digital Camera X-T3 Ver3.01: 2 files, 1 with a count;")
        self.assertEqual(lines[at + 1], "    image counts, can reset")
        # Aligned: every count ends in one column.
        counts = [line for line in lines if line.startswith(("  latest ", "  earliest "))]
        self.assertEqual(len(counts), 11)
        self.assertEqual(len({re.match("  (latest|earliest) +([0-9]+|no count)", line).end() for line in counts}), 1,
                         counts)
        # The body without any count, last, by its maker.
        self.assertEqual(lines[-4:-2], ["", "No count in the files of 1 body:"])
        self.assertTrue(lines[-2].startswith("  maker unknown: 1 body, 1 file"), lines[-2])


def exif_date_original(data):
    """Where the Exif DateTimeOriginal (0x9003) text of a file's first Exif block is."""
    tiff = data.index(b"Exif\x00\x00") + 6
    order = {b"II": "<", b"MM": ">"}[bytes(data[tiff:tiff + 2])]

    def entries(ifd):
        count, = struct.unpack_from(order + "H", data, tiff + ifd)
        for i in range(count):
            yield struct.unpack_from(order + "HHII", data, tiff + ifd + 2 + 12 * i)

    first, = struct.unpack_from(order + "I", data, tiff + 4)
    exif = next(value for tag, _, _, value in entries(first) if tag == 0x8769)
    return tiff + next(value for tag, _, _, value in entries(exif) if tag == 0x9003)


class SummaryFlags(unittest.TestCase):
    """Copies of samples, rewritten so that their files tell no single body's story:
    photo-046 (PENTAX *ist DL, 5161) dated before photo-045 (5117); photo-062
    (MAKER D600, 53141, 26 s after photo-061's 53139) given a count one above
    120 x 27 more; a second copy of it named a MAKER D610, with the D600's
    serial number."""

    def setUp(self):
        self.dir = tempfile.mkdtemp()
        for folder in ("p", "d", "m"):
            os.mkdir(os.path.join(self.dir, folder))
        for name in ("photo-044.jpg", "photo-045.jpg"):
            shutil.copyfile(os.path.join(SAMPLES, name), os.path.join(self.dir, "p", name))
        self.write("p/photo-046.jpg", "photo-046.jpg", self.dated(b"2013:01:30 15:30:52", b"2013:01:27 15:30:52"))
        shutil.copyfile(os.path.join(SAMPLES, "photo-061.exv"), os.path.join(self.dir, "d", "photo-061.exv"))
        self.write("d/photo-062.exv", "photo-062.exv", self.counted(53139 + 120 * 27 + 1))
        self.write("m/photo-062.exv", "photo-062.exv", self.named(b"MAKER D600", b"MAKER D610"))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def write(self, copy, sample, change):
        with open(os.path.join(SAMPLES, sample), "rb") as original:
            data = bytearray(original.read())
        change(data)
        with open(os.path.join(self.dir, copy), "wb") as out:
            out.write(data)

    @staticmethod
    def dated(old, new):
        def change(data):
            at = exif_date_original(data)
            assert data[at:at + 19] == old
            data[at:at + 19] = new
        return change

    @staticmethod
    def counted(count):
        """The count: the LONG of tag 0x00A7 in the maker note's big-endian TIFF."""
        def change(data):
            entry = b"\x00\xa7\x00\x04\x00\x00\x00\x01"
            assert data.count(entry) == 1
            at = data.index(entry) + len(entry)
            assert struct.unpack_from(">I", data, at) == (53141,)
            struct.pack_into(">I", data, at, count)
        return change

    @staticmethod
    def named(old, new):
        def change(data):
            assert data.count(old) == 1
            at = data.index(old)
            data[at:at + len(old)] = new
        return change

    def flagged(self, options):
        status, out = run(["--summary", "-r", "d", "m", "p"] + options, self.dir)
        self.assertEqual(status, 0)  # every file counted: the flags do not change the status
        return out.decode()

    # Worked out by hand. The Pentax files in date order: photo-044 5074
    # (01-25), photo-046 5161 (01-27, rewritten), photo-045 5117 (01-28): one
    # place where the count goes down. The D600's: 53139 at 14:25:17, 56380
    # at 14:25:43: 3241 releases in 26 s, more than 120 x (26 + 1) = 3240.
    COUNT_DOWN = {"flag": "count_down",
                  "earlier": {"path": "p/photo-046.jpg", "count": 5161, "taken": "2013-01-27T15:30:52"},
                  "later": {"path": "p/photo-045.jpg", "count": 5117, "taken": "2013-01-28T10:02:29"}}
    TOO_FAST = {"flag": "too_fast",
                "earlier": {"path": "d/photo-061.exv", "count": 53139, "taken": "2018-02-10T14:25:17"},
                "later": {"path": "d/photo-062.exv", "count": 56380, "taken": "2018-02-10T14:25:43"},
                "bound_per_second": 120}
    EXPECTED = {
        "MAKER D600": [TOO_FAST, {"flag": "serial_on_other_models", "models": ["MAKER D610"]}],
        "MAKER D610": [{"flag": "serial_on_other_models", "models": ["MAKER D600"]}],
        "PENTAX *ist DL": [COUNT_DOWN],
    }
    SENTENCES = {
        "MAKER D600": ["count rose faster than any camera releases (120 a second): 53139 in d/photo-061.exv "
                       "(2018-02-10T14:25:17) to 56380 in d/photo-062.exv (2018-02-10T14:25:43)",
                       "the same serial number on MAKER D610"],
        "MAKER D610": ["the same serial number on MAKER D600"],
        "PENTAX *ist DL": ["count went down: 5161 in p/photo-046.jpg (2013-01-27T15:30:52), later 5117 in "
                           "p/photo-045.jpg (2013-01-28T10:02:29)"],
    }

    @staticmethod
    def without_firmware(flags):
        """The flags without the firmware each file names (the readers' to find)."""
        for flag in flags:
            for side in ("earlier", "later"):
                if side in flag:
                    flag[side] = {key: value for key, value in flag[side].items() if key != "firmware"}
        return flags

    def test_json(self):
        rows = [json.loads(line) for line in self.flagged(["--json"]).split("\n") if line]
        for row in rows:
            for flag in row["flags"]:
                self.assertTrue(all("firmware" in flag[side] for side in ("earlier", "later") if side in flag), flag)
        self.assertEqual({row["model"]: self.without_firmware(row["flags"]) for row in rows}, self.EXPECTED)
        self.assertEqual([row["serial"] for row in rows], ["6043213", "6043213", None])

    def test_csv(self):
        rows = list(csv.DictReader(io.StringIO(self.flagged(["--csv"]), newline="")))
        self.assertEqual({row["model"]: row["flags"] for row in rows},
                         {model: "\n".join(sentences) for model, sentences in self.SENTENCES.items()})

    def test_human(self):
        lines = self.flagged([]).split("\n")
        # Each body's line, its counts, then its flags, each beginning "  ! "
        # and going on in lines of four spaces, none over 100 columns.
        got, body = {}, None
        for line in lines[:-1]:
            self.assertLessEqual(len(line), 100, line)
            if line.startswith("  ! "):
                got[body].append(line[4:])
            elif line.startswith("    "):
                got[body][-1] += " " + line[4:]
            elif not line.startswith(" "):
                body = line.split(",")[0]
                got[body] = []
        self.assertEqual(got, {"MAKER D600": self.SENTENCES["MAKER D600"], "MAKER D610": self.SENTENCES["MAKER D610"],
                               "PENTAX *ist DL": self.SENTENCES["PENTAX *ist DL"]})

    def test_at_the_bound(self):
        """3240 releases in 26 s can be one body's: no flag of rate."""
        self.write("d/photo-062.exv", "photo-062.exv", self.counted(53139 + 120 * 27))
        rows = [json.loads(line) for line in self.flagged(["--json"]).split("\n") if line]
        self.assertEqual([self.without_firmware(row["flags"]) for row in rows if row["model"] == "MAKER D600"],
                         [[{"flag": "serial_on_other_models", "models": ["MAKER D610"]}]])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
