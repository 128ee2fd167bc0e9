#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "examine/examine.h"
#include "examine/rule/scan.h"
#include "tests/support/test_bytes.h"

namespace {

std::string Entry(unsigned char high, unsigned char low) { return CountEntry(high * 256u + low); }

std::string Filler(std::size_t n) { return std::string(n, '\x55'); }

struct ScanCase {
    const char* name;
    std::string buffer;
    std::string expected;  // the report bytes
};

std::vector<ScanCase> ScanCases() {
    const std::string pattern = CountEntry(0).substr(0, 10);
    return {
        {"empty buffer", "", ""},
        {"no occurrence", Filler(1000), ""},
        {"shorter than 12 bytes", Entry(0x04, 0xD2).substr(0, 11), ""},
        {"at offset 0", Entry(0x04, 0xD2), kCountLabel + "1234\r\n"},
        {"in the middle", Filler(5000) + Entry(0x01, 0x00) + Filler(5000), kCountLabel + "256\r\n"},
        {"count bytes end the buffer", Filler(77) + Entry(0x00, 0x07), kCountLabel + "7\r\n"},
        {"one count byte past the end", Filler(77) + pattern + "\x01", ""},
        {"both count bytes past the end", Filler(77) + pattern, ""},
        {"zero", Entry(0x00, 0x00), kCountLabel + "0\r\n"},
        {"largest", Entry(0xFF, 0xFF), kCountLabel + "65535\r\n"},
        {"first of two", Filler(3) + Entry(0x00, 0x02) + Filler(9) + Entry(0x00, 0x03), kCountLabel + "2\r\n"},
        {"value of 65536 or more is skipped for a later one",
         std::string("\x00\xA7\x00\x04\x00\x00\x00\x01\x00\x01\x00\x00", 12) + Filler(4) + Entry(0x00, 0x09),
         kCountLabel + "9\r\n"},
        {"value of 65536 or more alone", std::string("\x00\xA7\x00\x04\x00\x00\x00\x01\x00\x01\x00\x00", 12), ""},
        {"little-endian entry", std::string("\xA7\x00\x04\x00\x01\x00\x00\x00\x05\x00\x00\x00", 12), ""},
        {"self-overlapping prefix", std::string("\x00\xA7\x00", 3) + Entry(0x00, 0x2A), kCountLabel + "42\r\n"},
        {"pattern repeated at every byte offset nearby",
         std::string("\x00\x00\x00\xA7\x00\x04\x00\x00\x00\x00\x01\x00", 12) + Entry(0x12, 0x34),
         kCountLabel + "4660\r\n"},
    };
}

TEST(ScanForCount, WritesTheFirstCompleteEntry) {
    for (const ScanCase& c : ScanCases()) {
        std::ostringstream report;
        const auto* data = reinterpret_cast<const unsigned char*>(c.buffer.data());
        EXPECT_TRUE(ScanForCount(data, static_cast<std::uint32_t>(c.buffer.size()), kCountEntryPattern,
                                 kCountEntryPatternLength, report))
            << c.name;
        EXPECT_EQ(report.str(), c.expected) << c.name;
    }
}

TEST(FindCountEntry, AgreesWithTheReferenceOnEveryCase) {
    for (const ScanCase& c : ScanCases()) {
        const auto* data = reinterpret_cast<const unsigned char*>(c.buffer.data());
        EXPECT_EQ(FindCountEntry(data, c.buffer.size(), kCountEntryPattern, kCountEntryPatternLength),
                  FindCountEntryReference(data, c.buffer.size(), kCountEntryPattern, kCountEntryPatternLength))
            << c.name;
    }
}

TEST(FindCountEntry, MatchesNearTheEnd) {
    // The entry's last byte at 12, 11 and 10 bytes before the end of the buffer.
    for (const std::size_t tail : {0u, 1u, 2u}) {
        const std::string buffer = Filler(40) + Entry(0x00, 0x01).substr(0, 10 + tail);
        const auto* data = reinterpret_cast<const unsigned char*>(buffer.data());
        const std::size_t expected = tail == 2 ? 40 : kNoMatch;
        EXPECT_EQ(FindCountEntry(data, buffer.size(), kCountEntryPattern, kCountEntryPatternLength), expected) << tail;
        EXPECT_EQ(FindCountEntryReference(data, buffer.size(), kCountEntryPattern, kCountEntryPatternLength), expected)
            << tail;
    }
}

TEST(FindCountEntry, OtherPatternsAndLengths) {
    const std::string buffer = "abcabcabd" "XY";
    const auto* data = reinterpret_cast<const unsigned char*>(buffer.data());
    const struct {
        std::string pattern;
        std::size_t expected;
    } cases[] = {
        {"abcabd", 3}, {"", 0}, {"b", 1}, {"abd", 6}, {"abdX", kNoMatch}, {"zz", kNoMatch},
        {"abcabcabdXY", kNoMatch}, {"abcabcabdXYZ", kNoMatch},
    };
    for (const auto& c : cases) {
        const auto* pattern = reinterpret_cast<const unsigned char*>(c.pattern.data());
        EXPECT_EQ(FindCountEntry(data, buffer.size(), pattern, c.pattern.size()), c.expected) << c.pattern;
        EXPECT_EQ(FindCountEntryReference(data, buffer.size(), pattern, c.pattern.size()), c.expected) << c.pattern;
    }
}

}  // namespace
