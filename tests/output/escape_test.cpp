// How names and texts from files are shown to a person: one line, every
// byte visible, nothing a terminal would obey or hide, no two names shown
// alike, and the columns each takes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "output/escape.h"
#include "output/output.h"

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
        // Invisible format characters, each as its bytes: bidirectional
        // overrides, embeddings and isolates, which reorder what follows...
        {"photo_\xE2\x80\xAEgpj.exe", "photo_\\xe2\\x80\\xaegpj.exe"},                          // U+202E
        {"\xE2\x80\xAA" "a\xE2\x80\xAC\xE2\x81\xA6" "b\xE2\x81\xA9", "\\xe2\\x80\\xaaa\\xe2\\x80\\xac\\xe2\\x81\\xa6b\\xe2\\x81\\xa9"},
        {"\xE2\x80\x8F\xD8\x9C", "\\xe2\\x80\\x8f\\xd8\\x9c"},  // right-to-left mark, Arabic letter mark
        // ...and those that hide: zero-width space and joiner, word joiner,
        // byte order mark, soft hyphen, Mongolian vowel separator, tags.
        {"a\xE2\x80\x8B" "b\xE2\x80\x8D" "c\xE2\x81\xA0" "d\xEF\xBB\xBF", "a\\xe2\\x80\\x8bb\\xe2\\x80\\x8dc\\xe2\\x81\\xa0d\\xef\\xbb\\xbf"},
        {"soft\xC2\xADhyphen\xE1\xA0\x8E", "soft\\xc2\\xadhyphen\\xe1\\xa0\\x8e"},
        {"\xF3\xA0\x80\x81\xF3\xA0\x81\xA1", "\\xf3\\xa0\\x80\\x81\\xf3\\xa0\\x81\\xa1"},  // U+E0001, U+E0061
        {"\xEF\xBF\xB9\xF0\x9D\x85\xB3", "\\xef\\xbf\\xb9\\xf0\\x9d\\x85\\xb3"},          // U+FFF9, U+1D173
        {"line\xE2\x80\xA8para\xE2\x80\xA9", "line\\xe2\\x80\\xa8para\\xe2\\x80\\xa9"},  // separators
        // Visible characters stay: combining marks, emoji, spaces, private use.
        {"e\xCC\x81\xF0\x9F\x9A\x80\xC2\xA0\xEE\x80\x80", "e\xCC\x81\xF0\x9F\x9A\x80\xC2\xA0\xEE\x80\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapedForDisplay(c.text), c.shown) << c.shown;
}

// A Windows path as its users write it: the backslash, its separator, as it
// is; what EscapedForDisplay escapes as its code point between < and >, a
// form no Windows name can hold (no name holds a <, so a < is escaped too).
// Two different names are never shown alike.
TEST(EscapedWindowsPath, Cases) {
    const struct {
        std::string path;
        std::string shown;
    } cases[] = {
        {"D:\\Photos\\x.jpg", "D:\\Photos\\x.jpg"},
        {"\\\\?\\UNC\\server\\share\\a.jpg", "\\\\?\\UNC\\server\\share\\a.jpg"},
        {"D:\\\xE7\x85\xA7\xE7\x89\x87\\\xEC\x82\xAC.jpg", "D:\\\xE7\x85\xA7\xE7\x89\x87\\\xEC\x82\xAC.jpg"},
        {"D:\\photo_\xE2\x80\xAEgpj.exe", "D:\\photo_<U+202E>gpj.exe"},  // right-to-left override
        {"a\xE2\x80\x8B"
         "b\xC2\xAD"
         "c",
         "a<U+200B>b<U+00AD>c"},                                         // zero-width space, soft hyphen
        {"a\nb\x1b\x7f\xC2\x9B", "a<U+000A>b<U+001B><U+007F><U+009B>"},  // controls
        {"line\xE2\x80\xA8", "line<U+2028>"},
        {"\xF3\xA0\x80\x81", "<U+E0001>"},             // a tag
        {"lone\xED\xA0\x80.jpg", "lone<U+D800>.jpg"},  // a surrogate alone (WTF-8)
        {"\xFF\xC3(", "<xFF><xC3>("},                  // bytes that are no character
        {"<U+202E>", "<U+003C>U+202E>"},               // not the character it names
        {"a/b\\\\c", "a/b\\\\c"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapedWindowsPath(c.path), c.shown) << c.shown;
}

// The columns a terminal gives each kind of character.
// A Windows name holding a surrogate alone is held as WTF-8: the three bytes
// of that surrogate are not UTF-8, so JSON and CSV give U+FFFD for each in
// the path and the name's exact bytes in path_hex; a valid name has none.
TEST(JsonAndCsvPath, SurrogateAloneGoesToPathHex) {
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        std::string name;
        std::string json;
        std::string csv;
    } cases[] = {
        {"a\xED\xA0\x80.jpg", "\"path\":\"a" + fffd + fffd + fffd + ".jpg\",\"path_hex\":\"61eda0802e6a7067\"",
         "a" + fffd + fffd + fffd + ".jpg,61eda0802e6a7067,"},
        {"\xED\xB0\x80\xED\xA0\xBD", "\"path\":\"" + fffd + fffd + fffd + fffd + fffd + fffd + "\",\"path_hex\":\"edb080eda0bd\"",
         fffd + fffd + fffd + fffd + fffd + fffd + ",edb080eda0bd,"},
        {"\xF0\x9F\x98\x80\xEA\xB0\x80.jpg", "\"path\":\"\xF0\x9F\x98\x80\xEA\xB0\x80.jpg\"", "\xF0\x9F\x98\x80\xEA\xB0\x80.jpg,,"},
    };
    for (const auto& c : cases) {
        std::string json;
        AppendJsonPath(&json, c.name);
        EXPECT_EQ(json, c.json);
        std::string csv;
        AppendCsvLine(&csv, c.name, Examination());
        EXPECT_EQ(csv.substr(0, c.csv.size()), c.csv);
    }
}

TEST(DisplayWidth, Cases) {
    const struct {
        const char* text;
        std::size_t columns;
    } cases[] = {
        {"abc", 3},
        {"\xE5\xBF\xAB\xE9\x97\xA8", 4},                  // CJK ideographs
        {"\xEF\xBC\xA1\xEF\xBD\xB1", 3},                  // fullwidth A, halfwidth katakana
        {"\xEA\xB0\x80\xF0\xA0\x80\x80", 4},              // Hangul syllable, CJK Extension B
        {"\xF0\x9F\x98\x80\xF0\x9F\x9A\x80", 4},          // emoji U+1F600, U+1F680
        {"\xE2\x98\x94\xE2\x98\x80", 3},                  // U+2614 wide, U+2600 not
        {"e\xCC\x81", 1},                                 // combining acute
        {"\xE0\xB8\x81\xE0\xB8\xB4", 1},                  // Thai consonant and vowel sign above
        {"\xD7\xA9\xD7\x81", 1},                          // Hebrew letter and point
        {"\xE3\x81\x8B\xE3\x82\x99", 2},                  // kana and combining voiced mark
        {"\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", 2},      // a Hangul syllable decomposed (NFD)
        {"a\xE2\x80\x8B" "b\xE2\x80\x8D", 2},             // zero-width space, joiner
        {"\xFF", 1},                                      // a byte that is not UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.columns) << EscapedForDisplay(c.text);
}

// Make, model, serial and date are texts from the file: on the line for a
// person and in the summary they are escaped as names are, whatever the
// reading let through.
TEST(HumanOutput, CameraTextsAreEscaped) {
    Examination examination;
    examination.status = ExamineStatus::kCount;
    examination.count = 5;
    examination.method = CountMethod::kExif;
    std::snprintf(examination.camera.make, sizeof examination.camera.make, "Mak\xE2\x80\xAE" "er");
    std::snprintf(examination.camera.model, sizeof examination.camera.model, "\x1b]0;x\x07M1");
    std::snprintf(examination.camera.serial, sizeof examination.camera.serial, "1\n2\xE2\x81\xA6");
    std::snprintf(examination.camera.taken, sizeof examination.camera.taken, "2021\xE2\x80\x8B");
    std::string out;
    HumanLines({"a.jpg"}).Append(&out, "a.jpg", examination);
    EXPECT_EQ(out,
              "          5  a.jpg  Mak\\xe2\\x80\\xaeer \\x1b]0;x\\x07M1, serial 1\\n2\\xe2\\x81\\xa6"
              "  2021\\xe2\\x80\\x8b\n");

    BodySummary body;
    body.make = examination.camera.make;
    body.model = examination.camera.model;
    body.serial = examination.camera.serial;
    body.files = body.countedFiles = 1;
    body.lowest = body.highest = DatedCount{5, examination.camera.taken};
    body.latest = body.earliest = BodyPhoto{5, examination.camera.taken};
    body.firmware = "1.0\x1b";
    std::string table;
    AppendSummaryHuman(&table, {body});
    EXPECT_EQ(table,
              "Mak\\xe2\\x80\\xaeer \\x1b]0;x\\x07M1, serial 1\\n2\\xe2\\x81\\xa6, firmware 1.0\\x1b:"
              " 1 file, 1 with a count\n"
              "  latest  5  2021\\xe2\\x80\\x8b\n");
    // A body without a count is named by its maker, escaped too.
    body.countedFiles = 0;
    table.clear();
    AppendSummaryHuman(&table, {body});
    EXPECT_EQ(table, "No count in the files of 1 body:\n  Mak\\xe2\\x80\\xaeer: 1 body, 1 file\n");
}

}  // namespace
