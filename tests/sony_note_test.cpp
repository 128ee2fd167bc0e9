// Sony maker notes: the enciphered block 0x9050 by model, its cipher and
// boundaries; the older bodies' plain block 0x0020, as one block or as an
// index of sub-blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "examine/makernote/makernote.h"
#include "tests/note_bytes.h"

namespace {

using namespace note_bytes;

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

}  // namespace
