// The structured reading: crafted TIFFs in both byte orders, damaged ones,
// every container it knows, and every sample file.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "examine/structure/structure.h"
#include "examine/structure/structure_reader.h"
#include "examine/tiff/tiff.h"
#include "tests/support/png_bytes.h"
#include "tests/support/test_files.h"
#include "tests/support/tiff_bytes.h"

namespace {

std::optional<std::uint32_t> Read(const std::string& file) {
    return ReadStructure(reinterpret_cast<const unsigned char*>(file.data()), file.size()).counts.count;
}

using tiff_bytes::Box;
using tiff_bytes::FullBox;
using tiff_bytes::Heif;
using tiff_bytes::Segment;
using tiff_bytes::TiffHeader;
using tiff_bytes::U16;
using tiff_bytes::U32;

struct Field {
    std::uint16_t tag, type;
    std::uint32_t count, value;
};

// An IFD at `offset` with `fields`, no next IFD.
std::string Ifd(const std::vector<Field>& fields, bool little) {
    std::string ifd = U16(static_cast<std::uint32_t>(fields.size()), little);
    for (const Field& f : fields) ifd += U16(f.tag, little) + U16(f.type, little) + U32(f.count, little) + U32(f.value, little);
    return ifd + U32(0, little);
}

// "Maker\0", four version bytes, then a TIFF whose IFD0 holds `fields`.
std::string MakerNote(const std::vector<Field>& fields, bool little) {
    return std::string("Maker\0\x02\x10\0\0", 10) + TiffHeader(little) + Ifd(fields, little);
}

std::string CountNote(std::uint32_t count, bool little) { return MakerNote({{0x00A7, 4, 1, count}}, little); }

// Header at 0, IFD0 at 8 pointing to the Exif IFD at 26, whose maker note
// entry points to `note` at 44. Offsets of interest for the damage table:
// 4 IFD0 offset, 8 IFD0 entry count, 18 Exif IFD offset, 26 Exif IFD entry
// count, 32 maker note length, 36 maker note offset, 44 maker note,
// 58 its IFD0 offset, 62 its entry count, 66 type, 68 count, 72 value.
std::string ExifTiff(const std::string& note, bool little) {
    return TiffHeader(little) + Ifd({{0x8769, 4, 1, 26}}, little) +
           Ifd({{0x927C, 7, static_cast<std::uint32_t>(note.size()), 44}}, little) + note;
}

// The Exif IFD as the TIFF's first directory, as CR3's CMT2 block has it.
std::string ExifIfdTiff(const std::string& note, bool little) {
    return TiffHeader(little) + Ifd({{0x927C, 7, static_cast<std::uint32_t>(note.size()), 26}}, little) + note;
}

std::string Chunk(const char* type, const std::string& body) {
    return type + U32(static_cast<std::uint32_t>(body.size()), true) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

std::string Webp(const std::string& chunks) {
    return "RIFF" + U32(static_cast<std::uint32_t>(chunks.size() + 4), true) + "WEBP" + chunks;
}

const std::string kCr3MetadataUuid("\x85\xC0\xB6\x87\x82\x0F\x11\xE0\x81\x11\xF4\xCE\x46\x2B\x6A\x48", 16);

TEST(ReadStructure, TiffFieldsAndByteOrders) {
    const struct {
        const char* name;
        std::string tiff;
        std::optional<std::uint32_t> count;
    } cases[] = {
        {"big-endian", ExifTiff(CountNote(1234, false), false), 1234},
        {"little-endian", ExifTiff(CountNote(1234, true), true), 1234},
        {"65536 and more, big-endian", ExifTiff(CountNote(241575, false), false), 241575},
        {"65536 and more, little-endian", ExifTiff(CountNote(0x12345678, true), true), 0x12345678},
        {"all 32 bits but the lowest", ExifTiff(CountNote(0xFFFFFFFE, true), true), 0xFFFFFFFE},
        // Recorded zero and all ones are no count (recorded-zero, recorded-unset).
        {"all 32 bits", ExifTiff(CountNote(0xFFFFFFFF, true), true), std::nullopt},
        {"zero", ExifTiff(CountNote(0, false), false), std::nullopt},
        {"one", ExifTiff(CountNote(1, false), false), 1},
        {"note's order differs from the file's", ExifTiff(CountNote(70000, false), true), 70000},
        {"after other entries",
         ExifTiff(MakerNote({{0x0001, 7, 4, 0x30323130}, {0x0002, 3, 2, 0}, {0x00A7, 4, 1, 99999}}, true), true),
         99999},
        {"first of two entries wins", ExifTiff(MakerNote({{0x00A7, 4, 1, 5}, {0x00A7, 4, 1, 6}}, false), false), 5},
        {"type SHORT", ExifTiff(MakerNote({{0x00A7, 3, 1, 1234}}, false), false), std::nullopt},
        {"count 2", ExifTiff(MakerNote({{0x00A7, 4, 2, 1234}}, false), false), std::nullopt},
        {"another tag", ExifTiff(MakerNote({{0x00A8, 4, 1, 1234}}, false), false), std::nullopt},
        {"maker name not letters", ExifTiff("Mak3r" + CountNote(1, false).substr(5), false), std::nullopt},
        {"no NUL after the name", ExifTiff("MakerX" + CountNote(1, false).substr(6), false), std::nullopt},
        {"no TIFF inside the note",
         ExifTiff(std::string("Maker\0\x01\0\x0b\0", 10) + Ifd({{0x00A7, 4, 1, 1}}, false), false), std::nullopt},
        {"Exif IFD first (not in IFD0)", ExifIfdTiff(CountNote(1, false), false), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.tiff), c.count) << c.name;
        // The same as the body of a JPEG's Exif segment.
        EXPECT_EQ(Read("\xFF\xD8" + Segment(0xE1, std::string("Exif\0\0", 6) + c.tiff)), c.count) << c.name;
    }
}

TEST(ReadStructure, TiffDamageGivesNoCount) {
    const std::string good = ExifTiff(CountNote(4321, false), false);
    ASSERT_EQ(Read(good), 4321u);
    const struct {
        const char* name;
        std::size_t offset;
        std::string bytes;
    } cases[] = {
        {"IFD0 past the end", 4, "\xFF\xFF\xFF\xF0"},
        {"IFD0 entries past the end", 8, "\xFF\xFF"},
        {"Exif IFD past the end", 18, "\x7F\xFF\xFF\xFF"},
        {"Exif IFD is IFD0 (a loop)", 18, std::string("\0\0\0\x08", 4)},
        {"Exif IFD entries past the end", 26, "\x10\x00"},
        {"maker note longer than the file", 32, std::string("\0\0\x10\0", 4)},
        {"maker note length wraps the offset", 32, "\xFF\xFF\xFF\xF0"},
        {"maker note past the end", 36, "\xFF\xFF\xFF\xFF"},
        {"note's IFD0 past the note", 58, std::string("\0\0\0\x40", 4)},
        {"note's IFD0 is its header", 58, std::string("\0\0\0\0", 4)},
        {"note's entries past the note", 62, std::string("\0\x02", 2)},
        {"absurd entry count", 62, "\xFF\xFF"},
        {"count entry of type LONG8", 66, std::string("\0\x10", 2)},
    };
    for (const auto& c : cases) {
        std::string damaged = good;
        damaged.replace(c.offset, c.bytes.size(), c.bytes);
        EXPECT_EQ(Read(damaged), std::nullopt) << c.name;
    }
    // Cut anywhere, the count is gone: it is the last thing in the file.
    for (std::size_t length = 0; length < good.size(); ++length)
        EXPECT_EQ(Read(good.substr(0, length)), std::nullopt) << length;
}

TEST(ReadStructure, Containers) {
    const std::string tiff = ExifTiff(CountNote(70000, true), true);
    const std::string exif = std::string("Exif\0\0", 6) + tiff;
    const std::string jfif = Segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
    const std::string xmp = Segment(0xE1, "http://ns.adobe.com/xap/1.0/");
    const std::string scan = Segment(0xDA, std::string(10, '\0')) + "\x12\x34\xFF\xD9";
    const std::string jp2Signature = Box("jP  ", "\r\n\x87\n") + Box("ftyp", "jp2 " + std::string(4, '\0') + "jp2 ");
    const struct {
        const char* name;
        std::string file;
        std::optional<std::uint32_t> count;
    } cases[] = {
        {"JPEG", "\xFF\xD8" + jfif + Segment(0xE1, exif) + scan, 70000},
        {"JPEG, XMP first, fill bytes", "\xFF\xD8\xFF" + xmp + Segment(0xE1, exif) + scan, 70000},
        {"JPEG, second Exif segment", "\xFF\xD8" + Segment(0xE1, std::string("Exif\0\0", 6) + "junk") + Segment(0xE1, exif), 70000},
        {"JPEG, Exif after the scan", "\xFF\xD8" + jfif + scan + Segment(0xE1, exif), std::nullopt},
        {"JPEG, Exif without its identifier", "\xFF\xD8" + Segment(0xE1, tiff), std::nullopt},
        {"JPEG, segment past the end", "\xFF\xD8" + Segment(0xE1, exif).substr(0, 40), std::nullopt},
        {"JPEG, lost segment chain", "\xFF\xD8" + jfif + "x" + Segment(0xE1, exif), std::nullopt},
        {"JPEG, segment length below 2", "\xFF\xD8\xFF\xE0" + std::string("\0\x01", 2) + Segment(0xE1, exif), std::nullopt},
        {".exv", "\xFF\x01" "Exiv2" + Segment(0xE1, exif), 70000},
        {"WebP", Webp(Chunk("VP8X", std::string(10, '\0')) + Chunk("VP8 ", "odd") + Chunk("EXIF", tiff)), 70000},
        {"WebP, Exif identifier", Webp(Chunk("EXIF", exif)), 70000},
        {"WebP, chunk past the end", Webp(Chunk("EXIF", tiff)).substr(0, 60), std::nullopt},
        {"HEIF, item in mdat", Heif(U32(6, false) + exif, false), 70000},
        {"HEIF, item in idat", Heif(U32(0, false) + tiff, true), 70000},
        {"HEIF, TIFF offset past the item", Heif(U32(0xFFFFFFF0, false) + tiff, false), std::nullopt},
        {"CR3", Box("ftyp", "crx " + std::string(4, '\0')) +
                    Box("moov", Box("uuid", kCr3MetadataUuid + Box("CMT1", TiffHeader(true) + Ifd({}, true)) +
                                                Box("CMT2", ExifIfdTiff(CountNote(70000, true), true)))),
         70000},
        {"JPEG 2000, uuid box", jp2Signature + Box("uuid", "JpgTiffExif->JP2" + tiff) + Box("jp2c", "\xFF\x4F"), 70000},
        {"JPEG 2000, Exif box", jp2Signature + Box("Exif", U32(0, false) + tiff), 70000},
        {"box larger than the file", jp2Signature + Box("uuid", "JpgTiffExif->JP2" + tiff).substr(0, 100), std::nullopt},
        {"unknown container", "GIF89a" + exif, std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Read(c.file), c.count) << c.name;
}

// The reading looks only where the structure leads: behind the first page
// of a large file, pages that cannot be read at all change nothing.
TEST(ReadStructure, ReadsOnlyTheStructure) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t length = 256 * page;
    void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(mapping);
    const std::string exif = std::string("Exif\0\0", 6) + ExifTiff(CountNote(70000, true), true);
    const struct {
        const char* name;
        std::string head;
        std::optional<std::uint32_t> count;
    } cases[] = {
        {"raw file", ExifTiff(CountNote(70000, false), false), 70000},
        {"raw file without a count", ExifTiff(MakerNote({{0x0001, 7, 4, 0}}, false), false), std::nullopt},
        {"JPEG", "\xFF\xD8" + Segment(0xE1, exif) + Segment(0xDA, std::string(10, '\0')), 70000},
        {"JPEG without Exif", "\xFF\xD8" + Segment(0xDA, std::string(10, '\0')), std::nullopt},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(mprotect(bytes, length, PROT_READ | PROT_WRITE), 0);
        std::memset(bytes, 0, page);
        std::memcpy(bytes, c.head.data(), c.head.size());
        ASSERT_EQ(mprotect(bytes + page, length - page, PROT_NONE), 0);
        EXPECT_EQ(ReadStructure(bytes, length).counts.count, c.count) << c.name;
    }
    munmap(mapping, length);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Crafted files that would have the reading look at the same large
// directories again and again: the work counted stays within one reading
// of each directory, and within the bound on entries for any file.
TEST(ReadStructurePass, WorkIsBoundedOnCraftedFiles) {
    // A TIFF whose IFD0 holds `entries` entries, none of them any reader's.
    const auto largeTiff = [](std::uint32_t entries) {
        return TiffHeader(false) + Ifd(std::vector<Field>(entries, Field{0x0001, 3, 1, 0}), false);
    };
    const std::string exif = std::string("Exif\0\0", 6);
    std::string jpeg = "\xFF\xD8", pngChunks;
    for (int i = 0; i < 100; ++i) jpeg += Segment(0xE1, exif + largeTiff(5000));
    static_assert(kMaxEntriesVisited < 100 * 4 * 5000, "the JPEG and the PNG below reach the bound");
    // The hex text of a raw profile is decoded into a buffer of the
    // reading's own, whose directories count against the file's bound.
    for (int i = 0; i < 100; ++i) pngChunks += png_bytes::Text(png_bytes::kExifKeyword, png_bytes::RawProfileText(largeTiff(5000)));
    const struct {
        const char* name;
        std::string file;
        std::uint64_t maxEntries;
    } cases[] = {
        // The format allows one meta box: later ones are not read. The one
        // directory is looked up a few times (the count's path, the camera's
        // facts), never once per box.
        {"HEIF, 2,000 meta boxes placing their Exif item on one directory", Heif(U32(0, false) + largeTiff(2000), false, 2000),
         8 * 2000},
        // 100 directories of 5,000 entries, each looked at four times, would pass the bound.
        {"JPEG, 100 Exif segments of 5,000 entries", jpeg, kMaxEntriesVisited},
        {"PNG, 100 raw profiles of 5,000 entries", png_bytes::Png(pngChunks), kMaxEntriesVisited},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.file.data());
        const StructurePass pass = ReadStructurePass(bytes, c.file.size(), c.file.size());
        EXPECT_EQ(pass.needEnd, 0u) << c.name;
        EXPECT_GT(pass.entriesVisited, 0u) << c.name;
        EXPECT_LE(pass.entriesVisited, c.maxEntries) << c.name;
    }
}

// A reading given only the file's first bytes either answers as the whole
// file does or says which bytes it needs; brought in block by block, as the
// examination does (few reads of 16 KiB from a device, few bytes in pages
// from memory), it reads little of a photo. Each pass sees a buffer of
// exactly the bytes in hand, so a read past them is caught (by ASan).
TEST(ReadStructurePass, FirstBytesAnswerAsTheWholeFile) {
    const std::vector<SampleRow> rows = ReadSampleManifest();
    ASSERT_FALSE(rows.empty());
    for (const StructureReads reads : {kFewStructureReads, kFewStructureBytes}) {
        std::uint64_t bytesInFiles = 0, bytesRead = 0;
        for (const SampleRow& row : rows) {
            const std::string file = ReadFile(SamplePath(row.file));
            const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
            std::uint64_t loaded = NextStructurePrefix(0, file.size(), reads);
            StructurePass pass;
            for (int passes = 1;; ++passes) {
                ASSERT_LE(passes, StructureReader::kMaxPasses) << row.file << " " << reads.first;
                const std::vector<unsigned char> prefix(bytes, bytes + loaded);
                pass = ReadStructurePass(prefix.data(), prefix.size(), file.size());
                if (pass.needEnd == 0) break;
                ASSERT_GT(pass.needEnd, loaded) << row.file;
                ASSERT_LE(pass.needEnd, file.size()) << row.file;
                loaded = NextStructurePrefix(pass.needEnd, file.size(), reads);
            }
            EXPECT_TRUE(pass.reading == ReadStructure(bytes, file.size())) << row.file << " " << reads.first;
            bytesInFiles += file.size();
            bytesRead += loaded;
        }
        EXPECT_LT(bytesRead * 4, bytesInFiles) << reads.first;
    }
}

// A raw-like file whose maker note, recording `count`, lies at `noteAt`.
std::string RawWithNoteAt(std::uint32_t noteAt, std::uint32_t count) {
    const std::string note = std::string("Maker\0\x02\x10\0\0", 10) + TiffHeader(true) +
                             tiff_bytes::Ifd({{0x00A7, 4, 1, U32(count, true)}}, true);
    std::string file = TiffHeader(true) + tiff_bytes::Ifd({{0x8769, 4, 1, U32(26, true)}}, true) +
                       tiff_bytes::Ifd({{0x927C, 7, static_cast<std::uint32_t>(note.size()), U32(noteAt, true)}}, true);
    file.resize(noteAt, '\x55');
    return file + note;
}

// The reading loop over all of `file`'s bytes, brought in as `reads` says,
// without a view: as the command line reads a file, and a camera a photo.
std::optional<StructuredReading> ReadThroughLoop(const std::string& file, StructureReads reads) {
    StructureReader reader(file.size(), false, reads);
    while (reader.Next() == StructureReader::Ask::kBytes) {
        unsigned char* space = reader.Space();
        if (space != nullptr)
            std::memcpy(space, file.data() + reader.offset(), static_cast<std::size_t>(reader.length()));
        reader.Gave(space != nullptr);
    }
    return reader.result();
}

// The reading loop keeps the room of one reading for the next on its thread:
// what another file left there, past the bytes in hand, is never read.
TEST(StructureReader, RoomLeftByAnotherFileIsNeverRead) {
    const std::string first = RawWithNoteAt(10000, 1111), second = RawWithNoteAt(10000, 2222);
    ASSERT_EQ(Read(second), 2222u);
    for (const StructureReads reads : {kFewStructureBytes, kFewStructureReads}) {
        const std::optional<StructuredReading> one = ReadThroughLoop(first, reads);
        ASSERT_TRUE(one) << reads.first;
        EXPECT_EQ(one->counts.count, 1111u) << reads.first;
        // The second file's first bytes come into room that holds the first
        // file's note where the second's lies.
        const std::optional<StructuredReading> two = ReadThroughLoop(second, reads);
        ASSERT_TRUE(two) << reads.first;
        EXPECT_TRUE(*two == ReadStructure(reinterpret_cast<const unsigned char*>(second.data()), second.size()))
            << reads.first;
    }
}

// Where the count is recorded (under tag 0x00A7 in either byte order, or
// under another maker's tag) the reading finds the reference count, unless
// that value is not a count (test_files.h); where none is recorded, and in
// the damaged file with loose copies of an entry, it finds none. The image
// count one maker keeps instead, and the mechanical counts, are those the
// current samples' README names for these files (ExtraOf).
TEST(ReadStructure, EverySample) {
    const std::vector<SampleRow> rows = ReadSampleManifest();
    ASSERT_FALSE(rows.empty());
    for (const SampleRow& row : rows) {
        const std::string file = ReadFile(SamplePath(row.file));
        ASSERT_FALSE(file.empty()) << row.file;
        const ShutterCounts counts =
            ReadStructure(reinterpret_cast<const unsigned char*>(file.data()), file.size()).counts;
        const SampleExtra extra = ExtraOf(row);
        EXPECT_EQ(Read(file), counts.count) << row.file;
        if (SampleRecordsCount(row) && !ReferenceIsNotACount(row))
            EXPECT_EQ(counts.count, std::optional<std::uint32_t>(std::stoul(row.referenceCount))) << row.file;
        else
            EXPECT_EQ(counts.count, extra.imageCount) << row.file << " (" << row.kind << ")";
        EXPECT_EQ(counts.countResets, extra.imageCount.has_value()) << row.file;
        EXPECT_EQ(counts.mechanical, extra.mechanical) << row.file;
        EXPECT_NE(counts.why, NoCountReason::kCipherKeysDoubtful) << row.file;
    }
}

// ---- The camera's facts

struct Text {
    std::uint16_t tag;
    std::string value;  // without its NUL
};

// ASCII entries for `texts`, their values (NUL added) in `data` at `dataAt`,
// or inside the entry when they fit in four bytes.
std::vector<Field> TextFields(const std::vector<Text>& texts, bool little, std::uint32_t dataAt, std::string* data) {
    std::vector<Field> fields;
    for (const Text& text : texts) {
        const std::string bytes = text.value + '\0';
        const auto count = static_cast<std::uint32_t>(bytes.size());
        if (bytes.size() <= 4) {
            std::string inline4 = bytes + std::string(4 - bytes.size(), '\0');
            std::uint32_t value = 0;
            for (int i = 0; i < 4; ++i) {
                const auto byte = static_cast<unsigned char>(inline4[little ? 3 - i : i]);
                value = value << 8 | byte;
            }
            fields.push_back({text.tag, 2, count, value});
        } else {
            fields.push_back({text.tag, 2, count, dataAt + static_cast<std::uint32_t>(data->size())});
            *data += bytes;
        }
    }
    return fields;
}

// IFD0 with `ifd0` texts and the Exif IFD pointer; the Exif IFD with `exif`
// texts and `note` as its maker note; then the texts' values and the note.
std::string FactsTiff(const std::vector<Text>& ifd0, const std::vector<Text>& exif, const std::string& note, bool little) {
    const auto ifdSize = [](std::size_t entries) { return static_cast<std::uint32_t>(2 + 12 * entries + 4); };
    const std::uint32_t exifAt = 8 + ifdSize(ifd0.size() + 1);
    const std::uint32_t dataAt = exifAt + ifdSize(exif.size() + 1);
    std::string data;
    std::vector<Field> first = TextFields(ifd0, little, dataAt, &data);
    first.push_back({0x8769, 4, 1, exifAt});
    std::vector<Field> second = TextFields(exif, little, dataAt, &data);
    second.push_back({0x927C, 7, static_cast<std::uint32_t>(note.size()), dataAt + static_cast<std::uint32_t>(data.size())});
    return TiffHeader(little) + Ifd(first, little) + Ifd(second, little) + data + note;
}

StructuredReading ReadAll(const std::string& file) {
    return ReadStructure(reinterpret_cast<const unsigned char*>(file.data()), file.size());
}

TEST(ReadStructure, CameraFacts) {
    const std::vector<Text> camera = {{0x010F, "  MAKER CORPORATION  "}, {0x0110, "MAKER D850 "}};
    const std::string noteWithSerial = MakerNote({{0x00A7, 4, 1, 7}, {0x001D, 2, 4, 0x31323300}}, false);  // "123"
    const struct {
        const char* name;
        std::vector<Text> exif;
        std::string note;
        const char* serial;
        const char* taken;
    } cases[] = {
        {"date with its offset", {{0x9003, "2021:03:04 10:11:12"}, {0x9011, "+01:00"}, {0xA431, "6021615"}},
         CountNote(7, false), "6021615", "2021-03-04T10:11:12+01:00"},
        {"date without an offset", {{0x9003, "2021:03:04 10:11:12"}}, CountNote(7, false), "", "2021-03-04T10:11:12"},
        {"offset that is not one", {{0x9003, "2021:03:04 10:11:12"}, {0x9011, "+1:00"}}, CountNote(7, false), "",
         "2021-03-04T10:11:12"},
        {"zero date", {{0x9003, "0000:00:00 00:00:00"}, {0x9011, "+01:00"}}, CountNote(7, false), "", ""},
        {"blank date", {{0x9003, "    :  :     :  :  "}}, CountNote(7, false), "", ""},
        {"month 13", {{0x9003, "2021:13:04 10:11:12"}}, CountNote(7, false), "", ""},
        {"31 April", {{0x9003, "2021:04:31 10:11:12"}}, CountNote(7, false), "", ""},
        {"29 February of a common year", {{0x9003, "2021:02:29 10:11:12"}}, CountNote(7, false), "", ""},
        {"29 February of a leap year", {{0x9003, "2024:02:29 10:11:12"}}, CountNote(7, false), "", "2024-02-29T10:11:12"},
        {"29 February 1900", {{0x9003, "1900:02:29 10:11:12"}}, CountNote(7, false), "", ""},
        {"29 February 2000", {{0x9003, "2000:02:29 10:11:12"}}, CountNote(7, false), "", "2000-02-29T10:11:12"},
        {"31 December", {{0x9003, "2021:12:31 23:59:59"}}, CountNote(7, false), "", "2021-12-31T23:59:59"},
        {"hour 24", {{0x9003, "2021:03:04 24:00:00"}}, CountNote(7, false), "", ""},
        {"minute 60", {{0x9003, "2021:03:04 10:60:12"}}, CountNote(7, false), "", ""},
        {"second 60", {{0x9003, "2021:03:04 10:11:60"}}, CountNote(7, false), "", ""},
        {"date cut short", {{0x9003, "2021:03:04 10:11"}}, CountNote(7, false), "", ""},
        {"serial from the maker note", {}, noteWithSerial, "123", ""},
        {"body serial before the note's", {{0xA431, "  987654 "}}, noteWithSerial, "987654", ""},
        {"serial of other bytes", {{0xA431, "\x81\x82`\x83"}}, CountNote(7, false), "", ""},
        {"blank serial", {{0xA431, "      "}}, noteWithSerial, "123", ""},
    };
    for (const bool little : {false, true}) {
        for (const auto& c : cases) {
            const StructuredReading reading = ReadAll(FactsTiff(camera, c.exif, c.note, little));
            EXPECT_TRUE(reading.knownContainer) << c.name;
            EXPECT_EQ(reading.counts.count, 7u) << c.name;
            EXPECT_STREQ(reading.camera.make, "MAKER CORPORATION") << c.name;
            EXPECT_STREQ(reading.camera.model, "MAKER D850") << c.name;
            EXPECT_STREQ(reading.camera.serial, c.serial) << c.name << " little " << little;
            EXPECT_STREQ(reading.camera.taken, c.taken) << c.name << " little " << little;
        }
    }
    // A make longer than the fact holds is cut, not spilled.
    const StructuredReading longMake = ReadAll(FactsTiff({{0x010F, std::string(100, 'M')}}, {}, CountNote(7, true), true));
    EXPECT_EQ(std::string(longMake.camera.make), std::string(sizeof longMake.camera.make - 1, 'M'));
}

// Which files the default reading trusts to their structure: a known
// container, however damaged, is never handed to the byte rule.
TEST(ReadStructure, KnowsItsContainers) {
    const std::string tiff = ExifTiff(CountNote(5, false), false);
    const struct {
        const char* name;
        std::string file;
        bool known;
    } cases[] = {
        {"TIFF", tiff, true},
        {"raw TIFF magic (ORF)", "IIRO" + tiff.substr(4), true},
        {"TIFF whose IFD0 is past the end", tiff.substr(0, 8), true},
        {"JPEG cut after its start", "\xFF\xD8", true},
        {"JPEG with a lost segment chain", "\xFF\xD8xxxx" + CountEntry(3), true},
        {"WebP", Webp(""), true},
        {"ISOBMFF", Box("ftyp", "heic"), true},
        {"PNG", png_bytes::Png(""), true},
        {"PNG's signature alone", png_bytes::kSignature, true},
        {"PGF", png_bytes::Pgf(""), true},
        {"PGF's magic alone", "PGF\x36", true},
        {"PGF's letters without a version", "PGF" + tiff, false},
        {"II without a TIFF header", "II" + CountEntry(3), false},
        {"bytes", CountEntry(3), false},
        {"GIF", "GIF89a" + tiff, false},
        {"empty", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadAll(c.file).knownContainer, c.known) << c.name;
}

// Facts read from real files, checked by hand against their bytes: the Exif
// dates and offsets, a 0x00A7 maker's note serial (photo-001, text at file
// offset 1450), Exif 0xA431 (photo-065 has none), a Canon note's 32-bit
// serial (photo-005: 0x000C holds 44 A2 07 00, little-endian 500292).
TEST(ReadStructure, SampleFacts) {
    const struct {
        const char* file;
        const char* make;
        const char* model;
        const char* serial;
        const char* taken;
    } cases[] = {
        {"photo-001.jpg", "MAKER CORPORATION", "MAKER D2Hs", "3001006", "2005-03-18T02:55:18"},
        {"photo-065.exv", "MAKER CORPORATION", "MAKER D850", "", "2022-01-22T10:37:00+01:00"},
        {"photo-005.jpg", "Canon", "Canon EOS-1D Mark III", "500292", "2007-02-22T17:02:42"},
        {"photo-081.jpg", "", "", "", ""},
    };
    for (const auto& c : cases) {
        const StructuredReading reading = ReadAll(ReadFile(SamplePath(c.file)));
        EXPECT_TRUE(reading.knownContainer) << c.file;
        EXPECT_STREQ(reading.camera.make, c.make) << c.file;
        EXPECT_STREQ(reading.camera.model, c.model) << c.file;
        EXPECT_STREQ(reading.camera.serial, c.serial) << c.file;
        EXPECT_STREQ(reading.camera.taken, c.taken) << c.file;
    }
}

// Two Exif blocks of two bodies in one file: the count and the camera's
// facts always come from the same block, the first that holds a count, or,
// when none does, the first that names the camera.
TEST(ReadStructure, CountAndCameraFromOneBlock) {
    const auto body = [](const char* make, const char* serial, const std::string& note) {
        return FactsTiff({{0x010F, make}, {0x0110, std::string(make) + " M"}}, {{0xA431, serial}}, note, true);
    };
    const std::string noCount = MakerNote({{0x0001, 7, 4, 0}}, true);
    const std::string a = body("BODY A", "111", noCount), b = body("BODY B", "222", CountNote(7, true));
    const std::string c = body("BODY C", "333", CountNote(9, true));
    const auto jpeg = [](const std::vector<std::string>& tiffs) {
        std::string file = "\xFF\xD8";
        for (const std::string& tiff : tiffs) file += Segment(0xE1, std::string("Exif\0\0", 6) + tiff);
        return file + Segment(0xDA, "");
    };
    const auto boxes = [](const std::vector<std::string>& tiffs) {
        std::string file = Box("ftyp", "jxl " + std::string(4, '\0'));
        for (const std::string& tiff : tiffs) file += Box("Exif", U32(0, false) + tiff);
        return file;
    };
    const struct {
        const char* name;
        std::string file;
        std::optional<std::uint32_t> count;
        const char* make;
        const char* serial;
    } cases[] = {
        {"JPEG: names without a count, then a count", jpeg({a, b}), 7, "BODY B", "222"},
        {"JPEG: a count, then names", jpeg({b, a}), 7, "BODY B", "222"},
        {"JPEG: two counts", jpeg({c, b}), 9, "BODY C", "333"},
        {"JPEG: no count", jpeg({a, body("BODY D", "444", noCount)}), std::nullopt, "BODY A", "111"},
        {"JPEG: an empty block, then names", jpeg({"II*", a}), std::nullopt, "BODY A", "111"},
        {"Exif boxes: names, then a count", boxes({a, b}), 7, "BODY B", "222"},
    };
    for (const auto& t : cases) {
        const StructuredReading reading = ReadAll(t.file);
        EXPECT_EQ(reading.counts.count, t.count) << t.name;
        EXPECT_STREQ(reading.camera.make, t.make) << t.name;
        EXPECT_EQ(std::string(reading.camera.model), std::string(t.make) + " M") << t.name;
        EXPECT_STREQ(reading.camera.serial, t.serial) << t.name;
    }
}

}  // namespace
