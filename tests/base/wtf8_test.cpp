// WTF-8: every UTF-16 name, valid or not, held as bytes and given back
// exactly; bytes that are not WTF-8 are told apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/wtf8.h"

namespace {

using Units = std::u16string;

std::string Encode(const Units& units) { return Wtf8FromUtf16(units.data(), units.size()); }

TEST(Wtf8, FromUtf16) {
    const struct {
        Units units;
        std::string bytes;
    } cases[] = {
        {u"", ""},
        {u"a.jpg", "a.jpg"},
        {u"\u00e9", "\xC3\xA9"},                  // two bytes
        {u"\uac00\u0939", "\xEA\xB0\x80\xE0\xA4\xB9"},  // Hangul, Devanagari: three
        {u"\U0001F600", "\xF0\x9F\x98\x80"},      // a pair: one character of four
        {Units{0xD800}, "\xED\xA0\x80"},          // a lead surrogate alone
        {Units{0xDFFF}, "\xED\xBF\xBF"},          // a trail surrogate alone
        {Units{0xDC00, 0xD800}, "\xED\xB0\x80\xED\xA0\x80"},  // in the wrong order: two lone ones
        {Units{0xD83D, 'x', 0xDE00}, "\xED\xA0\xBD" "x" "\xED\xB8\x80"},
        {Units{'a', 0xD83D}, "a\xED\xA0\xBD"},    // a lead at the end
    };
    for (const auto& c : cases) EXPECT_EQ(Encode(c.units), c.bytes) << c.bytes;
}

// Every string of up to three units drawn from the edges of each range comes
// back exactly.
TEST(Wtf8, EveryUnitSequenceComesBack) {
    const std::vector<char16_t> edges = {0x0000, 0x0041, 0x007F, 0x0080, 0x07FF, 0x0800, 0xD7FF, 0xD800,
                                         0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF};
    std::vector<Units> strings = {Units()};
    for (int length = 0; length < 3; ++length) {
        std::vector<Units> longer;
        for (const Units& s : strings)
            for (const char16_t unit : edges) longer.push_back(s + unit);
        strings.insert(strings.end(), longer.begin(), longer.end());
    }
    for (const Units& units : strings) {
        Units back;
        ASSERT_TRUE(Utf16FromWtf8(Encode(units), &back)) << Encode(units);
        ASSERT_EQ(back, units) << Encode(units);
    }
}

// Bytes no UTF-16 gives: each stray byte becomes U+FFFD and the answer is false.
TEST(Wtf8, BytesThatAreNotWtf8) {
    const struct {
        std::string bytes;
        Units units;
    } cases[] = {
        {"\xFF" "a", Units{0xFFFD, 'a'}},
        {"\xC0\x80", Units{0xFFFD, 0xFFFD}},                  // overlong NUL
        {"\xE2\x82", Units{0xFFFD, 0xFFFD}},                  // cut short
        {"\xF4\x90\x80\x80", Units{0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // past U+10FFFF
        // A pair spelled as two lone surrogates: one character has one form.
        {"\xED\xA0\xBD\xED\xB8\x80", Units{0xD83D, 0xFFFD, 0xFFFD, 0xFFFD}},
    };
    for (const auto& c : cases) {
        Units units;
        EXPECT_FALSE(Utf16FromWtf8(c.bytes, &units)) << c.bytes;
        EXPECT_EQ(units, c.units) << c.bytes;
    }
}

}  // namespace
