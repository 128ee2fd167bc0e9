// How names are shown to a person: one line, every byte visible, nothing a
// terminal would obey, and no two names shown alike.
#include <gtest/gtest.h>

#include <string>

#include "cli/escape.h"

namespace {

TEST(EscapedForDisplay, Cases) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"IMG_1.jpg", "IMG_1.jpg"},
        {"\xE7\x85\xA7\xE7\x89\x87.jpg", "\xE7\x85\xA7\xE7\x89\x87.jpg"},  // valid UTF-8 stays
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {"IMG_1.jpg\n\xE5\xBF\xAB: 99999", "IMG_1.jpg\\n\xE5\xBF\xAB: 99999"},
        {"\x1b[2J\x07\x7f", "\\x1b[2J\\x07\\x7f"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\xC2\x9B" "31m", "\\xc2\\x9b31m"},            // C1 control: CSI
        {"\xFF\xC3(\xE2\x82", "\\xff\\xc3(\\xe2\\x82"},  // not UTF-8, a cut sequence
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},             // a surrogate
        {"back\\slash", "back\\\\slash"},
        {"\\x41", "\\\\x41"},                             // not the same as "A" shown
    };
    for (const auto& c : cases) EXPECT_EQ(EscapedForDisplay(c.text), c.shown) << c.shown;
}

}  // namespace
