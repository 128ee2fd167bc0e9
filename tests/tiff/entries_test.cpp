// The entries of a directory found in one walk (FindEntries) are those a
// search for each tag alone finds (FindEntry): the first of each tag, none
// for a tag the directory lacks, also where tags share their low bits; and
// nothing from a directory whose entries are not all in hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "examine/tiff/tiff.h"
#include "tests/support/tiff_bytes.h"

namespace {

using tiff_bytes::Field;
using tiff_bytes::U32;

const unsigned char* BytesOf(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::string ValueOf(const tiff::Entry& entry) {
    const std::optional<std::string_view> chars = entry.value.Chars();
    return chars ? std::string(*chars) : std::string("(none)");
}

}  // namespace

TEST(Entries, OneWalkFindsWhatEachSearchFinds) {
    // 0x0150 and 0x0110 share their low six bits, and so do 0x8769 and 0x0129.
    constexpr std::uint16_t kTags[] = {0x010F, 0x0110, 0x0131, 0x02BC, 0x8769, 0xC634, 0x9003};
    for (const bool little : {true, false}) {
        const std::string ifd = tiff_bytes::Ifd(
            {
                Field{0x0150, 3, 1, U32(1, little)},
                Field{0x010F, 2, 4, std::string("Mak\0", 4)},
                Field{0x0129, 3, 2, U32(2, little)},
                Field{0x0110, 2, 4, std::string("Mod\0", 4)},
                Field{0x010F, 2, 4, std::string("Two\0", 4)},  // a second Make: the first stands
                Field{0x0131, 7, 3, std::string("abc\0", 4)},
                Field{0x9003, 4, 1, U32(7, little)},
                Field{0x9003, 4, 1, U32(8, little)},
            },
            little);
        const tiff::Ifd whole{Span{BytesOf(ifd), ifd.size()}, little, 0};
        tiff::Entry entries[std::size(kTags)];
        bool found[std::size(kTags)];
        ASSERT_TRUE(tiff::FindEntries(whole, kTags, entries, found));
        for (std::size_t i = 0; i < std::size(kTags); ++i) {
            tiff::Entry alone;
            const bool foundAlone = tiff::FindEntry(whole, kTags[i], &alone);
            EXPECT_EQ(found[i], foundAlone) << kTags[i];
            if (!found[i] || !foundAlone) continue;
            EXPECT_EQ(entries[i].type, alone.type) << kTags[i];
            EXPECT_EQ(entries[i].count, alone.count) << kTags[i];
            EXPECT_EQ(ValueOf(entries[i]), ValueOf(alone)) << kTags[i];
            EXPECT_EQ(entries[i].little, alone.little) << kTags[i];
        }
        EXPECT_EQ(ValueOf(entries[0]), std::string("Mak\0", 4));
        EXPECT_EQ(ValueOf(entries[6]), U32(7, little));
        EXPECT_FALSE(found[3] || found[4] || found[5]);

        // The entries cut short by the bytes in hand: none found, and the bytes needed said.
        BytesInHand inHand{BytesOf(ifd), ifd.size() - 10};
        const tiff::Ifd partial{Span{BytesOf(ifd), ifd.size(), &inHand}, little, 0};
        EXPECT_FALSE(tiff::FindEntries(partial, kTags, entries, found));
        for (const bool each : found) EXPECT_FALSE(each);
        EXPECT_EQ(inHand.needEnd, ifd.size() - 4);
    }
}

TEST(Entries, EmptyAndMissingDirectories) {
    constexpr std::uint16_t kTags[] = {0x010F, 0x0110};
    tiff::Entry entries[2];
    bool found[2];
    const std::string empty = tiff_bytes::Ifd({}, true);
    EXPECT_TRUE(tiff::FindEntries(tiff::Ifd{Span{BytesOf(empty), empty.size()}, true, 0}, kTags, entries, found));
    EXPECT_FALSE(found[0] || found[1]);
    // A count of entries that runs past the bytes.
    const std::string cut = tiff_bytes::U16(3, true) + std::string(12, '\0');
    EXPECT_FALSE(tiff::FindEntries(tiff::Ifd{Span{BytesOf(cut), cut.size()}, true, 0}, kTags, entries, found));
    EXPECT_FALSE(tiff::FindEntries(tiff::Ifd{Span(), true, 0}, kTags, entries, found));
}
