// Fujifilm: the maker note's image count (0x1438), a count the body may set
// back, with its boundaries; the RAF raw file, whose embedded JPEG holds the
// Exif; and HEIF's Exif item.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "examine/makernote/fujifilm.h"
#include "tests/support/note_bytes.h"

namespace {

using namespace note_bytes;

// "FUJIFILM", the IFD's offset (12) from the note's start, then the IFD,
// little-endian whatever the TIFF around it: an entry before the count, then
// the count entry.
std::string FujiNote(std::uint16_t type, std::uint32_t count, const std::string& value, std::uint32_t ifdAt = 12) {
    return "FUJIFILM" + U32(ifdAt, true) + Ifd({{0x1000, 2, 4, "NORM"}, {0x1438, type, count, value}}, true);
}

std::string Short(std::uint16_t value) { return U16(value, true) + std::string(2, '\0'); }

TEST(FujifilmNote, ImageCountAndBoundaries) {
    const struct {
        const char* name;
        std::string note;
        Count count;
    } cases[] = {
        // An X-T3 note's entry: 38 14 03 00 01 00 00 00 07 80 00 00.
        {"top bit set (an X-T3's)", "FUJIFILM" + U32(12, true) + Ifd({{0x1438, 3, 1, Bytes({0x07, 0x80, 0, 0})}}, true),
         7},
        {"top bit clear", FujiNote(3, 1, Short(7)), 7},
        {"largest", FujiNote(3, 1, Short(0x7FFF)), 0x7FFF},
        {"largest but one, top bit set", FujiNote(3, 1, Short(0xFFFE)), 0x7FFE},
        // A field of all ones was never written (recorded-unset); 0 is no count (recorded-zero).
        {"all 16 bits", FujiNote(3, 1, Short(0xFFFF)), kNone},
        {"zero, top bit set", FujiNote(3, 1, Short(0x8000)), kNone},
        {"zero", FujiNote(3, 1, Short(0)), kNone},
        {"type LONG", FujiNote(4, 1, U32(7, true)), kNone},
        {"type SSHORT", FujiNote(8, 1, Short(7)), kNone},
        {"2 values", FujiNote(3, 2, Short(7)), kNone},
        {"IFD past the note", FujiNote(3, 1, Short(7), 0xFFFF), kNone},
        {"IFD at the header", FujiNote(3, 1, Short(7), 0), kNone},
        {"IFD cut short", FujiNote(3, 1, Short(7)).substr(0, 12 + 2 + 12 + 6), kNone},
        {"another header", "FUJIFILX" + FujiNote(3, 1, Short(7)).substr(8), kNone},
    };
    for (const auto& c : cases) {
        // The note's IFD is little-endian in a big-endian TIFF too.
        for (const bool little : {true, false}) {
            const ShutterCounts counts = ReadNote(ReadFujifilmNote, c.note, c.note.size(), little, "FUJIFILM", "X-T3");
            EXPECT_EQ(counts.count, c.count) << c.name;
            EXPECT_EQ(counts.countResets, c.count.has_value()) << c.name;
            EXPECT_EQ(counts.mechanical, kNone) << c.name;
        }
    }
    // The reader is chosen by the header, whatever the Make says.
    CameraFacts facts;
    const std::string note = FujiNote(3, 1, Short(9));
    const auto* data = reinterpret_cast<const unsigned char*>(note.data());
    const MakerNote chosen{Span{data, note.size()}, false, tiff::OffsetBase{Span{data, note.size()}, 0}, "", ""};
    EXPECT_EQ(ReadMakerNote(chosen, false, &facts).count, 9u);
}

// A RAF file: the magic, header fields, and at 84 and 88 the offset and
// length of an embedded JPEG (big-endian), here at `jpegAt`.
std::string Raf(const std::string& jpeg, std::uint32_t jpegAt = 148, std::uint32_t length = 0) {
    std::string header = "FUJIFILMCCD-RAW 0201FF383501" + std::string("FinePix X100") + std::string(20, '\0') + "0100";
    header += std::string(84 - header.size(), '\0');
    header += U32(jpegAt, false) + U32(length != 0 ? length : static_cast<std::uint32_t>(jpeg.size()), false);
    header += std::string(jpegAt > header.size() ? jpegAt - header.size() : 0, '\0');
    return header + jpeg;
}

TEST(FujifilmFiles, RafEmbeddedJpegAndHeif) {
    const auto fuji = [](std::uint32_t) { return FujiNote(3, 1, Short(0x8007)); };
    const std::string jpeg = tiff_bytes::ExifJpeg(tiff_bytes::CameraTiff(false, "FUJIFILM", "X100V", fuji));
    const struct {
        const char* name;
        std::string file;
        bool known;
        Count count;
    } cases[] = {
        {"JPEG right after the header", Raf(jpeg), true, 7},
        {"JPEG far on", Raf(jpeg, 300000), true, 7},
        {"JPEG past the end", Raf(jpeg).substr(0, 148 + 20), true, kNone},
        {"JPEG's length past the end", Raf(jpeg, 148, static_cast<std::uint32_t>(jpeg.size() + 1)), true, kNone},
        {"offset past the end", Raf(jpeg, 148).replace(84, 4, U32(0xFFFFFF00, false)), true, kNone},
        {"no JPEG there", Raf("\xFF\xD9" + jpeg.substr(2)), true, kNone},
        {"header cut short", Raf(jpeg).substr(0, 90), true, kNone},
        {"another magic", "FUJIFILMCCD-RAW!" + Raf(jpeg).substr(16), false, kNone},
        // HEIF: the Exif item (its 4-byte offset to the TIFF header, "Exif\0\0", the TIFF).
        {"HEIF", tiff_bytes::Heif(U32(6, false) + "Exif" + std::string(2, '\0') +
                                      tiff_bytes::CameraTiff(true, "FUJIFILM", "X100V", fuji),
                                  false),
         true, 7},
    };
    for (const auto& c : cases) {
        const StructuredReading reading = tiff_bytes::ReadBytes(c.file);
        EXPECT_EQ(reading.knownContainer, c.known) << c.name;
        EXPECT_EQ(reading.counts.count, c.count) << c.name;
        EXPECT_EQ(reading.counts.countResets, c.count.has_value()) << c.name;
        EXPECT_TRUE(ReadInPasses(c.file) == reading) << c.name;
        if (c.count) {
            EXPECT_STREQ(reading.camera.model, "X100V") << c.name;
        }
    }
}

}  // namespace
