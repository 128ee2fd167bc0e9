// Sony maker notes: the enciphered block 0x9050 by model, its cipher and
// boundaries; the older bodies' plain block 0x0020, as one block or as an
// index of sub-blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "examine/makernote/sony.h"
#include "tests/support/note_bytes.h"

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
        {"ILCE-6100A", 0x3A, 5120, kNone},
        {"ILCE-6400A", 0x3A, 31337, kNone},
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
        {"top byte is not part of the count", SonyNote(SonyBlock(0x3A, 0xAB000102), true), "SONY", "ILCE-1", 0x102,
         kNone},
        {"largest count", SonyNote(SonyBlock(0x3A, 0xFFFFFE), true), "SONY", "ILCE-1", 0xFFFFFE, kNone},
        // All 24 bits set and 0 are no count (recorded-unset, recorded-zero).
        {"all 24 bits", SonyNote(SonyBlock(0x3A, 0xFFFFFF), true), "SONY", "ILCE-1", kNone, kNone},
        {"zero", SonyNote(SonyBlock(0x3A, 0), true), "SONY", "ILCE-1", kNone, kNone},
        {"mechanical zero", SonyNote(SonyBlock(0x0A, 0), true), "SONY", "ILCE-7CM2", kNone, kNone},
        {"ILCE-1M2, block begins with 0", SonyNote(SonyBlock(0x0A, 77), true), "SONY", "ILCE-1M2", kNone, 77},
        {"ILCE-1M2, block begins otherwise", SonyNote(SonyBlock(0x0A, 77, 2), true), "SONY", "ILCE-1M2", kNone, kNone},
        {"SONY CAM header", SonyNote(SonyBlock(0x3A, 5), true, "SONY CAM \0\0\0"), "SONY", "ILCE-1", 5, kNone},
        {"block of type LONG", SonyNote(SonyBlock(0x3A, 5), true, "SONY DSC \0\0\0", 4), "SONY", "ILCE-1", kNone,
         kNone},
        {"block ends inside the field", SonyNote(SonyBlock(0x3A, 5).substr(0, 0x3D), true), "SONY", "ILCE-1", kNone,
         kNone},
        {"block ends right after the field", SonyNote(SonyBlock(0x3A, 5).substr(0, 0x3E), true), "SONY", "ILCE-1", 5,
         kNone},
        {"another maker's header", SonyNote(SonyBlock(0x3A, 5), true, "SONY PIC\0\0\0\0"), "Canon", "ILCE-1", kNone,
         kNone},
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

// ---- The newest bodies' 0x9050 block at 0x0A

// `plain` enciphered as a 0x9050 block is.
std::string Enciphered(const std::string& plain) {
    std::string block;
    for (const char c : plain) block.push_back(static_cast<char>(SonyEncipher(static_cast<unsigned char>(c))));
    return block;
}

TEST(SonyNote, MechanicalCountWhereTheBlockBeginsWithZeros) {
    // A deciphered block: `lead` as its first five bytes, 568 at 0x0A.
    const auto block = [](const std::string& lead, std::size_t size = 256) {
        std::string plain(size, '\0');
        plain.replace(0, lead.size(), lead);
        if (size >= 0x0E) plain.replace(0x0A, 4, U32(568, true));
        return Enciphered(plain);
    };
    const std::string zeros(5, '\0');
    const struct {
        const char* name;
        const char* model;
        std::string block;
        Count mechanical;
    } cases[] = {
        {"ILCE-7M5, five zero bytes", "ILCE-7M5", block(zeros), 568},
        {"ILCE-7M5, the fifth is not zero", "ILCE-7M5", block(Bytes({0, 0, 0, 0, 1})), kNone},
        {"ILCE-7M5, the first is not zero", "ILCE-7M5", block(Bytes({1, 0, 0, 0, 0})), kNone},
        {"ILCE-7M5, byte 249 (stored as itself)", "ILCE-7M5", block(Bytes({0, 0, 0xF9, 0, 0})), kNone},
        {"ILCE-1M2, five zero bytes", "ILCE-1M2", block(zeros), 568},
        {"ILCE-1M2, only the first zero", "ILCE-1M2", block(Bytes({0, 7, 7, 7, 7})), kNone},
        {"ILME-FX2, whatever it begins with", "ILME-FX2", block(Bytes({9, 9, 9, 9, 9})), 568},
        {"ILCE-7M5, block of 4 bytes", "ILCE-7M5", block(zeros, 4), kNone},
        {"ILCE-7M5, block ends inside the field", "ILCE-7M5", block(zeros).substr(0, 0x0D), kNone},
    };
    for (const bool little : {true, false}) {
        for (const auto& c : cases) {
            const std::string note = SonyNote(c.block, little);
            const ShutterCounts counts = ReadNote(ReadSonyNote, note, 12 + 30, little, "SONY", c.model);
            EXPECT_EQ(counts.mechanical, c.mechanical) << c.name << (little ? " II" : " MM");
            EXPECT_EQ(counts.count, kNone) << c.name;
        }
    }
    // The stored bytes of a user's ILCE-7M5 file: 568 at 0x0A is stored 47 08 00 00.
    std::string stored = block(zeros);
    EXPECT_EQ(stored.substr(0x0A, 4), Bytes({0x47, 0x08, 0x00, 0x00}));
}

// ---- Older bodies: the plain block 0x0020

// "SONY DSC \0\0\0", an IFD holding `block` as entry 0x0020 (and 0x9050
// holding 4321 at 0x32, which these bodies' count is never read from).
std::string OlderNote(const std::string& block, bool little, std::uint16_t type = 7) {
    const std::string cipher = SonyBlock(0x32, 4321);
    const std::uint32_t blockAt = 12 + tiff_bytes::IfdSize(2);
    const auto size = static_cast<std::uint32_t>(block.size());
    return std::string("SONY DSC \0\0\0", 12) +
           Ifd({{0x0020, type, size, U32(blockAt, little)}, {0x9050, 7, 256, U32(blockAt + size, little)}}, little) +
           block + cipher;
}

ShutterCounts ReadOlder(const std::string& note, bool little, const char* model) {
    return ReadNote(ReadSonyNote, note, 12 + tiff_bytes::IfdSize(2), little, "SONY", model);
}

// A plain block of `size` bytes with `value` (32 bits, little-endian) at 0x0846.
std::string FocusBlock(std::uint32_t value, std::size_t size = 0x1000) {
    std::string block(size, '\0');
    block.replace(0x0846, 4, U32(value, true).substr(0, size > 0x0846 ? size - 0x0846 : 0));
    return block;
}

TEST(SonyNote, OlderBodiesPlainBlock) {
    const struct {
        const char* name;
        const char* model;
        std::string block;
        std::uint16_t type;
        Count count;
    } cases[] = {
        {"DSLR-A230", "DSLR-A230", FocusBlock(12345), 7, 12345},
        {"DSLR-A290", "DSLR-A290", FocusBlock(1), 7, 1},
        {"DSLR-A330", "DSLR-A330", FocusBlock(2), 7, 2},
        {"DSLR-A380", "DSLR-A380", FocusBlock(3), 7, 3},
        {"DSLR-A390", "DSLR-A390", FocusBlock(4), 7, 4},
        {"DSLR-A850", "DSLR-A850", FocusBlock(5), 7, 5},
        {"DSLR-A900", "DSLR-A900", FocusBlock(0xFFFFFE), 7, 0xFFFFFE},
        {"all 24 bits: unset", "DSLR-A900", FocusBlock(0xFFFFFF), 7, kNone},
        {"top byte alone: zero", "DSLR-A900", FocusBlock(0xAB000000), 7, kNone},
        {"top byte is not part of the count", "DSLR-A900", FocusBlock(0xAB000102), 7, 0x102},
        {"typed BYTE", "DSLR-A900", FocusBlock(6), 1, 6},
        {"typed LONG", "DSLR-A900", FocusBlock(6), 4, kNone},
        {"block ends right after the field", "DSLR-A900", FocusBlock(7, 0x084A), 7, 7},
        {"block ends inside the field", "DSLR-A900", FocusBlock(7, 0x0849), 7, kNone},
        // Bodies no layout is given for: neither this block nor 0x9050.
        {"DSLR-A200", "DSLR-A200", FocusBlock(8), 7, kNone},
        {"DSLR-A100", "DSLR-A100", FocusBlock(8), 7, kNone},
    };
    for (const bool little : {true, false}) {
        for (const auto& c : cases) {
            const ShutterCounts counts = ReadOlder(OlderNote(c.block, little, c.type), little, c.model);
            EXPECT_EQ(counts.count, c.count) << c.name << (little ? " II" : " MM");
            EXPECT_EQ(counts.mechanical, kNone) << c.name;
        }
    }
}

// ---- Older bodies: 0x0020 as an index of sub-blocks

struct SubBlock {
    std::uint16_t id, offset;
};

// An index block of `size` bytes: the entry count (`listed`, or the
// entries'), 16 unknown bits, the entries (ID, offset from the block's
// start) in the note's order; then 27961 at 0x0125 and 1111 at 0x014A of
// each sub-block 0x0201 that lies inside.
std::string IndexBlock(const std::vector<SubBlock>& entries, bool little, std::size_t size = 0x800,
                       std::optional<std::uint16_t> listed = std::nullopt) {
    std::string block(size, '\xEC');
    std::string index = U16(listed ? *listed : static_cast<std::uint32_t>(entries.size()), little) + U16(0x4AB8, little);
    for (const SubBlock& entry : entries) index += U16(entry.id, little) + U16(entry.offset, little);
    block.replace(0, index.size(), index);
    for (const SubBlock& entry : entries) {
        if (entry.id != 0x0201) continue;
        if (entry.offset + 0x0129u <= size) block.replace(entry.offset + 0x0125, 4, U32(27961, true));
        if (entry.offset + 0x014Eu <= size) block.replace(entry.offset + 0x014A, 4, U32(1111, true));
    }
    return block;
}

TEST(SonyNote, OlderBodiesIndexOfSubBlocks) {
    const std::vector<SubBlock> real = {{0x0001, 0x0078}, {0x0107, 0x0178}, {0xFFFF, 0x0278}, {0x0201, 0x0300},
                                        {0x0202, 0x0470}, {0x0401, 0x0500}};
    for (const bool little : {true, false}) {
        const std::string block = IndexBlock(real, little);
        const struct {
            const char* name;
            const char* model;
            std::string block;
            Count count;
        } cases[] = {
            {"SLT-A55V", "SLT-A55V", block, 27961},
            {"SLT-A55", "SLT-A55", block, 27961},
            {"SLT-A33", "SLT-A33", block, 27961},
            {"SLT-A35", "SLT-A35", block, 27961},
            {"DSLR-A560", "DSLR-A560", block, 27961},
            {"DSLR-A580", "DSLR-A580", block, 27961},
            {"NEX-3", "NEX-3", block, 27961},
            {"NEX-5", "NEX-5", block, 27961},
            {"NEX-C3", "NEX-C3", block, 27961},
            {"NEX-VG10", "NEX-VG10", block, 27961},
            {"NEX-VG10E", "NEX-VG10E", block, 27961},
            {"DSLR-A450", "DSLR-A450", block, 1111},
            {"DSLR-A500", "DSLR-A500", block, 1111},
            {"DSLR-A550", "DSLR-A550", block, 1111},
            {"sub-block first in the index", "SLT-A55V", IndexBlock({{0x0201, 0x0010}}, little), 27961},
            {"an unused entry's offset inside it", "SLT-A55V", IndexBlock({{0x0201, 0x0010}, {0xFFFF, 0x0020}}, little),
             27961},
            // The next sub-block begins before the field: cut short.
            {"the next sub-block inside the field", "SLT-A55V", IndexBlock({{0x0201, 0x0010}, {0x0202, 0x0137}}, little),
             kNone},
            {"the next sub-block right after it", "SLT-A55V", IndexBlock({{0x0201, 0x0010}, {0x0202, 0x0139}}, little),
             27961},
            {"sub-block past the block", "SLT-A55V", IndexBlock({{0x0201, 0xFFF0}}, little, 0x200), kNone},
            {"block ends inside the field", "SLT-A55V", IndexBlock({{0x0201, 0x0010}}, little, 0x0137), kNone},
            // The walk stops at the block's end, whatever the count says.
            {"more entries listed than the block holds", "SLT-A55V",
             IndexBlock({{0x0001, 0x0010}, {0x0201, 0x0010}}, little, 0x50, 0x4000), kNone},
            {"no entries listed", "SLT-A55V", IndexBlock({{0x0201, 0x0010}}, little, 0x0200, 0), kNone},
            {"no sub-block 0x0201", "SLT-A55V", IndexBlock({{0x0202, 0x0010}}, little), kNone},
            {"block of 3 bytes", "SLT-A55V", IndexBlock({}, little, 3), kNone},
            // Bodies whose count lies elsewhere: the NEX-5N's in 0x9050 (4321), none for the A100.
            {"NEX-5N", "NEX-5N", block, 4321},
            {"DSLR-A100", "DSLR-A100", block, kNone},
        };
        for (const auto& c : cases) {
            const ShutterCounts counts = ReadOlder(OlderNote(c.block, little), little, c.model);
            EXPECT_EQ(counts.count, c.count) << c.name << (little ? " II" : " MM");
            EXPECT_EQ(counts.mechanical, kNone) << c.name;
        }
    }
    // An older body whose note has no 0x0020: no count, not 0x9050's (a note
    // without the block its body writes: damaged).
    const std::string onlyCipher = SonyNote(SonyBlock(0x32, 4321), true);
    EXPECT_EQ(ReadNote(ReadSonyNote, onlyCipher, 12 + 30, true, "SONY", "SLT-A55V"),
              (ShutterCounts{kNone, kNone, false, NoCountReason::kDamaged}));
    EXPECT_EQ(ReadNote(ReadSonyNote, onlyCipher, 12 + 30, true, "SONY", "NEX-5N").count, 4321u);
}

}  // namespace
