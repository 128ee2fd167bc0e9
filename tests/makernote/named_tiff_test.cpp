// The 0x00A7 maker's note, a TIFF of its own behind the maker's name: the
// count of every release (0x00A7) and the mechanical shutter's own (0x0037),
// in both byte orders, and what gives neither; both may be set back in service.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "examine/makernote/named_tiff.h"
#include "tests/support/note_bytes.h"

namespace {

using namespace note_bytes;
using tiff_bytes::TiffHeader;

// "Maker\0", version 0210, then a TIFF whose IFD0 holds `fields`.
std::string NamedNote(const std::vector<Field>& fields, bool little) {
    return std::string("Maker\0\x02\x10\0\0", 10) + TiffHeader(little) + Ifd(fields, little);
}

Field Long(std::uint16_t tag, std::uint32_t value, bool little) { return {tag, 4, 1, U32(value, little)}; }

TEST(NamedTiffNote, CountAndMechanicalCount) {
    // The bytes of a D850 note (II): 0x0037 holds 43750, 0x00A7 46490.
    const std::string real = Bytes({0x4d, 0x61, 0x6b, 0x65, 0x72, 0x00, 0x02, 0x10, 0x00, 0x00, 0x49, 0x49, 0x2a, 0x00,
                                    0x08, 0x00, 0x00, 0x00, 0x02, 0x00, 0x37, 0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00,
                                    0xe6, 0xaa, 0x00, 0x00, 0xa7, 0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x9a, 0xb5,
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    ShutterCounts fromReal = ReadNote(ReadNamedTiffNote, real, real.size(), true, "MAKER CORPORATION", "MAKER D850");
    EXPECT_EQ(fromReal, (ShutterCounts{46490, 43750, false, NoCountReason::kNone,
                                       kCaveatIncludesElectronic | kCaveatMayResetInService}));
    for (const bool little : {true, false}) {
        const struct {
            const char* name;
            std::vector<Field> fields;
            Count count, mechanical;
        } cases[] = {
            {"both", {Long(0x0037, 43750, little), Long(0x00A7, 46490, little)}, 46490, 43750},
            {"mechanical only", {Long(0x0037, 7, little)}, kNone, 7},
            {"all 32 bits but the lowest",
             {Long(0x0037, 0xFFFFFFFE, little), Long(0x00A7, 0xFFFFFFFE, little)},
             0xFFFFFFFE,
             0xFFFFFFFE},
            // All ones and 0 are no value (recorded-unset, recorded-zero).
            {"all 32 bits", {Long(0x0037, 0xFFFFFFFF, little), Long(0x00A7, 0xFFFFFFFF, little)}, kNone, kNone},
            {"zero", {Long(0x0037, 0, little), Long(0x00A7, 0, little)}, kNone, kNone},
            {"mechanical zero", {Long(0x0037, 0, little), Long(0x00A7, 5, little)}, 5, kNone},
            {"0x00A7 not available", {Long(0x0037, 43750, little), Long(0x00A7, 0xFFFFF7FF, little)}, kNone, 43750},
            {"0x0037 not available", {Long(0x0037, 0xFFFFF7FF, little), Long(0x00A7, 46490, little)}, 46490, kNone},
            {"one below not available", {Long(0x0037, 0xFFFFF7FE, little)}, kNone, 0xFFFFF7FE},
            {"0x0037 of type SHORT", {{0x0037, 3, 1, U32(43750, little)}, Long(0x00A7, 5, little)}, 5, kNone},
            {"0x0037 of 2 values", {{0x0037, 4, 2, U32(60, little)}, Long(0x00A7, 5, little)}, 5, kNone},
            {"first of two 0x0037 entries", {Long(0x0037, 8, little), Long(0x0037, 9, little)}, kNone, 8},
        };
        for (const auto& c : cases) {
            const std::string note = NamedNote(c.fields, little);
            const ShutterCounts counts = ReadNote(ReadNamedTiffNote, note, note.size(), !little, "MAKER", "MAKER Z 6");
            EXPECT_EQ(counts.count, c.count) << c.name << (little ? " II" : " MM");
            EXPECT_EQ(counts.mechanical, c.mechanical) << c.name << (little ? " II" : " MM");
            EXPECT_FALSE(counts.countResets) << c.name;
            // The maker documents that a service may set either count back.
            EXPECT_EQ((counts.caveats & kCaveatMayResetInService) != 0, counts.Any()) << c.name;
        }
        // Cut inside the IFD: neither, and the note is damaged.
        const std::string note = NamedNote({Long(0x0037, 1, little), Long(0x00A7, 2, little)}, little);
        EXPECT_EQ(ReadNote(ReadNamedTiffNote, note, note.size() - 10, little, "MAKER", "MAKER Z 6"),
                  (ShutterCounts{kNone, kNone, false, NoCountReason::kDamaged}));
    }
}

// In a file: the count is the file's count, the mechanical count beside it.
TEST(NamedTiffNote, InAFile) {
    for (const bool little : {true, false}) {
        const auto note = [&](std::uint32_t) {
            return NamedNote({Long(0x0037, 68620, little), Long(0x00A7, 68622, little)}, little);
        };
        const std::string file = tiff_bytes::ExifJpeg(tiff_bytes::CameraTiff(little, "MAKER CORPORATION", "MAKER D850", note));
        EXPECT_EQ(tiff_bytes::ReadBytes(file).counts,
                  (ShutterCounts{68622, 68620, false, NoCountReason::kNone,
                                 kCaveatIncludesElectronic | kCaveatMayResetInService}));
    }
}

}  // namespace
