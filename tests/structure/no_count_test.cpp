// Why a file gives no count, what a count counts, and the body's firmware,
// from crafted files: every reason and which wins where two apply, every
// caveat, and that none of it changes a count. Each file is read whole and
// in passes. (The texts a file gives for the program that wrote it, on
// their own: tests/tiff/hand_test.cpp.)
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "examine/makernote/named_tiff.h"
#include "examine/makernote/sony.h"
#include "examine/structure/structure.h"
#include "tests/support/note_bytes.h"
#include "tests/support/test_files.h"
#include "tests/support/tiff_bytes.h"

namespace {

using namespace note_bytes;
using tiff_bytes::Box;
using tiff_bytes::ExifJpeg;
using tiff_bytes::IfdSize;
using tiff_bytes::ReadBytes;
using tiff_bytes::Segment;
using tiff_bytes::TiffHeader;
using tiff_bytes::Xmp;
using R = NoCountReason;

// An entry's value as stored: its type and bytes (the count follows from them).
struct Value {
    std::uint16_t tag, type;
    std::string bytes;
};

Value Text(std::uint16_t tag, const std::string& text) { return {tag, 2, text + '\0'}; }
Value Undefined(std::uint16_t tag, const std::string& bytes) { return {tag, 7, bytes}; }

// Entries for `values`, those longer than four bytes in `data` at `dataAt`.
std::vector<Field> Entries(const std::vector<Value>& values, bool little, std::uint32_t dataAt, std::string* data) {
    std::vector<Field> fields;
    for (const Value& value : values) {
        const unsigned size = tiff::TypeSize(value.type);
        const auto count = static_cast<std::uint32_t>(value.bytes.size() / size);
        if (value.bytes.size() <= 4) {
            fields.push_back({value.tag, value.type, count, value.bytes + std::string(4 - value.bytes.size(), '\0')});
        } else {
            fields.push_back(
                {value.tag, value.type, count, U32(dataAt + static_cast<std::uint32_t>(data->size()), little)});
            *data += value.bytes;
        }
    }
    return fields;
}

// A TIFF whose IFD0 holds `ifd0` and the pointer to an Exif IFD holding
// `exif` and, where `note` is given, the maker note `note(at)`, built for
// the offset `at` it lands at (the last bytes of the TIFF).
std::string Tiff(bool little, const std::vector<Value>& ifd0, const std::vector<Value>& exif,
                 const std::function<std::string(std::uint32_t)>& note = nullptr) {
    const std::uint32_t exifAt = 8 + IfdSize(ifd0.size() + 1);
    const std::uint32_t dataAt = exifAt + IfdSize(exif.size() + (note ? 1 : 0));
    std::string data;
    std::vector<Field> first = Entries(ifd0, little, dataAt, &data);
    first.push_back({0x8769, 4, 1, U32(exifAt, little)});
    std::vector<Field> second = Entries(exif, little, dataAt, &data);
    std::string noteBytes;
    if (note) {
        const std::uint32_t noteAt = dataAt + static_cast<std::uint32_t>(data.size());
        noteBytes = note(noteAt);
        second.push_back({0x927C, 7, static_cast<std::uint32_t>(noteBytes.size()), U32(noteAt, little)});
    }
    return TiffHeader(little) + Ifd(first, little) + Ifd(second, little) + data + noteBytes;
}

const Value kMake = Text(0x010F, "MAKER CORPORATION");
const Value kModel = Text(0x0110, "MAKER D850");
const Value kTaken = Text(0x9003, "2021:03:04 10:11:12");

std::vector<Value> Camera(std::vector<Value> more = {}) {
    more.insert(more.begin(), {kMake, kModel});
    return more;
}

// The 0x00A7 maker's note: a TIFF of its own behind "Maker\0" and a version.
std::string NamedNote(const std::vector<Field>& fields, bool little) {
    return std::string("Maker\0\x02\x10\0\0", 10) + TiffHeader(little) + Ifd(fields, little);
}
std::function<std::string(std::uint32_t)> Named(const std::vector<Field>& fields, bool little) {
    return [=](std::uint32_t) { return NamedNote(fields, little); };
}
Field Long(std::uint16_t tag, std::uint32_t value, bool little) { return {tag, 4, 1, U32(value, little)}; }

// A Canon note built for the offset `writtenAt` (its values' offsets count
// from the TIFF's start as if the note lay there): firmware (0x0007) and
// camera information (0x000D) holding `count` at 0x0AF1, and with `footer`
// the footer naming `writtenAt`.
std::string CanonNote(std::uint32_t writtenAt, std::uint32_t count, bool little, bool footer) {
    const std::string firmware = "Firmware Version 1.2.0";
    std::string info(0x0B00, '\0');
    info.replace(0x0AF1, 4, U32(count, little));
    const std::uint32_t valuesAt = IfdSize(2);
    std::string note =
        Ifd({{0x0007, 2, static_cast<std::uint32_t>(firmware.size() + 1), U32(writtenAt + valuesAt, little)},
             {0x000D, 7, static_cast<std::uint32_t>(info.size()),
              U32(writtenAt + valuesAt + static_cast<std::uint32_t>(firmware.size() + 1), little)}},
            little) +
        firmware + '\0' + info;
    if (footer) note += (little ? std::string("II*\0", 4) : std::string("MM\0*", 4)) + U32(writtenAt, little);
    return note;
}

const Value kCanonMake = Text(0x010F, "Canon");
Value CanonModel(const std::string& model) { return Text(0x0110, model); }

// The reading of a file, the same whole and in passes.
StructuredReading Read(const std::string& file) {
    const StructuredReading whole = ReadBytes(file);
    EXPECT_TRUE(ReadInPasses(file) == whole);
    return whole;
}

std::string XmpSegment(const std::string& packet) {
    return Segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) + packet);
}

// A JPEG with `tiff` as its Exif and then the XMP segment `xmp`.
std::string JpegWithXmp(const std::string& tiff, const std::string& xmp) {
    return "\xFF\xD8" + Segment(0xE1, std::string("Exif\0\0", 6) + tiff) + xmp + Segment(0xDA, std::string(4, '\0'));
}

// ---- The reasons

TEST(NoCount, EachReasonFromCraftedFiles) {
    for (const bool little : {true, false}) {
        const auto noCount = Named({{0x0001, 7, 4, "0210"}}, little);
        const auto olympus = [](std::uint32_t) { return std::string("OLYMPUS\0II\x03\0", 12) + std::string(20, '\0'); };
        std::vector<Field> doubtful = PentaxFields(5074);
        doubtful.push_back({0x0006, 7, 3, kDate});  // the date key twice
        const auto pentax = [&](std::uint32_t) { return Aoc(little ? "II" : "MM", doubtful, little); };
        const auto sony = [&](std::uint32_t at) { return SonyNoteAt(at, 0x3A, 0xFFFFFF, little); };
        const auto sonyZero = [&](std::uint32_t at) { return SonyNoteAt(at, 0x3A, 0, little); };
        const auto canonUnset = [&](std::uint32_t at) { return CanonNote(at, 0xFFFFFFFF, little, false); };
        const auto canonWithoutInfo = [&](std::uint32_t) { return Ifd({{0x0001, 3, 1, U32(0, little)}}, little); };
        const auto fuji = [](std::uint32_t) {
            return "FUJIFILM" + U32(12, true) + Ifd({{0x1438, 3, 1, Bytes({0, 0x80, 0, 0})}}, true);
        };
        // The note's offset, and the Exif IFD's, patched to point past the file's end.
        std::string noteOutside = Tiff(little, Camera(), {kTaken}, noCount);
        noteOutside.replace(8 + IfdSize(3) + 2 + 12 + 8, 4, U32(0x7FFFFF00, little));
        std::string exifOutside = Tiff(little, Camera(), {kTaken}, noCount);
        exifOutside.replace(8 + 2 + 2 * 12 + 8, 4, U32(0x7FFFFF00, little));
        const auto brokenNamed = [&](std::uint32_t) {
            return std::string("Maker\0\x02\x10\0\0", 10) + TiffHeader(little, 0x1000) +
                   Ifd({Long(0x00A7, 5, little)}, little);
        };
        const std::string jpegLost =
            "\xFF\xD8" + Segment(0xE0, "JFIF") + "xx" +
            Segment(0xE1, std::string("Exif\0\0", 6) + Tiff(little, Camera(), {kTaken}, noCount));
        const struct {
            const char* name;
            std::string file;
            R why;
            const char* editedWith;
        } cases[] = {
            {"no maker note", Tiff(little, Camera({Text(0x0131, "Ver.1.00")}), {kTaken}), R::kNoMakerNote, ""},
            {"a note of four bytes",
             Tiff(little, Camera(), {kTaken}, [](std::uint32_t) { return std::string("abcd"); }), R::kNoMakerNote, ""},
            {"no Exif at all", ExifJpeg(TiffHeader(little) + Ifd({}, little)), R::kNoMakerNote, ""},
            {"no maker note, Software a program", Tiff(little, Camera({Text(0x0131, "GIMP 2.10.30")}), {kTaken}),
             R::kEdited, "GIMP 2.10.30"},
            {"no maker note, modified later", Tiff(little, Camera({Text(0x0132, "2021:03:05 09:00:00")}), {kTaken}),
             R::kEdited, ""},
            {"no maker note, modified at the moment taken",
             Tiff(little, Camera({Text(0x0132, "2021:03:04 10:11:12")}), {kTaken}), R::kNoMakerNote, ""},
            {"no maker note, modified before", Tiff(little, Camera({Text(0x0132, "2021:03:04 10:11:11")}), {kTaken}),
             R::kNoMakerNote, ""},
            {"no maker note, modified later in ISO 8601",
             Tiff(little, Camera({Text(0x0132, "2021-03-04T10:11:13+02:00")}), {kTaken}), R::kEdited, ""},
            {"no maker note, no date taken", Tiff(little, Camera({Text(0x0132, "2021:03:05 09:00:00")}), {}),
             R::kNoMakerNote, ""},
            {"no maker note, TIFF's XMP names a program",
             Tiff(little, Camera({Undefined(0x02BC, Xmp("Adobe Photoshop CS6"))}), {kTaken}), R::kEdited,
             "Adobe Photoshop CS6"},
            {"no maker note, TIFF's XMP names the body's firmware",
             Tiff(little, Camera({Undefined(0x02BC, Xmp("MAKER D850 Ver.1.20   "))}), {kTaken}), R::kNoMakerNote, ""},
            {"no maker note, JPEG's XMP names a program",
             JpegWithXmp(Tiff(little, Camera(), {kTaken}), XmpSegment(Xmp("Photos 9.0"))), R::kEdited, "Photos 9.0"},
            {"no Exif, JPEG's XMP names a program", "\xFF\xD8" + XmpSegment(Xmp("Adobe Photoshop 25.0 (Windows)")),
             R::kEdited, "Adobe Photoshop 25.0 (Windows)"},
            {"Software named before XMP",
             JpegWithXmp(Tiff(little, Camera({Text(0x0131, "GIMP 2.4.5")}), {kTaken}),
                         XmpSegment(Xmp("Adobe Photoshop CS2 Windows"))),
             R::kEdited, "GIMP 2.4.5"},
            {"a note read, no count in it", Tiff(little, Camera(), {kTaken}, noCount), R::kBodyRecordsNone, ""},
            {"a note read beside an editor's hand",
             Tiff(little, Camera({Text(0x0131, "GIMP 2.10.30")}), {kTaken}, noCount), R::kBodyRecordsNone, ""},
            {"a note of a maker no reader reads",
             Tiff(little, {Text(0x010F, "GoPro"), Text(0x0110, "HERO6 Black")}, {kTaken},
                  [](std::uint32_t) { return std::string(32, '\x11'); }),
             R::kBodyRecordsNone, ""},
            {"a maker that records none, its note there",
             Tiff(little, {Text(0x010F, "OLYMPUS CORPORATION"), Text(0x0110, "E-1")}, {kTaken}, olympus),
             R::kMakerRecordsNone, ""},
            {"a maker that records none, edited",
             Tiff(little, {Text(0x010F, "Panasonic"), Text(0x0110, "DMC-FZ5"), Text(0x0131, "GIMP 2.4.5")}, {kTaken}),
             R::kMakerRecordsNone, ""},
            {"a phone", Tiff(little, {Text(0x010F, "Apple"), Text(0x0110, "iPhone 7")}, {kTaken}), R::kMakerRecordsNone,
             ""},
            {"note outside the file", noteOutside, R::kDamaged, ""},
            {"note's directory outside the note", Tiff(little, Camera(), {kTaken}, brokenNamed), R::kDamaged, ""},
            {"Exif IFD outside the file", exifOutside, R::kDamaged, ""},
            {"count entry of another shape",
             Tiff(little, Camera(), {kTaken}, Named({{0x00A7, 3, 1, U32(5, little)}}, little)), R::kDamaged, ""},
            {"maker note entry of another type",
             Tiff(little, Camera(), {kTaken, {0x927C, 4, U32(1, little) + U32(2, little)}}), R::kDamaged, ""},
            {"a listed body's note without its block",
             Tiff(little, {kCanonMake, CanonModel("Canon EOS R5")}, {kTaken}, canonWithoutInfo), R::kDamaged, ""},
            {"JPEG whose segments are lost", jpegLost, R::kDamaged, ""},
            {"cipher keys doubtful",
             Tiff(little, {Text(0x010F, "PENTAX Corporation"), Text(0x0110, "PENTAX *ist DL")}, {kTaken}, pentax),
             R::kCipherKeysDoubtful, ""},
            {"count 0", Tiff(little, Camera(), {kTaken}, Named({Long(0x00A7, 0, little)}, little)), R::kRecordedZero,
             ""},
            {"24-bit count 0", Tiff(little, {Text(0x010F, "SONY"), Text(0x0110, "ILCE-1")}, {kTaken}, sonyZero),
             R::kRecordedZero, ""},
            {"image count 0, top bit set",
             Tiff(little, {Text(0x010F, "FUJIFILM"), Text(0x0110, "X-T3")}, {kTaken}, fuji), R::kRecordedZero, ""},
            {"count all ones", Tiff(little, Camera(), {kTaken}, Named({Long(0x00A7, 0xFFFFFFFF, little)}, little)),
             R::kRecordedUnset, ""},
            {"count not available", Tiff(little, Camera(), {kTaken}, Named({Long(0x00A7, 0xFFFFF7FF, little)}, little)),
             R::kRecordedUnset, ""},
            {"24-bit count all ones", Tiff(little, {Text(0x010F, "SONY"), Text(0x0110, "ILCE-1")}, {kTaken}, sony),
             R::kRecordedUnset, ""},
            {"camera information all ones",
             Tiff(little, {kCanonMake, CanonModel("Canon EOS R5")}, {kTaken}, canonUnset), R::kRecordedUnset, ""},
        };
        for (const auto& c : cases) {
            const StructuredReading reading = Read(c.file);
            const std::string label = std::string(c.name) + (little ? " II" : " MM");
            EXPECT_TRUE(reading.knownContainer) << label;
            EXPECT_FALSE(reading.counts.Any()) << label;
            EXPECT_EQ(reading.counts.why, c.why) << label;
            EXPECT_EQ(reading.counts.caveats, 0) << label;
            EXPECT_STREQ(reading.editedWith, c.editedWith) << label;
            EXPECT_EQ(reading.format, nullptr) << label;
        }
    }
}

// A reader says why only where it gives nothing: a mechanical count given
// beside a malformed count entry is no damage to speak of, and a caveat
// comes only with the count it is about.
TEST(NoCount, ReadersSayWhyOnlyWithoutACount) {
    for (const bool little : {true, false}) {
        const std::string named = NamedNote({Long(0x0037, 7, little), {0x00A7, 4, 16, U32(0, little)}}, little);
        const ShutterCounts mechanical = ReadNote(ReadNamedTiffNote, named, named.size(), little, "MAKER", "MAKER Z 6");
        EXPECT_EQ(mechanical, (ShutterCounts{kNone, 7u, false, R::kNone, kCaveatMayResetInService}));
        const std::string sony = SonyNote(SonyBlock(0x0A, 0), little);
        const ShutterCounts zero = ReadNote(ReadSonyNote, sony, sony.size(), little, "SONY", "ILCE-7CM2");
        EXPECT_EQ(zero, (ShutterCounts{kNone, kNone, false, R::kRecordedZero})) << little;
    }
}

// Whether the body tells its count over USB, for a body that records none:
// known for Canon bodies libgphoto2's dumps show answering, none for other
// Canon and Fujifilm bodies, false for other makers'.
TEST(NoCount, BodiesThatTellTheirCountOverUsb) {
    // Notes read that hold no count, of each maker.
    const auto canon = [](std::uint32_t) { return Ifd({{0x0001, 3, 1, U32(0, true)}}, true); };
    const auto sony = [](std::uint32_t) { return SonyNote(SonyBlock(0x3A, 361), true); };
    const auto fuji = [](std::uint32_t) { return "FUJIFILM" + U32(12, true) + Ifd({{0x1000, 2, 4, "NORM"}}, true); };
    const auto named = Named({{0x0001, 7, 4, "0210"}}, true);
    const struct {
        const char* make;
        const char* model;
        std::optional<bool> usb;
    } cases[] = {
        {"Canon", "Canon EOS 6D", true},
        {"Canon", "Canon EOS 7D", true},
        {"Canon", "Canon EOS 5D Mark III", true},
        {"Canon", "Canon EOS 5D Mark IV", std::nullopt},
        {"Canon", "Canon EOS 6D Mark II", std::nullopt},
        {"Canon", "Canon PowerShot G9", std::nullopt},
        {"FUJIFILM", "FinePix S5Pro", std::nullopt},
        {"SONY", "DSC-W7", false},
        {"MAKER CORPORATION", "MAKER D850", false},
    };
    for (const auto& c : cases) {
        const std::string make = c.make;
        const std::function<std::string(std::uint32_t)> note = make == "Canon"
                                                                   ? std::function<std::string(std::uint32_t)>(canon)
                                                               : make == "SONY"     ? sony
                                                               : make == "FUJIFILM" ? fuji
                                                                                    : named;
        const StructuredReading reading =
            Read(Tiff(true, {Text(0x010F, c.make), Text(0x0110, c.model)}, {kTaken}, note));
        EXPECT_EQ(reading.counts.why, R::kBodyRecordsNone) << c.model;
        EXPECT_EQ(reading.usbCounter, c.usb) << c.model;
    }
    // Only for a body that records none.
    EXPECT_EQ(Read(Tiff(true, {kCanonMake, CanonModel("Canon EOS 6D"), Text(0x0131, "GIMP 2.10")}, {kTaken}))
                  .usbCounter,
              std::nullopt);
}

// Formats known by their signature whose structure is not read: the
// reading says which, and leaves the count to the byte rule. A movie in
// ISO boxes is read as boxes, and without Exif is that format too.
TEST(NoCount, FormatsKnownByTheirSignature) {
    const std::string size = U32(0x100, true);
    const struct {
        const char* name;
        std::string file;
        bool known;
        const char* format;
    } cases[] = {
        {"CRW", std::string("II\x1a\0\0\0HEAPCCDR\x02\0", 16), false, "a Canon CRW raw file"},
        {"MRW", std::string("\0MRM\0\0\x0a\x0c", 8) + std::string(8, '\0'), false, "a Minolta MRW raw file"},
        {"X3F", "FOVb" + std::string(12, '\0'), false, "a Sigma X3F raw file"},
        {"GIF", "GIF89a" + std::string(10, '\0'), false, "a GIF image"},
        {"Photoshop", "8BPS" + std::string(12, '\0'), false, "a Photoshop document"},
        {"AVI", "RIFF" + size + "AVI LIST", false, "an AVI movie"},
        {"RIFF, not AVI", "RIFF" + size + "WAVEfmt ", false, nullptr},
        {"QuickTime without ftyp", U32(8, false) + "moov" + std::string(8, '\0'), false, "a QuickTime movie"},
        {"MP4", Box("ftyp", "isom" + std::string(4, '\0') + "isomiso2mp41") + Box("mdat", "xx"), true,
         "a QuickTime or MP4 movie"},
        {"QuickTime with ftyp", Box("ftyp", "qt  " + std::string(4, '\0')) + Box("moov", ""), true,
         "a QuickTime or MP4 movie"},
        {"HEIF without Exif", Box("ftyp", "heic" + std::string(4, '\0')) + Box("mdat", "xx"), true, nullptr},
        {"text", "# Real photos\n", false, nullptr},
    };
    for (const auto& c : cases) {
        const StructuredReading reading = Read(c.file);
        EXPECT_EQ(reading.knownContainer, c.known) << c.name;
        EXPECT_STREQ(reading.format == nullptr ? "" : reading.format, c.format == nullptr ? "" : c.format) << c.name;
        if (c.known) {
            EXPECT_EQ(reading.counts.why, c.format != nullptr ? R::kFormatNotRead : R::kNoMakerNote) << c.name;
        }
    }
}

// ---- What a count counts

TEST(Caveats, EachFromCraftedFiles) {
    for (const bool little : {true, false}) {
        const auto both = Named({Long(0x0037, 68620, little), Long(0x00A7, 68622, little)}, little);
        const auto count = Named({Long(0x00A7, 1234, little)}, little);
        const auto sonyMechanical = [&](std::uint32_t at) { return SonyNoteAt(at, 0x0A, 88, little); };
        const auto fuji = [](std::uint32_t) {
            return "FUJIFILM" + U32(12, true) + Ifd({{0x1438, 3, 1, Bytes({7, 0x80, 0, 0})}}, true);
        };
        const auto canon = [&](std::uint32_t at) { return CanonNote(at, 12260, little, true); };
        // Built for 100 bytes before where it lies: its footer says so.
        const auto canonMoved = [&](std::uint32_t at) { return CanonNote(at - 100, 12260, little, true); };
        // The 0x00A7 maker documents that a service may set its counts back.
        const Caveats kService = kCaveatMayResetInService;
        const struct {
            const char* name;
            std::string file;
            std::optional<std::uint32_t> count, mechanical;
            Caveats caveats;
            const char* editedWith;
        } cases[] = {
            {"count beside a mechanical count", Tiff(little, Camera(), {kTaken}, both), 68622, 68620,
             kCaveatIncludesElectronic | kService, ""},
            {"count alone", Tiff(little, Camera(), {kTaken}, count), 1234, std::nullopt, kService, ""},
            {"Sony's mechanical count",
             Tiff(little, {Text(0x010F, "SONY"), Text(0x0110, "ILCE-7CM2")}, {kTaken}, sonyMechanical), std::nullopt,
             88, kCaveatMechanicalOnly, ""},
            {"Fujifilm's image count", Tiff(little, {Text(0x010F, "FUJIFILM"), Text(0x0110, "X-T3")}, {kTaken}, fuji),
             7, std::nullopt, kCaveatResetsOnFirmware, ""},
            {"Canon's mirrorless camera information",
             Tiff(little, {kCanonMake, CanonModel("Canon EOS R5")}, {kTaken}, canon), 12260, std::nullopt,
             kCaveatIncludesElectronic, ""},
            {"Software a program", Tiff(little, Camera({Text(0x0131, "GIMP 2.8.14")}), {kTaken}, count), 1234,
             std::nullopt, kCaveatEdited | kService, "GIMP 2.8.14"},
            {"Software the body's firmware", Tiff(little, Camera({Text(0x0131, "Ver.1.20 ")}), {kTaken}, count), 1234,
             std::nullopt, kService, ""},
            {"modified later", Tiff(little, Camera({Text(0x0132, "2021:03:04 10:18:00")}), {kTaken}, count), 1234,
             std::nullopt, kCaveatEdited | kService, ""},
            {"modified later, XMP names the program",
             JpegWithXmp(Tiff(little, Camera({Text(0x0132, "2021:03:05 10:00:00")}), {kTaken}, count),
                         XmpSegment(Xmp("Microsoft Photo Gallery 16.4"))),
             1234, std::nullopt, kCaveatEdited | kService, "Microsoft Photo Gallery 16.4"},
            // The Exif shows no hand: its XMP is not read, as a camera's own file is read no further than its Exif.
            {"XMP alone names a program",
             JpegWithXmp(Tiff(little, Camera(), {kTaken}, count), XmpSegment(Xmp("Lightroom"))), 1234, std::nullopt,
             kService, ""},
            {"a moved Canon note, its footer naming where it lay",
             Tiff(little, {kCanonMake, CanonModel("Canon EOS R5")}, {kTaken}, canonMoved), 12260, std::nullopt,
             kCaveatIncludesElectronic | kCaveatNoteMoved, ""},
        };
        for (const auto& c : cases) {
            const StructuredReading reading = Read(c.file);
            const std::string label = std::string(c.name) + (little ? " II" : " MM");
            EXPECT_EQ(reading.counts.count, c.count) << label;
            EXPECT_EQ(reading.counts.mechanical, c.mechanical) << label;
            EXPECT_EQ(reading.counts.caveats, c.caveats) << label;
            EXPECT_EQ(reading.counts.why, R::kNone) << label;
            EXPECT_STREQ(reading.editedWith, c.editedWith) << label;
        }
    }
}

// A note whose offsets count from the TIFF around it, moved further into
// the file by an editor: its offsets point before its own directory. A
// Canon note without a footer to say where it lay, and a Sony note, cannot
// be read; a Pentax note's count, inside its entries, still is, and says
// so, but its serial number, where an offset points, is not taken.
TEST(Caveats, NotesMovedWithoutTheirRecord) {
    for (const bool little : {true, false}) {
        const auto canon = [&](std::uint32_t at) { return CanonNote(at - 100, 12260, little, false); };
        const auto sony = [&](std::uint32_t at) { return SonyNoteAt(at - 100, 0x3A, 361, little); };
        const StructuredReading canonReading =
            Read(Tiff(little, {kCanonMake, CanonModel("Canon EOS R5")}, {kTaken}, canon));
        EXPECT_EQ(canonReading.counts.count, std::nullopt);
        EXPECT_EQ(canonReading.counts.why, R::kDamaged);
        EXPECT_STREQ(canonReading.camera.firmware, "");
        const StructuredReading sonyReading =
            Read(Tiff(little, {Text(0x010F, "SONY"), Text(0x0110, "ILCE-1")}, {kTaken}, sony));
        EXPECT_EQ(sonyReading.counts.count, std::nullopt);
        EXPECT_EQ(sonyReading.counts.why, R::kDamaged);

        // "AOC\0" with the count and the serial number, whose text is written
        // for a note 100 bytes before this one.
        const auto pentax = [&](std::uint32_t writtenAt) {
            std::vector<Field> fields = PentaxFields(5161);
            const std::string serial = "4567890";
            const std::uint32_t serialAt = writtenAt + 6 + IfdSize(fields.size() + 1);
            fields.push_back({0x0229, 2, static_cast<std::uint32_t>(serial.size() + 1), U32(serialAt, little)});
            return Aoc(little ? "II" : "MM", fields, little) + serial + '\0';
        };
        const std::vector<Value> body = {Text(0x010F, "PENTAX Corporation"), Text(0x0110, "PENTAX K10D")};
        const StructuredReading inPlace =
            Read(Tiff(little, body, {kTaken}, [&](std::uint32_t at) { return pentax(at); }));
        EXPECT_EQ(inPlace.counts.count, 5161u);
        EXPECT_EQ(inPlace.counts.caveats, 0);
        EXPECT_STREQ(inPlace.camera.serial, "4567890");
        const StructuredReading moved =
            Read(Tiff(little, body, {kTaken}, [&](std::uint32_t at) { return pentax(at - 100); }));
        EXPECT_EQ(moved.counts.count, 5161u);
        EXPECT_EQ(moved.counts.caveats, kCaveatNoteMoved);
        EXPECT_STREQ(moved.camera.serial, "");
    }
}

// A DNG's copy of the original raw file's note (IFD0's private data):
// the count says where it came from, and names the converter and the
// original file where the DNG does.
TEST(Caveats, DngCopyOfTheOriginalNote) {
    for (const bool little : {true, false}) {
        const std::string note = NamedNote({Long(0x00A7, 4321, little)}, little);
        const std::string privateData = std::string("Adobe\0MakN", 10) +
                                        U32(static_cast<std::uint32_t>(6 + note.size()), false) +
                                        (little ? "II" : "MM") + U32(5000, false) + note;
        const struct {
            const char* name;
            std::vector<Value> ifd0;
            Caveats caveats;
            const char* editedWith;
            const char* original;
        } cases[] = {
            {"converter and original named",
             Camera({Text(0x0131, "Adobe DNG Converter 15.0"), Undefined(0xC634, privateData),
                     Text(0xC68B, "DSC_0001.NEF")}),
             kCaveatDngCopy | kCaveatEdited | kCaveatMayResetInService, "Adobe DNG Converter 15.0", "DSC_0001.NEF"},
            {"original as BYTE",
             Camera({Undefined(0xC634, privateData), {0xC68B, 1, std::string("DSC_0002.NEF\0", 13)}}),
             kCaveatDngCopy | kCaveatMayResetInService, "", "DSC_0002.NEF"},
            {"nothing named", Camera({Undefined(0xC634, privateData)}), kCaveatDngCopy | kCaveatMayResetInService, "",
             ""},
        };
        for (const auto& c : cases) {
            const StructuredReading reading = Read(Tiff(little, c.ifd0, {kTaken}));
            EXPECT_EQ(reading.counts.count, 4321u) << c.name;
            EXPECT_EQ(reading.counts.caveats, c.caveats) << c.name;
            EXPECT_STREQ(reading.editedWith, c.editedWith) << c.name;
            EXPECT_STREQ(reading.originalFile, c.original) << c.name;
        }
        // The copy of a note without a count: the body records none, and the copy is no caveat.
        const std::string empty = NamedNote({{0x0001, 7, 4, "0210"}}, little);
        const std::string noCount = std::string("Adobe\0MakN", 10) +
                                    U32(static_cast<std::uint32_t>(6 + empty.size()), false) + (little ? "II" : "MM") +
                                    U32(5000, false) + empty;
        const StructuredReading none = Read(Tiff(little, Camera({Undefined(0xC634, noCount)}), {kTaken}));
        EXPECT_EQ(none.counts.why, R::kBodyRecordsNone);
        EXPECT_EQ(none.counts.caveats, 0);
        EXPECT_STREQ(none.originalFile, "");
    }
}

// Real files: edited ones that kept their notes and counts, a body that
// keeps both counts, a DNG whose copy of a 350D's note is read (the body
// records none; the copy's firmware entry shows it was read).
TEST(Caveats, Samples) {
    const Caveats kService = kCaveatMayResetInService;  // the 0x00A7 maker's counts
    const struct {
        const char* file;
        std::optional<std::uint32_t> count;
        Caveats caveats;
        const char* editedWith;  // null: a name the file gives, not written here
        const char* firmware;
    } cases[] = {
        {"photo-034.jpg", 24715, kCaveatEdited | kService, "GIMP 2.8.14", ""},
        {"photo-083.jpeg", 241575, kCaveatEdited | kService, "GIMP 2.8.10", ""},
        {"photo-071.exv", 1882, kCaveatEdited | kService, "darktable 2.5.0+346~g25ce620c2-dirty", ""},
        {"photo-102.jpg", 10517, kCaveatEdited | kService, "Windows Photo Editor 10.0.10011.16384", ""},
        // The maker's own editor.
        {"photo-109.nef", 2870, kCaveatEdited | kService, nullptr, ""},
        {"photo-110.nef", 2871, kCaveatEdited | kService, nullptr, ""},
        {"photo-111.nef", 2872, kCaveatEdited | kService, nullptr, ""},
        {"photo-112.nef", 2873, kCaveatEdited | kService, nullptr, ""},
        // Modified after it was taken; its XMP names the program.
        {"photo-077.exv", 2511, kCaveatEdited | kService, "Microsoft Photo Gallery 16.4.3528.331", "Ver.1.10"},
        {"photo-065.exv", 68622, kCaveatIncludesElectronic | kService, "", "Ver.1.20"},
        {"photo-100.jpg", 395, kService, "", "Ver.1.00"},
        {"photo-048.hif", 361, 0, "", "ILCE-1 v1.00"},
        {"photo-049.hif", std::nullopt, kCaveatMechanicalOnly, "", "ILCE-7CM2 v2.01"},
        {"photo-080.exv", 4338, 0, "", "Firmware Version 1.2.0"},
        {"photo-011.dng", std::nullopt, 0, "", "Firmware 1.0.2"},
    };
    for (const auto& c : cases) {
        const std::string bytes = ReadFileBytes(SamplePath(c.file));
        ASSERT_FALSE(bytes.empty()) << c.file;
        const StructuredReading reading = ReadBytes(bytes);
        EXPECT_EQ(reading.counts.count, c.count) << c.file;
        EXPECT_EQ(reading.counts.caveats, c.caveats) << c.file;
        if (c.editedWith != nullptr) {
            EXPECT_STREQ(reading.editedWith, c.editedWith) << c.file;
        } else {
            EXPECT_NE(reading.editedWith[0], 0) << c.file;
        }
        EXPECT_STREQ(reading.camera.firmware, c.firmware) << c.file;
    }
    const StructuredReading dng = ReadBytes(ReadFileBytes(SamplePath("photo-011.dng")));
    EXPECT_EQ(dng.counts.why, R::kBodyRecordsNone);
    const StructuredReading current = ReadBytes(ReadFileBytes(CurrentSamplePath("current-002.exv")));
    EXPECT_EQ(current.counts.count, 7u);
    EXPECT_EQ(current.counts.caveats, kCaveatResetsOnFirmware);
}

// ---- The body's firmware

TEST(Firmware, FromSoftwareOrTheNote) {
    const auto canon = [](std::uint32_t at) { return CanonNote(at, 12260, true, false); };
    const struct {
        const char* name;
        std::string file;
        const char* firmware;
    } cases[] = {
        {"Software, a version", Tiff(true, Camera({Text(0x0131, "Ver.1.00 ")}), {}), "Ver.1.00"},
        {"Software, a program", Tiff(true, Camera({Text(0x0131, "GIMP 2.8.14")}), {}), ""},
        {"Software of blanks", Tiff(true, Camera({Text(0x0131, "    ")}), {}), ""},
        {"Canon's note", Tiff(true, {kCanonMake, CanonModel("Canon EOS R5")}, {kTaken}, canon),
         "Firmware Version 1.2.0"},
        {"Canon's note, edited",
         Tiff(true, {kCanonMake, CanonModel("Canon EOS R5"), Text(0x0131, "Adobe Photoshop 23.4")}, {kTaken}, canon),
         "Firmware Version 1.2.0"},
        {"Software before the note's",
         Tiff(true, {kCanonMake, CanonModel("Canon EOS R5"), Text(0x0131, "Firmware Version 1.8.1")}, {kTaken}, canon),
         "Firmware Version 1.8.1"},
    };
    for (const auto& c : cases) EXPECT_STREQ(Read(c.file).camera.firmware, c.firmware) << c.name;
}

}  // namespace
