// PNG and PGF, the containers of edited copies that kept a camera's Exif:
// the eXIf chunk, raw profiles of hex text in tEXt, zTXt and iTXt chunks
// (their layout, odd text, damaged and overlong streams), the order of
// blocks, the bounds, readings of the first bytes only, and copies of real
// photos made as ImageMagick and Exiv2 make them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "examine/structure/structure.h"
#include "examine/structure/structure_reader.h"
#include "tests/support/png_bytes.h"
#include "tests/support/test_files.h"
#include "tests/support/tiff_bytes.h"

namespace {

using namespace png_bytes;
using tiff_bytes::CameraTiff;
using tiff_bytes::Ifd;
using tiff_bytes::ReadBytes;
using tiff_bytes::TiffHeader;
using tiff_bytes::U32;

// A TIFF naming MAKER D70 whose maker note ("Maker\0", a version, its own
// TIFF) records `count` under 0x00A7.
std::string CountTiff(std::uint32_t count, bool little = false) {
    return CameraTiff(little, "MAKER CORPORATION", "MAKER D70", [&](std::uint32_t) {
        return std::string("Maker\0\x02\x10\0\0", 10) + TiffHeader(little) + Ifd({{0x00A7, 4, 1, U32(count, little)}}, little);
    });
}

// The same TIFF without a count in its note.
std::string NoCountTiff() {
    return CameraTiff(false, "MAKER CORPORATION", "MAKER D70", [](std::uint32_t) {
        return std::string("Maker\0\x02\x10\0\0", 10) + TiffHeader(false) + Ifd({{0x0001, 7, 4, "0210"}}, false);
    });
}

const std::string kExifId("Exif\0\0", 6);

std::optional<std::uint32_t> CountOf(const std::string& file) { return ReadBytes(file).counts.count; }

// The reading a reader gets that brings the file in as the examination
// does: its first block, then as far as each pass says it needs.
StructuredReading ReadInPasses(const std::string& file, int* passes) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    std::uint64_t loaded = NextStructurePrefix(0, file.size());
    for (*passes = 1;; ++*passes) {
        const std::vector<unsigned char> prefix(bytes, bytes + loaded);
        const StructurePass pass = ReadStructurePass(prefix.data(), prefix.size(), file.size());
        if (pass.needEnd == 0) return pass.reading;
        EXPECT_GT(pass.needEnd, loaded);
        EXPECT_LE(pass.needEnd, file.size());
        loaded = NextStructurePrefix(pass.needEnd, file.size());
    }
}

TEST(PngStructure, WhereTheExifLies) {
    const std::string tiff = CountTiff(5670);
    const std::string text = RawProfileText(tiff);
    const std::string image = Idat(30000) + Idat(30000);
    const struct {
        const char* name;
        std::string file;
        std::optional<std::uint32_t> count;
    } cases[] = {
        {"eXIf", Png(Chunk("eXIf", tiff) + image), 5670},
        {"eXIf behind the Exif identifier", Png(Chunk("eXIf", kExifId + tiff) + image), 5670},
        {"eXIf, little-endian", Png(Chunk("eXIf", CountTiff(5670, true))), 5670},
        {"eXIf after the image data", Png(image + Chunk("eXIf", tiff)), 5670},
        {"eXIf whose CRC does not match", Png(Chunk("eXIf", tiff, true) + image), std::nullopt},
        {"eXIf cut short", Png(Chunk("eXIf", tiff)).substr(0, 60), std::nullopt},
        {"eXIf's CRC cut off", Png(Chunk("eXIf", tiff)).substr(0, 33 + 8 + tiff.size() + 2), std::nullopt},
        {"zTXt raw profile", Png(Ztxt(kExifKeyword, text) + image), 5670},
        {"zTXt raw profile behind the Exif identifier", Png(Ztxt(kExifKeyword, RawProfileText(kExifId + tiff))), 5670},
        {"zTXt raw profile named APP1", Png(Ztxt(kApp1Keyword, RawProfileText(kExifId + tiff, "APP1"))), 5670},
        {"zTXt raw profile after the image data", Png(image + Ztxt(kExifKeyword, text)), 5670},
        {"tEXt raw profile", Png(Text(kExifKeyword, text)), 5670},
        {"iTXt raw profile", Png(Itxt(kExifKeyword, text, false)), 5670},
        {"iTXt raw profile, compressed", Png(Itxt(kExifKeyword, text, true)), 5670},
        {"zTXt raw profile whose CRC does not match",
         Png(Chunk("zTXt", kExifKeyword + std::string(2, '\0') + Deflated(text), true)), std::nullopt},
        {"zTXt of compression method 1",
         Png(Chunk("zTXt", kExifKeyword + '\0' + '\x01' + Deflated(text))), std::nullopt},
        {"iTXt of compression flag 2",
         Png(Chunk("iTXt", kExifKeyword + '\0' + "\x02" + '\0' + '\0' + '\0' + Deflated(text))), std::nullopt},
        {"iTXt without its translated keyword", Png(Chunk("iTXt", kExifKeyword + std::string(3, '\0') + text)), std::nullopt},
        {"another profile's keyword", Png(Ztxt("Raw profile type xmp", text)), std::nullopt},
        {"the keyword as a prefix of another", Png(Ztxt(kExifKeyword + "2", text)), std::nullopt},
        {"keyword in other case", Png(Ztxt("Raw profile type EXIF", text)), std::nullopt},
        {"the Exif in another chunk's data", Png(Chunk("exIf", tiff)), std::nullopt},
        {"after IEND", Png("") + Chunk("eXIf", tiff), std::nullopt},
        {"after a chunk longer than PNG allows",
         Png(U32(0x80000000u, false) + "tEXt" + Chunk("eXIf", tiff)), std::nullopt},
        {"after a chunk type that is not letters", Png(Chunk("t3Xt", "") + Chunk("eXIf", tiff)), std::nullopt},
        {"after a chunk past the end", Png(U32(0x7FFFFFF0u, false) + "tEXt" + Chunk("eXIf", tiff)), std::nullopt},
        {"the signature damaged", "\x89PNG\r\n\x1A\r" + Png(Chunk("eXIf", tiff)).substr(8), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountOf(c.file), c.count) << c.name;
        int passes = 0;
        EXPECT_TRUE(ReadInPasses(c.file, &passes) == ReadBytes(c.file)) << c.name;
        EXPECT_LE(passes, StructureReader::kMaxPasses) << c.name;
    }
    EXPECT_TRUE(ReadBytes(Png("")).knownContainer);
    EXPECT_FALSE(ReadBytes("\x89PNG\r\n\x1A\r" + Png("").substr(8)).knownContainer);
}

// The hex text of a raw profile as ImageMagick writes it and as other
// writers or damage might change it: the bytes are read only when the text
// gives exactly as many as its length says, in hex digits of either case
// with spacing anywhere between them.
TEST(PngStructure, RawProfileText) {
    const std::string tiff = CountTiff(5670);
    const std::string good = RawProfileText(tiff);
    const std::string header = good.substr(0, good.find('\n', 6) + 1);  // "\nexif\n" and the length line
    const std::string digits = RawProfileText(tiff, "exif", false, 1u << 20, "").substr(header.size());
    std::string nonHex = good;
    nonHex[header.size() + 40] = 'g';
    std::string nul = good;
    nul[header.size() + 40] = '\0';
    std::string mixedCase = good;
    for (std::size_t i = header.size(); i < mixedCase.size(); i += 3) mixedCase[i] = static_cast<char>(std::toupper(mixedCase[i]));
    std::string spaced = header;
    for (std::size_t i = 0; i < digits.size(); i += 2) spaced += digits.substr(i, 2) + (i % 32 == 30 ? "\r\n" : i % 4 ? " " : "\t");
    const auto withLength = [&](std::size_t length) {
        char line[32];
        std::snprintf(line, sizeof line, "%8zu\n", length);
        return "\nexif\n" + std::string(line) + digits + "\n";
    };
    const struct {
        const char* name;
        std::string text;
        bool read;
    } cases[] = {
        {"ImageMagick's layout", good, true},
        {"upper-case digits", RawProfileText(tiff, "exif", true), true},
        {"digits of both cases", mixedCase, true},
        {"lines of 71 digits: a byte split across two lines", RawProfileText(tiff, "exif", false, 71), true},
        {"one line", header + digits + "\n", true},
        {"no line end after the digits", header + digits, true},
        {"CR LF line ends", RawProfileText(tiff, "exif", false, 64, "\r\n"), true},
        {"spaces and tabs between bytes", spaced, true},
        {"spacing after the digits", good + "  \n\n\t", true},
        {"the length without spaces before it", "\nexif\n" + std::to_string(tiff.size()) + "\n" + digits, true},
        {"another profile name", RawProfileText(tiff, "APP1"), true},
        {"a digit short: an odd count", header + digits.substr(0, digits.size() - 1), false},
        {"a digit more: an odd count", header + digits + "0", false},
        {"a byte more than the length", header + digits + "00", false},
        {"the length one more than the bytes", withLength(tiff.size() + 1), false},
        {"the length one less than the bytes", withLength(tiff.size() - 1), false},
        {"a letter that is not a hex digit", nonHex, false},
        {"a NUL among the digits", nul, false},
        {"no line end first", good.substr(1), false},
        {"no length", "\nexif\n" + digits, false},
        {"a length with a sign", "\nexif\n+" + std::to_string(tiff.size()) + "\n" + digits, false},
        {"a length over 128 KiB", withLength(128 * 1024 + 1), false},
        {"a length too small for a TIFF header", "\nexif\n       4\n4d4d002a\n", false},
        {"bytes that are not Exif", RawProfileText("http://ns.adobe.com/xap/1.0/" + std::string(40, ' ')), false},
        {"text after the digits", good + "trailer", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        const std::optional<std::uint32_t> expected = c.read ? std::optional<std::uint32_t>(5670) : std::nullopt;
        EXPECT_EQ(CountOf(Png(Text(kExifKeyword, c.text))), expected) << c.name << " (tEXt)";
        EXPECT_EQ(CountOf(Png(Ztxt(kExifKeyword, c.text))), expected) << c.name << " (zTXt)";
    }
}

// A zTXt stream is inflated only while it is whole and stays within the
// bounds: a profile's text is at most 512 KiB, and a file's text chunks
// inflate to at most 1 MiB together.
TEST(PngStructure, InflatedStreams) {
    const std::string text = RawProfileText(CountTiff(5670));
    const std::string stream = Deflated(text);
    std::string flipped = stream;
    flipped[stream.size() / 2] = static_cast<char>(flipped[stream.size() / 2] ^ 0x10);
    // The header of a profile, then spacing that never ends.
    const std::string endless = Deflated("\nexif\n      64\n" + std::string(600 * 1024, ' '));
    const std::string withinBound = Deflated(text + std::string(400 * 1024, '\n'));
    const std::string good = ZtxtStream(kExifKeyword, stream);
    std::string fourEndless, fiveEndless;
    for (int i = 0; i < 4; ++i) fourEndless += ZtxtStream(kExifKeyword, endless);
    fiveEndless = fourEndless + ZtxtStream(kExifKeyword, endless);
    const struct {
        const char* name;
        std::string chunks;
        std::optional<std::uint32_t> count;
    } cases[] = {
        {"whole", good, 5670},
        {"bytes after the stream's end", ZtxtStream(kExifKeyword, stream + "junk"), 5670},
        {"its checksum cut off", ZtxtStream(kExifKeyword, stream.substr(0, stream.size() - 4)), std::nullopt},
        {"cut in the middle", ZtxtStream(kExifKeyword, stream.substr(0, stream.size() / 2)), std::nullopt},
        {"only the stream's header", ZtxtStream(kExifKeyword, stream.substr(0, 2)), std::nullopt},
        {"no stream", ZtxtStream(kExifKeyword, ""), std::nullopt},
        {"a bit turned inside", ZtxtStream(kExifKeyword, flipped), std::nullopt},
        {"raw deflate without zlib's header", ZtxtStream(kExifKeyword, stream.substr(2)), std::nullopt},
        {"text within the bound", ZtxtStream(kExifKeyword, withinBound), 5670},
        {"text past the bound", ZtxtStream(kExifKeyword, endless), std::nullopt},
        {"after one stream past the bound", ZtxtStream(kExifKeyword, endless) + good, 5670},
        {"after four streams past the bound", fourEndless + good, std::nullopt},
        {"after five streams past the bound", fiveEndless + good, std::nullopt},
        {"eXIf after four streams past the bound", fourEndless + Chunk("eXIf", CountTiff(5670)), 5670},
    };
    for (const auto& c : cases) EXPECT_EQ(CountOf(Png(c.chunks)), c.count) << c.name;
}

// Several blocks in one file: the reading is the first, in file order, that
// holds a count, its count and facts together.
TEST(PngStructure, FirstBlockWithACount) {
    const std::string noCount = NoCountTiff();
    const struct {
        const char* name;
        std::string file;
        std::optional<std::uint32_t> count;
        const char* model;
    } cases[] = {
        {"eXIf without a count, then a raw profile", Png(Chunk("eXIf", noCount) + Ztxt(kExifKeyword, RawProfileText(CountTiff(7)))),
         7, "MAKER D70"},
        {"a raw profile, then eXIf", Png(Ztxt(kExifKeyword, RawProfileText(CountTiff(7))) + Chunk("eXIf", CountTiff(9))), 7,
         "MAKER D70"},
        {"eXIf, then a raw profile", Png(Chunk("eXIf", CountTiff(9)) + Ztxt(kExifKeyword, RawProfileText(CountTiff(7)))), 9,
         "MAKER D70"},
        {"a damaged raw profile, then eXIf", Png(Text(kExifKeyword, "\nexif\n   9\n00") + Chunk("eXIf", CountTiff(9))), 9,
         "MAKER D70"},
        {"no count anywhere", Png(Chunk("eXIf", noCount)), std::nullopt, "MAKER D70"},
    };
    for (const auto& c : cases) {
        const StructuredReading reading = ReadBytes(c.file);
        EXPECT_EQ(reading.counts.count, c.count) << c.name;
        EXPECT_STREQ(reading.camera.model, c.model) << c.name;
        EXPECT_STREQ(reading.camera.make, "MAKER CORPORATION") << c.name;
    }
}

// PGF keeps its metadata as a small PNG in its header's user data.
TEST(PgfStructure, ThePngInItsHeader) {
    const std::string png = Png(Ztxt(kExifKeyword, RawProfileText(kExifId + CountTiff(5670))));
    const std::string pgf = Pgf(png);
    const std::size_t headerSizeAt = 4;
    std::string pastTheEnd = pgf;
    pastTheEnd.replace(headerSizeAt, 4, U32(0x00FFFFFF, true));
    std::string tooSmall = pgf;
    tooSmall.replace(headerSizeAt, 4, U32(15, true));
    const struct {
        const char* name;
        std::string file;
        bool known;
        std::optional<std::uint32_t> count;
    } cases[] = {
        {"RGB image (version 0x36)", pgf, true, 5670},
        {"version 0x76 (libPGF 7)", Pgf(png, 3, 0, 0x76), true, 5670},
        {"version 0x12: a header size of 16 bits", Pgf(png, 3, 0, 0x12), true, 5670},
        {"indexed, colour table of 1024 bytes", Pgf(png, 2, 1024), true, 5670},
        {"indexed, colour table of 768 bytes", Pgf(png, 2, 768), true, 5670},
        {"indexed, no colour table", Pgf(png, 2, 0), true, std::nullopt},
        {"RGB with a colour table before the PNG", Pgf(png, 3, 1024), true, std::nullopt},
        {"user data that is no PNG", Pgf("\x89PNH" + png.substr(4)), true, std::nullopt},
        {"no user data", Pgf(""), true, std::nullopt},
        {"header size past the end", pastTheEnd, true, std::nullopt},
        {"header size below the PGFHeader's", tooSmall, true, std::nullopt},
        {"cut inside the PNG", pgf.substr(0, pgf.size() - 64 - 20), true, std::nullopt},
        {"version byte of an odd value", Pgf(png, 3, 0, 0x37), false, std::nullopt},
        {"version byte without Version2", Pgf(png, 3, 0, 0x34), false, std::nullopt},
        {"version byte 0", Pgf(png, 3, 0, 0), false, std::nullopt},
    };
    for (const auto& c : cases) {
        const StructuredReading reading = ReadBytes(c.file);
        EXPECT_EQ(reading.knownContainer, c.known) << c.name;
        EXPECT_EQ(reading.counts.count, c.count) << c.name;
        int passes = 0;
        EXPECT_TRUE(ReadInPasses(c.file, &passes) == reading) << c.name;
    }
}

// Photos of the 0x00A7 maker's D70 converted as ImageMagick converts them
// (the JPEG's Exif segment as a zTXt raw profile "exif"), as Exiv2 writes a
// PGF's metadata (that PNG in the header), and with the Exif as eXIf: each
// reads as the original JPEG does, count and facts alike.
TEST(PngStructure, CopiesOfRealPhotosReadAsTheOriginals) {
    const std::vector<SampleRow> rows = ReadSampleManifest();
    ASSERT_FALSE(rows.empty());
    int read = 0;
    for (const char* name : {"photo-002.jpg", "photo-032.jpg", "photo-033.jpg"}) {
        const std::string jpeg = ReadFileBytes(SamplePath(name));
        const std::string segment = ExifSegmentOf(jpeg);
        ASSERT_FALSE(segment.empty()) << name;
        const StructuredReading original = ReadBytes(jpeg);
        ASSERT_TRUE(original.counts.count) << name;
        for (const SampleRow& row : rows) {
            if (row.file != name) continue;
            EXPECT_EQ(original.counts.count, std::stoul(row.referenceCount)) << name;
        }
        const std::string magick = Png(Ztxt(kExifKeyword, RawProfileText(segment)) + Idat(8192) + Idat(8192));
        const struct {
            const char* how;
            std::string file;
        } copies[] = {
            {"ImageMagick's zTXt raw profile", magick},
            {"a raw profile without the identifier", Png(Ztxt(kExifKeyword, RawProfileText(segment.substr(6))))},
            {"a raw profile named APP1", Png(Ztxt(kApp1Keyword, RawProfileText(segment, "APP1")))},
            {"eXIf", Png(Idat(8192) + Chunk("eXIf", segment.substr(6)))},
            {"PGF", Pgf(magick)},
        };
        for (const auto& copy : copies) {
            EXPECT_TRUE(ReadBytes(copy.file) == original) << name << ": " << copy.how;
            int passes = 0;
            EXPECT_TRUE(ReadInPasses(copy.file, &passes) == original) << name << ": " << copy.how;
        }
        ++read;
    }
    EXPECT_EQ(read, 3);
}

}  // namespace
