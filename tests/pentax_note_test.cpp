// Pentax maker notes, and Ricoh's in the Pentax layout: the forms and byte
// orders, the enciphered count, and the cipher's keys, which must each be
// there once, of their type and length, and name a real moment.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "examine/makernote/makernote.h"
#include "tests/note_bytes.h"

namespace {

using namespace note_bytes;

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

}  // namespace
