// Pentax maker notes, and Ricoh's in the Pentax layout: the forms and byte
// orders, the enciphered count, and the cipher's keys, which must each be
// there once, of their type and length, and name a real moment.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "examine/makernote/pentax.h"
#include "tests/support/note_bytes.h"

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
        {"one", Aoc("MM", PentaxFields(1), false), false, 1},
        {"all 32 bits but the lowest", Aoc("MM", PentaxFields(0xFFFFFFFE), false), false, 0xFFFFFFFE},
        // 0 and all ones deciphered are no count (recorded-zero, recorded-unset).
        {"zero", Aoc("MM", PentaxFields(0), false), false, kNone},
        {"all 32 bits", Aoc("MM", PentaxFields(0xFFFFFFFF), false), false, kNone},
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

// The count deciphered only with keys that are each there once, of their
// type and length, and a real moment from 1990 on; otherwise none, and the
// reading says why.
TEST(PentaxNote, CipherKeysMustBeSoleTypedAndPlausible) {
    // Fields with the date and time keys `date` and `time` (3 bytes), the
    // count enciphered with them.
    const auto keyed = [](const std::string& date, const std::string& time) {
        return std::vector<Field>{{0x0006, 7, 4, date}, {0x0007, 7, 3, time + '\0'},
                                  {0x005D, 7, 4, PentaxCipher(5074, date, time + '\0')}};
    };
    const auto day = [](unsigned year, unsigned month, unsigned dayOfMonth) {
        return U16(year, false) + Bytes({month, dayOfMonth});
    };
    const std::string noon = Bytes({12, 0, 0});
    std::vector<Field> dateTwice = PentaxFields(5074), dateTwiceMalformed = PentaxFields(5074),
                       timeTwice = PentaxFields(5074), dateLong = PentaxFields(5074), dateAscii = PentaxFields(5074),
                       dateShort = PentaxFields(5074), timeLong = PentaxFields(5074), timeByte = PentaxFields(5074),
                       countTwice = PentaxFields(5074), noTime = PentaxFields(5074);
    dateTwice.push_back(dateTwice[0]);
    dateTwiceMalformed.insert(dateTwiceMalformed.begin() + 1, Field{0x0006, 7, 3, kDate});
    timeTwice.push_back(timeTwice[1]);
    dateLong[0].type = 4;
    dateLong[0].count = 1;
    dateAscii[0].type = 2;
    dateShort[0].count = 3;
    timeLong[1].count = 4;
    timeByte[1].type = 1;
    countTwice.push_back(countTwice[2]);
    noTime.erase(noTime.begin() + 1);
    const struct {
        const char* name;
        std::vector<Field> fields;
        Count count;
        bool doubtful;
    } cases[] = {
        {"keys as written", PentaxFields(5074), 5074, false},
        {"time typed BYTE", timeByte, 5074, false},
        {"first day of 1990", keyed(day(1990, 1, 1), noon), 5074, false},
        {"29 February of a leap year", keyed(day(2012, 2, 29), noon), 5074, false},
        {"last second of a day", keyed(day(2013, 12, 31), Bytes({23, 59, 59})), 5074, false},
        {"date twice", dateTwice, kNone, true},
        {"date twice, once malformed", dateTwiceMalformed, kNone, true},
        {"time twice", timeTwice, kNone, true},
        {"date of type LONG", dateLong, kNone, true},
        {"date of type ASCII", dateAscii, kNone, true},
        {"date of 3 bytes", dateShort, kNone, true},
        {"time of 4 bytes", timeLong, kNone, true},
        {"no time", noTime, kNone, true},
        {"1989", keyed(day(1989, 12, 31), noon), kNone, true},
        {"month 0", keyed(day(2013, 0, 1), noon), kNone, true},
        {"month 13", keyed(day(2013, 13, 1), noon), kNone, true},
        {"day 0", keyed(day(2013, 1, 0), noon), kNone, true},
        {"31 April", keyed(day(2013, 4, 31), noon), kNone, true},
        {"29 February of a common year", keyed(day(2013, 2, 29), noon), kNone, true},
        {"hour 24", keyed(day(2013, 1, 25), Bytes({24, 0, 0})), kNone, true},
        {"minute 60", keyed(day(2013, 1, 25), Bytes({12, 60, 0})), kNone, true},
        {"second 60", keyed(day(2013, 1, 25), Bytes({12, 0, 60})), kNone, true},
        // No enciphered count: nothing to doubt.
        {"count twice", countTwice, kNone, false},
        {"no count", {PentaxFields(5074)[0], PentaxFields(5074)[1]}, kNone, false},
    };
    for (const bool little : {false, true}) {
        for (const auto& c : cases) {
            const std::string note = Aoc(little ? "II" : "MM", c.fields, little);
            const ShutterCounts counts = ReadNote(ReadPentaxNote, note, note.size(), little, "PENTAX", "PENTAX *ist DL");
            EXPECT_EQ(counts.count, c.count) << c.name << (little ? " II" : " MM");
            EXPECT_EQ(counts.why == NoCountReason::kCipherKeysDoubtful, c.doubtful)
                << c.name << (little ? " II" : " MM");
        }
    }
    // A K100D file's bytes (a note that says MM and is written II): 24757.
    const std::string k100d = Aoc("MM", {{0x0006, 7, 4, Bytes({0x07, 0xD9, 0x0C, 0x05})},
                                         {0x0007, 7, 3, Bytes({0x0D, 0x1A, 0x0B, 0x00})},
                                         {0x005D, 7, 4, Bytes({0xF5, 0x3C, 0x98, 0x4F})}},
                                  true);
    EXPECT_EQ(ReadNote(ReadPentaxNote, k100d, k100d.size(), false, "PENTAX", "PENTAX K100D").count, 24757u);
}

// Ricoh's newer notes: "RICOH\0", the byte order, the IFD at once, the
// Pentax layout. Other Ricoh notes are another family.
TEST(PentaxNote, RicohNotesInThePentaxLayout) {
    const std::string date = Bytes({0x07, 0xE4, 0x05, 0x11}), time = Bytes({0x0A, 0x14, 0x1E, 0x00});  // 2020-05-17 10:20:30
    const auto fields = [&](bool little) {
        return std::vector<Field>{{0x0006, 7, 4, date}, {0x0007, 7, 3, time}, {0x005D, 7, 4, Bytes({0xF2, 0x0F, 0xE0, 0x3C})},
                                  {0x0229, 2, 12, U32(0, little)}};
    };
    const auto ricoh = [&](const std::string& after, bool little) {
        return std::string("RICOH\0", 6) + after + Ifd(fields(little), little);
    };
    const struct {
        const char* name;
        std::string note;
        Count count;
    } cases[] = {
        {"II", ricoh("II", true), 1234},
        {"MM", ricoh("MM", false), 1234},
        {"says MM, written II", ricoh("MM", true), 1234},
        {"no byte order (another family)", ricoh(std::string("\x01\0", 2), true), kNone},
        {"Ricoh\\0 (another family)", "Ricoh\0\0\0" + Ifd(fields(true), true), kNone},
        {"no time", std::string("RICOH\0II", 8) + Ifd({fields(true)[0], fields(true)[2]}, true), kNone},
    };
    for (const auto& c : cases) {
        const auto* data = reinterpret_cast<const unsigned char*>(c.note.data());
        const MakerNote note{Span{data, c.note.size()}, true, tiff::OffsetBase{Span{data, c.note.size()}, 0},
                             "RICOH IMAGING COMPANY, LTD.", "RICOH GR III"};
        CameraFacts facts;
        EXPECT_EQ(ReadMakerNote(note, true, &facts).count, c.count) << c.name;
        // Where a Ricoh note's offsets count from is not documented: its serial is not read.
        EXPECT_STREQ(facts.serial, "") << c.name;
    }
}

}  // namespace
