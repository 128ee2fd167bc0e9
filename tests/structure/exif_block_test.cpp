// The camera a block names: IFD0's Make and Model, or IFD1's where IFD0 has
// no such entry (a file edited to drop IFD0's Model, as a NEX-5N sample
// is); the maker note is then read for the body IFD1 names.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/note_bytes.h"

namespace {

using namespace note_bytes;
using tiff_bytes::IfdSize;
using tiff_bytes::TiffHeader;

// A text entry whose value (with its NUL) lies at `at`.
Field Text(std::uint16_t tag, const std::string& text, std::uint32_t at, bool little, std::uint16_t type = 2) {
    return {tag, type, static_cast<std::uint32_t>(text.size() + 1), U32(at, little)};
}

struct Layout {
    std::vector<std::pair<std::uint16_t, std::string>> ifd0, ifd1;  // texts of each IFD
    std::optional<std::uint32_t> ifd1At;                             // IFD1's offset as IFD0 states it, if not where it lies
    std::uint16_t ifd1Type = 2;
};

// Header, IFD0 (its texts and the Exif IFD), IFD1 (its texts), the texts,
// the Exif IFD with a Sony note holding 30 at 0x32 of its 0x9050 block.
std::string File(const Layout& layout, bool little) {
    const std::uint32_t ifd1At = 8 + IfdSize(layout.ifd0.size() + 1);
    std::uint32_t textAt = ifd1At + IfdSize(layout.ifd1.size());
    std::string texts;
    std::vector<Field> ifd0, ifd1;
    for (const auto& [tag, text] : layout.ifd0) {
        ifd0.push_back(Text(tag, text, textAt + static_cast<std::uint32_t>(texts.size()), little));
        texts += text + '\0';
    }
    for (const auto& [tag, text] : layout.ifd1) {
        ifd1.push_back(Text(tag, text, textAt + static_cast<std::uint32_t>(texts.size()), little, layout.ifd1Type));
        texts += text + '\0';
    }
    const std::uint32_t exifAt = textAt + static_cast<std::uint32_t>(texts.size());
    const std::uint32_t noteAt = exifAt + IfdSize(1);
    const std::string note = SonyNoteAt(noteAt, 0x32, 30, little);
    ifd0.push_back({0x8769, 4, 1, U32(exifAt, little)});
    return TiffHeader(little) + Ifd(ifd0, little, layout.ifd1At.value_or(ifd1At)) + Ifd(ifd1, little) + texts +
           Ifd({{0x927C, 7, static_cast<std::uint32_t>(note.size()), U32(noteAt, little)}}, little) + note;
}

TEST(ExifCamera, Ifd1NamesTheBodyWhereIfd0DoesNot) {
    const std::vector<std::pair<std::uint16_t, std::string>> sony = {{0x010F, "SONY"}};
    for (const bool little : {true, false}) {
        const struct {
            const char* name;
            Layout layout;
            const char* make;
            const char* model;
            Count count;
        } cases[] = {
            {"Model in IFD1 only", {sony, {{0x0110, "NEX-5N"}}, std::nullopt, 2}, "SONY", "NEX-5N", 30},
            {"Make and Model in IFD1 only", {{}, {{0x010F, "SONY"}, {0x0110, "NEX-5N"}}, std::nullopt, 2}, "SONY", "NEX-5N",
             30},
            {"IFD0's Model wins", {{{0x010F, "SONY"}, {0x0110, "NEX-7"}}, {{0x0110, "ILCE-1"}}, std::nullopt, 2}, "SONY",
             "NEX-7", 30},
            {"IFD1's Model not text", {sony, {{0x0110, "NEX-5N"}}, std::nullopt, 7}, "SONY", "", kNone},
            {"IFD1 past the end", {sony, {{0x0110, "NEX-5N"}}, 0xFFFFFF00, 2}, "SONY", "", kNone},
            {"IFD1 is IFD0", {sony, {{0x0110, "NEX-5N"}}, 8, 2}, "SONY", "", kNone},
            {"no IFD1", {sony, {{0x0110, "NEX-5N"}}, 0, 2}, "SONY", "", kNone},
        };
        for (const auto& c : cases) {
            const std::string file = File(c.layout, little);
            const StructuredReading reading = tiff_bytes::ReadBytes(file);
            EXPECT_STREQ(reading.camera.make, c.make) << c.name;
            EXPECT_STREQ(reading.camera.model, c.model) << c.name;
            EXPECT_EQ(reading.counts.count, c.count) << c.name << (little ? " II" : " MM");
            EXPECT_TRUE(ReadInPasses(file) == reading) << c.name;
        }
    }
}

}  // namespace
