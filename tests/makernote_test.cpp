// The maker note readers of other makers: for each, the forms their bodies
// write, in the byte orders they occur in, built byte by byte so that the
// field's place shows, and the boundaries (truncated blocks, unknown models,
// wrong types and counts, values at the field's limits). Then whole files,
// where the Exif IFD and the DNG private data lead to the notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "examine/structure/structure.h"
#include "examine/makernote/makernote.h"

namespace {

using Count = std::optional<std::uint32_t>;
constexpr Count kNone = std::nullopt;

std::string U16(std::uint32_t v, bool little) {
    const char a = static_cast<char>(v >> 8), b = static_cast<char>(v);
    return little ? std::string{b, a} : std::string{a, b};
}

std::string U32(std::uint32_t v, bool little) {
    return little ? U16(v & 0xFFFF, true) + U16(v >> 16, true) : U16(v >> 16, false) + U16(v & 0xFFFF, false);
}

struct Field {
    std::uint16_t tag, type;
    std::uint32_t count;
    std::string value;  // the 4 value-or-offset bytes, as stored
};

std::string Ifd(const std::vector<Field>& fields, bool little) {
    std::string ifd = U16(static_cast<std::uint32_t>(fields.size()), little);
    for (const Field& f : fields) ifd += U16(f.tag, little) + U16(f.type, little) + U32(f.count, little) + f.value;
    return ifd + U32(0, little);
}

std::string Bytes(std::initializer_list<unsigned> bytes) {
    std::string s;
    for (const unsigned b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// `note` at the start of `file` (offsets in its entries count from file's start).
ShutterCounts ReadNote(ShutterCounts (*read)(const MakerNote&), const std::string& file, std::size_t noteLength,
                       bool little, std::string_view make, std::string_view model) {
    const auto* data = reinterpret_cast<const unsigned char*>(file.data());
    MakerNote note;
    note.note = Span{data, std::min(noteLength, file.size())};
    note.little = little;
    note.base = tiff::OffsetBase{Span{data, file.size()}, 0};
    note.make = make;
    note.model = model;
    return read(note);
}

// ---------------------------------------------------------------- Pentax

// The count as stored: XOR with the date and with the complement of the
// time padded by a zero byte, all big-endian.
std::string PentaxCipher(std::uint32_t count, const std::string& date, const std::string& time) {
    const auto be = [](const std::string& s) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
               static_cast<unsigned char>(s[1]) << 16 | static_cast<unsigned char>(s[2]) << 8 |
               static_cast<unsigned char>(s[3]);
    };
    return U32(count ^ be(date) ^ ~be(time.substr(0, 3) + '\0'), false);
}

const std::string kDate = Bytes({0x07, 0xDD, 0x01, 0x19});  // 2013-01-25
const std::string kTime = Bytes({0x10, 0x2C, 0x0E, 0x00});  // 16:44:14

std::vector<Field> PentaxFields(std::uint32_t count) {
    return {{0x0006, 7, 4, kDate}, {0x0007, 7, 3, kTime}, {0x005D, 7, 4, PentaxCipher(count, kDate, kTime)}};
}

std::string Aoc(const std::string& order, const std::vector<Field>& fields, bool little) {
    return std::string("AOC\0", 4) + order + Ifd(fields, little);
}

TEST(PentaxNote, FormsOrdersAndBoundaries) {
    std::vector<Field> wrongType = PentaxFields(10), countOutside = PentaxFields(10), shortTime = PentaxFields(10),
                       noDate = PentaxFields(10);
    wrongType[2].type = 4;
    countOutside[2].count = 5;
    shortTime[1].count = 2;
    noDate.erase(noDate.begin());
    const std::string realBytes = Aoc("MM", {{0x0006, 7, 4, Bytes({0x07, 0xD8, 0x03, 0x02})},
                                             {0x0007, 7, 3, Bytes({0x0C, 0x01, 0x17, 0x00})},
                                             {0x005D, 7, 4, Bytes({0xF4, 0x26, 0xED, 0x8D})}},
                                      false);
    const struct {
        const char* name;
        std::string note;
        bool little;  // of the TIFF around the note
        Count count;
    } cases[] = {
        {"bytes of a K10D file (2008-03-02 12:01:23)", realBytes, false, 1648},
        {"AOC, MM", Aoc("MM", PentaxFields(5074), false), false, 5074},
        {"AOC, II", Aoc("II", PentaxFields(5074), true), true, 5074},
        {"AOC says MM, the IFD is little-endian", Aoc("MM", PentaxFields(24757), true), false, 24757},
        {"AOC, two spaces: the order is found", Aoc("  ", PentaxFields(77), true), false, 77},
        {"PENTAX, MM", std::string("PENTAX \0MM", 10) + Ifd(PentaxFields(115), false), false, 115},
        {"PENTAX, II", std::string("PENTAX \0II", 10) + Ifd(PentaxFields(115), true), true, 115},
        {"zero", Aoc("MM", PentaxFields(0), false), false, 0},
        {"all 32 bits", Aoc("MM", PentaxFields(0xFFFFFFFF), false), false, 0xFFFFFFFF},
        {"count entry of type LONG", Aoc("MM", wrongType, false), false, kNone},
        {"count of 5 bytes", Aoc("MM", countOutside, false), false, kNone},
        {"time of 2 bytes", Aoc("MM", shortTime, false), false, kNone},
        {"no date", Aoc("MM", noDate, false), false, kNone},
        {"AOC\\0\\0\\0: another family", Aoc(std::string("\0\0", 2), PentaxFields(5), false), false, kNone},
        {"no header", Ifd(PentaxFields(5), false), false, kNone},
        {"IFD cut short", Aoc("MM", PentaxFields(5), false).substr(0, 6 + 2 + 12 * 2), false, kNone},
    };
    for (const auto& c : cases) {
        const ShutterCounts counts = ReadNote(ReadPentaxNote, c.note, c.note.size(), c.little, "PENTAX Corporation", "PENTAX K10D");
        EXPECT_EQ(counts.count, c.count) << c.name;
        EXPECT_EQ(counts.mechanical, kNone) << c.name;
    }
}

// ---------------------------------------------------------------- Sony

unsigned char SonyEncipher(unsigned char b) { return b < 249 ? static_cast<unsigned char>(b * b * b % 249) : b; }

// A 256-byte 0x9050 block with `value` little-endian at `offset`, enciphered.
std::string SonyBlock(std::uint16_t offset, std::uint32_t value, unsigned char first = 0) {
    std::string plain(256, '\0');
    plain[0] = static_cast<char>(first);
    plain.replace(offset, 4, U32(value, true));
    std::string block;
    for (const char c : plain) block.push_back(static_cast<char>(SonyEncipher(static_cast<unsigned char>(c))));
    return block;
}

// "SONY DSC \0\0\0", an IFD holding 0x9050 (plus one entry before it), then
// the block, whose offset counts from the start (the TIFF, in a file).
std::string SonyNote(const std::string& block, bool little, const char* header = "SONY DSC \0\0\0",
                     std::uint16_t type = 7) {
    const std::string head(header, 12);
    const std::size_t ifdLength = 2 + 2 * 12 + 4;
    const std::uint32_t blockAt = static_cast<std::uint32_t>(head.size() + ifdLength);
    return head +
           Ifd({{0x0102, 4, 1, U32(0, little)}, {0x9050, type, static_cast<std::uint32_t>(block.size()), U32(blockAt, little)}},
               little) +
           block;
}

TEST(SonyNote, LayoutsByModel) {
    const struct {
        const char* model;
        std::uint16_t offset;
        Count count, mechanical;
    } cases[] = {
        {"ILCE-1", 0x3A, 361, kNone},
        {"ILCE-7M3", 0x3A, 48000, kNone},
        {"ILCA-99M2", 0x3A, 12, kNone},
        {"ILCA-68", 0x32, 3671, kNone},
        {"ILCE-7M2", 0x32, 20000, kNone},
        {"SLT-A99V", 0x32, 70000, kNone},
        {"NEX-7", 0x32, 9, kNone},
        {"ILCE-7CM2", 0x0A, kNone, 249044},
        {"ILCE-6700", 0x0A, kNone, 1500},
        // No documented layout, or one documented to wrap at 65536: nothing,
        // wherever the number is.
        {"ILCE-7R", 0x32, kNone, kNone},
        {"ILCE-9M3", 0x3A, kNone, kNone},
        {"ILCE-9M3", 0x0A, kNone, kNone},
        {"DSC-RX100M7", 0x3A, kNone, kNone},
        {"", 0x3A, kNone, kNone},
    };
    for (const bool little : {true, false}) {
        for (const auto& c : cases) {
            const std::uint32_t value = c.count ? *c.count : c.mechanical ? *c.mechanical : 4321;
            const std::string note = SonyNote(SonyBlock(c.offset, value), little);
            const ShutterCounts counts = ReadNote(ReadSonyNote, note, note.size() - 256, true, "SONY", c.model);
            EXPECT_EQ(counts.count, c.count) << c.model << " at " << c.offset << (little ? " II" : " MM");
            EXPECT_EQ(counts.mechanical, c.mechanical) << c.model << " at " << c.offset << (little ? " II" : " MM");
        }
    }
}

TEST(SonyNote, CipherFieldAndBoundaries) {
    // Bytes of photo 049's block at 0x0A as stored.
    std::string real = SonyBlock(0x0A, 0);
    real.replace(0x0A, 4, Bytes({0x8F, 0x09, 0x1B, 0x00}));
    std::string bigBytes = SonyBlock(0x3A, 0);
    bigBytes.replace(0x3A, 4, Bytes({0xF9, 0xFE, 0xFF, 0x00}));  // 249 and up stand for themselves
    const struct {
        const char* name;
        std::string note;
        std::string_view make, model;
        Count count, mechanical;
    } cases[] = {
        {"stored bytes 8f 09 1b 00", SonyNote(real, true), "SONY", "ILCE-7CM2", kNone, 249044},
        {"bytes from 249 are not enciphered", SonyNote(bigBytes, true), "SONY", "ILCE-1", 0xFFFEF9, kNone},
        {"top byte is not part of the count", SonyNote(SonyBlock(0x3A, 0xAB000102), true), "SONY", "ILCE-1", 0x102, kNone},
        {"largest count", SonyNote(SonyBlock(0x3A, 0xFFFFFF), true), "SONY", "ILCE-1", 0xFFFFFF, kNone},
        {"zero", SonyNote(SonyBlock(0x3A, 0), true), "SONY", "ILCE-1", 0, kNone},
        {"ILCE-1M2, block begins with 0", SonyNote(SonyBlock(0x0A, 77), true), "SONY", "ILCE-1M2", kNone, 77},
        {"ILCE-1M2, block begins otherwise", SonyNote(SonyBlock(0x0A, 77, 2), true), "SONY", "ILCE-1M2", kNone, kNone},
        {"SONY CAM header", SonyNote(SonyBlock(0x3A, 5), true, "SONY CAM \0\0\0"), "SONY", "ILCE-1", 5, kNone},
        {"block of type LONG", SonyNote(SonyBlock(0x3A, 5), true, "SONY DSC \0\0\0", 4), "SONY", "ILCE-1", kNone, kNone},
        {"block ends inside the field", SonyNote(SonyBlock(0x3A, 5).substr(0, 0x3D), true), "SONY", "ILCE-1", kNone, kNone},
        {"block ends right after the field", SonyNote(SonyBlock(0x3A, 5).substr(0, 0x3E), true), "SONY", "ILCE-1", 5, kNone},
        {"another maker's header", SonyNote(SonyBlock(0x3A, 5), true, "SONY PIC\0\0\0\0"), "Canon", "ILCE-1", kNone, kNone},
    };
    for (const auto& c : cases) {
        const ShutterCounts counts = ReadNote(ReadSonyNote, c.note, 12 + 30, true, c.make, c.model);  // header and IFD
        EXPECT_EQ(counts.count, c.count) << c.name;
        EXPECT_EQ(counts.mechanical, c.mechanical) << c.name;
    }
    // Without a header, in a Sony file, the IFD starts the note.
    const std::string headerless = SonyNote(SonyBlock(0x3A, 6), true).substr(12);
    std::string shifted = headerless;  // the block's offset counted the header: take it off
    shifted.replace(2 + 12 + 8, 4, U32(30, true));
    EXPECT_EQ(ReadNote(ReadSonyNote, shifted, 30, true, "SONY", "ILCE-1").count, 6u);
    EXPECT_EQ(ReadNote(ReadSonyNote, shifted, 30, true, "Canon", "ILCE-1").count, kNone);
    // A block whose offset points past the file.
    std::string outside = SonyNote(SonyBlock(0x3A, 5), true);
    outside.replace(12 + 2 + 12 + 8, 4, U32(0xFFFFFF00, true));
    EXPECT_EQ(ReadNote(ReadSonyNote, outside, 42, true, "SONY", "ILCE-1").count, kNone);
}

// ---------------------------------------------------------------- Canon

// A Canon note: the IFD at once, then the value of its one entry.
std::string CanonNote(std::uint16_t tag, std::uint16_t type, const std::string& value, bool little) {
    const unsigned size = type == 3 || type == 8 ? 2 : type == 4 ? 4 : 1;
    const std::uint32_t count = static_cast<std::uint32_t>(value.size() / size);
    const std::uint32_t valueAt = 2 + 2 * 12 + 4;
    return Ifd({{0x0001, 3, 1, U32(0, little)}, {tag, type, count, U32(valueAt, little)}}, little) + value;
}

// File information: 9 16-bit values, bytes 2-5 as given.
std::string FileInfo(const std::string& bytes2to5) { return std::string(2, '\x12') + bytes2to5 + std::string(12, '\0'); }

// Camera information of `size` bytes with `stored` (4 bytes) at 0x176.
std::string CameraInfo(const std::string& stored, std::size_t size = 0x600) {
    std::string info(size, '\0');
    if (size >= 0x17A) info.replace(0x176, 4, stored);
    return info;
}

// Stores the count as the 1D Mark II reads it: its halves swapped.
std::string MarkIIWord(std::uint32_t count, bool little) { return U32(count >> 16 | count << 16, little); }

TEST(CanonNote, LayoutsByModelOrdersAndBoundaries) {
    const struct {
        const char* name;
        std::string note;
        bool little;
        const char* model;
        Count count;
    } cases[] = {
        {"1D, bytes of photo 113", CanonNote(0x93, 3, FileInfo(Bytes({0, 0, 0x03, 0xB5})), false), false, "Canon EOS-1D", 949},
        {"1DS, big-endian", CanonNote(0x93, 3, FileInfo(U32(123456, false)), false), false, "Canon EOS-1DS", 123456},
        {"1D, little-endian: not documented", CanonNote(0x93, 3, FileInfo(U32(949, true)), true), true, "Canon EOS-1D", kNone},
        {"1D, signed 16-bit values", CanonNote(0x93, 8, FileInfo(U32(949, false)), false), false, "Canon EOS-1D", 949},
        {"1D, file information of LONGs", CanonNote(0x93, 4, FileInfo(U32(949, false)), false), false, "Canon EOS-1D", kNone},
        {"1D, file information of 2 values", CanonNote(0x93, 3, U32(949, false), false), false, "Canon EOS-1D", kNone},
        {"1D Mark II, little-endian", CanonNote(0x93, 3, FileInfo(MarkIIWord(70000, true)), true), true, "Canon EOS-1D Mark II", 70000},
        {"1Ds Mark II, big-endian", CanonNote(0x93, 3, FileInfo(MarkIIWord(70000, false)), false), false, "Canon EOS-1Ds Mark II", 70000},
        {"1D Mark II N", CanonNote(0x93, 3, FileInfo(MarkIIWord(0xFFFFFFFF, true)), true), true, "Canon EOS-1D Mark II N", 0xFFFFFFFF},
        {"1Ds Mark III, bytes of photo 080", CanonNote(0x0D, 7, CameraInfo(U32(4337, true)), true), true, "Canon EOS-1Ds Mark III", 4338},
        {"1Ds Mark III, big-endian", CanonNote(0x0D, 7, CameraInfo(U32(4337, false)), false), false, "Canon EOS-1Ds Mark III", 4338},
        {"1Ds Mark III, stored 0", CanonNote(0x0D, 7, CameraInfo(U32(0, true)), true), true, "Canon EOS-1Ds Mark III", 1},
        {"1Ds Mark III, largest", CanonNote(0x0D, 7, CameraInfo(U32(0xFFFFFFFE, true)), true), true, "Canon EOS-1Ds Mark III", 0xFFFFFFFF},
        {"1Ds Mark III, one past", CanonNote(0x0D, 7, CameraInfo(U32(0xFFFFFFFF, true)), true), true, "Canon EOS-1Ds Mark III", kNone},
        {"1Ds Mark III, info ends inside the field", CanonNote(0x0D, 7, CameraInfo(U32(9, true), 0x179), true), true, "Canon EOS-1Ds Mark III", kNone},
        {"1Ds Mark III, info of SHORTs", CanonNote(0x0D, 3, CameraInfo(U32(9, true)), true), true, "Canon EOS-1Ds Mark III", kNone},
        {"1D Mark III: documented unreliable", CanonNote(0x0D, 7, CameraInfo(U32(4337, true)), true), true, "Canon EOS-1D Mark III", kNone},
        {"5D: none documented", CanonNote(0x0D, 7, CameraInfo(U32(4337, true)), true), true, "Canon EOS 5D", kNone},
        {"1D with camera information only", CanonNote(0x0D, 7, CameraInfo(U32(4337, false)), false), false, "Canon EOS-1D", kNone},
    };
    for (const auto& c : cases) {
        const ShutterCounts counts = ReadNote(ReadCanonNote, c.note, c.note.size(), c.little, "Canon", c.model);
        EXPECT_EQ(counts.count, c.count) << c.name;
        EXPECT_EQ(counts.mechanical, kNone) << c.name;
    }
    const std::string note = CanonNote(0x93, 3, FileInfo(U32(949, false)), false);
    EXPECT_EQ(ReadNote(ReadCanonNote, note, note.size(), false, "SONY", "Canon EOS-1D").count, kNone) << "another Make";
    EXPECT_EQ(ReadNote(ReadCanonNote, note, 20, false, "Canon", "Canon EOS-1D").count, kNone) << "IFD cut short";
}

// ---------------------------------------------------------------- whole files

std::string Ascii(const std::string& text) { return text + '\0'; }

// A TIFF: IFD0 with Make, Model and the Exif IFD; the Exif IFD with the maker
// note; then the note. The note's own offsets must count from the TIFF, so
// it is built by `note(at)` for the offset it lands at.
std::string ExifFile(bool little, const std::string& make, const std::string& model,
                     const std::function<std::string(std::uint32_t)>& note) {
    const std::string header = (little ? "II" : "MM") + U16(42, little) + U32(8, little);
    const std::uint32_t ifd0Length = 2 + 3 * 12 + 4;
    const std::uint32_t makeAt = 8 + ifd0Length;
    const std::uint32_t modelAt = makeAt + static_cast<std::uint32_t>(Ascii(make).size());
    const std::uint32_t exifAt = modelAt + static_cast<std::uint32_t>(Ascii(model).size());
    const std::uint32_t noteAt = exifAt + 2 + 12 + 4;
    const std::string body = note(noteAt);
    return header +
           Ifd({{0x010F, 2, static_cast<std::uint32_t>(Ascii(make).size()), U32(makeAt, little)},
                {0x0110, 2, static_cast<std::uint32_t>(Ascii(model).size()), U32(modelAt, little)},
                {0x8769, 4, 1, U32(exifAt, little)}},
               little) +
           Ascii(make) + Ascii(model) + Ifd({{0x927C, 7, static_cast<std::uint32_t>(body.size()), U32(noteAt, little)}}, little) +
           body;
}

ShutterCounts ReadFile(const std::string& file) {
    return ReadStructure(reinterpret_cast<const unsigned char*>(file.data()), file.size()).counts;
}

// The Sony note with its block's offset moved by `at`.
std::string SonyNoteAt(std::uint32_t at, std::uint16_t offset, std::uint32_t value, bool little) {
    std::string note = SonyNote(SonyBlock(offset, value), little);
    note.replace(12 + 2 + 12 + 8, 4, U32(12 + 30 + at, little));
    return note;
}

std::string CanonNoteAt(std::uint32_t at, bool little) {
    std::string note = CanonNote(0x0D, 7, CameraInfo(U32(4337, little)), little);
    note.replace(2 + 12 + 8, 4, U32(30 + at, little));
    return note;
}

TEST(MakerNotesInFiles, EachMakerByMakeModelAndHeader) {
    for (const bool little : {true, false}) {
        const auto sony = [&](std::uint32_t at) { return SonyNoteAt(at, 0x3A, 361, little); };
        const auto sonyMechanical = [&](std::uint32_t at) { return SonyNoteAt(at, 0x0A, 88, little); };
        const auto canon = [&](std::uint32_t at) { return CanonNoteAt(at, little); };
        const auto pentax = [&](std::uint32_t) { return Aoc(little ? "II" : "MM", PentaxFields(5161), little); };
        EXPECT_EQ(ReadFile(ExifFile(little, "SONY", "ILCE-1", sony)), (ShutterCounts{361, kNone}));
        EXPECT_EQ(ReadFile(ExifFile(little, "SONY", "ILCE-7CM2", sonyMechanical)), (ShutterCounts{kNone, 88}));
        EXPECT_EQ(ReadFile(ExifFile(little, "SONY", "ILCE-9M3", sony)), ShutterCounts());
        EXPECT_EQ(ReadFile(ExifFile(little, "Canon", "Canon EOS-1Ds Mark III", canon)), (ShutterCounts{4338, kNone}));
        EXPECT_EQ(ReadFile(ExifFile(little, "Canon", "Canon EOS-1D Mark III", canon)), ShutterCounts());
        EXPECT_EQ(ReadFile(ExifFile(little, "PENTAX Corporation ", "PENTAX K10D        ", pentax)),
                  (ShutterCounts{5161, kNone}));
        // The count of the whole file is the all-release one.
        const std::string file = ExifFile(little, "SONY", "ILCE-7CM2", sonyMechanical);
        EXPECT_EQ(ReadStructure(reinterpret_cast<const unsigned char*>(file.data()), file.size()).counts.count, kNone);
    }
}

// DNG: the note of the raw file it was made from in IFD0's private data,
// "Adobe\0MakN", length, byte order, the note's offset in that file; or a
// camera's own note there.
TEST(MakerNotesInFiles, DngPrivateData) {
    const std::uint32_t originalAt = 5000;
    const std::string sonyNote = SonyNoteAt(originalAt, 0x3A, 999, true);
    const std::string makN = std::string("Adobe\0MakN", 10) + U32(static_cast<std::uint32_t>(6 + sonyNote.size()), false) + "II" +
                             U32(originalAt, false) + sonyNote;
    const std::string pentax = std::string("PENTAX \0MM", 10) + Ifd(PentaxFields(115), false);
    for (const auto& [make, model, data, count] :
         {std::make_tuple("SONY", "ILCE-1", makN, Count(999)), std::make_tuple("PENTAX", "PENTAX K-30", pentax, Count(115)),
          std::make_tuple("SONY", "ILCE-1", makN.substr(0, makN.size() - 200), kNone)}) {
        const std::string makeText = Ascii(make), modelText = Ascii(model);
        const std::uint32_t makeAt = 8 + 2 + 3 * 12 + 4;
        const std::uint32_t modelAt = makeAt + static_cast<std::uint32_t>(makeText.size());
        const std::uint32_t dataAt = modelAt + static_cast<std::uint32_t>(modelText.size());
        const std::string file = "MM" + U16(42, false) + U32(8, false) +
                                 Ifd({{0x010F, 2, static_cast<std::uint32_t>(makeText.size()), U32(makeAt, false)},
                                      {0x0110, 2, static_cast<std::uint32_t>(modelText.size()), U32(modelAt, false)},
                                      {0xC634, 1, static_cast<std::uint32_t>(data.size()), U32(dataAt, false)}},
                                     false) +
                                 makeText + modelText + data;
        EXPECT_EQ(ReadFile(file).count, count) << make << " " << data.size();
    }
}

// Reads `file` as the command line and the page do: its first block, then
// what each pass says it needs, each pass over a buffer of exactly the bytes
// brought in, so that a read past them finds no bytes of the file (and is
// caught under AddressSanitizer).
StructuredReading ReadInPasses(const std::string& file) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    std::uint64_t loaded = NextStructurePrefix(0, file.size());
    for (int pass = 0; pass < 16; ++pass) {
        const std::vector<unsigned char> prefix(bytes, bytes + loaded);
        const StructurePass result = ReadStructurePass(prefix.data(), prefix.size(), file.size());
        if (result.needEnd == 0) return result.reading;
        EXPECT_GT(result.needEnd, loaded);
        loaded = NextStructurePrefix(result.needEnd, file.size());
    }
    ADD_FAILURE() << "the reading kept asking for more";
    return StructuredReading();
}

// A note in the file's first block whose serial number text lies further on,
// as Pentax notes place it: in the Exif IFD's note (offsets counting from the
// TIFF) and in a DNG's private data (offsets counting from the note), at
// several distances and with the file ending there or much later. The
// reading by passes asks for the text's bytes and finds the serial the whole
// file gives.
TEST(MakerNotesInFiles, SerialBeyondTheFirstBlock) {
    for (const std::uint32_t distance : {20u << 10, 300u << 10, 3u << 20}) {
        for (const std::size_t padding : {std::size_t{0}, std::size_t{5} << 20}) {
            const std::string serial = "SN" + std::to_string(distance);
            const auto withSerial = [&](std::uint32_t serialAt) {
                std::vector<Field> fields = PentaxFields(5161);
                fields.push_back({0x0229, 2, static_cast<std::uint32_t>(serial.size() + 1), U32(serialAt, true)});
                return fields;
            };
            const auto exifNote = [&](std::uint32_t at) {
                const std::string note = Aoc("II", withSerial(at + distance), true);
                return note + std::string(distance - note.size(), '\0') + Ascii(serial);
            };
            std::string dngNote = std::string("PENTAX \0II", 10) + Ifd(withSerial(distance), true);
            dngNote += std::string(distance - dngNote.size(), '\0') + Ascii(serial);
            const std::string makeText = Ascii("PENTAX"), modelText = Ascii("PENTAX K-30");
            const std::uint32_t makeAt = 8 + 2 + 3 * 12 + 4, modelAt = makeAt + 7, dataAt = modelAt + 12;
            const std::string dng = "II" + U16(42, true) + U32(8, true) +
                                    Ifd({{0x010F, 2, 7, U32(makeAt, true)},
                                         {0x0110, 2, 12, U32(modelAt, true)},
                                         {0xC634, 1, static_cast<std::uint32_t>(dngNote.size()), U32(dataAt, true)}},
                                        true) +
                                    makeText + modelText + dngNote;
            for (std::string file : {ExifFile(true, "PENTAX Corporation", "PENTAX K10D", exifNote), dng}) {
                file += std::string(padding, '\0');
                const StructuredReading whole =
                    ReadStructure(reinterpret_cast<const unsigned char*>(file.data()), file.size());
                EXPECT_EQ(whole.counts.count, 5161u);
                EXPECT_EQ(std::string(whole.camera.serial), serial);
                EXPECT_TRUE(ReadInPasses(file) == whole) << distance << " " << padding << " " << whole.camera.model;
            }
        }
    }
}

}  // namespace
