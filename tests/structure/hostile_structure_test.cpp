// Structures made to cost time: the reading's work stays bounded by the
// file's bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <string>

#include "examine/structure/structure.h"

namespace {

std::string BigEndian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>(value >> (8 * i)));
    return out;
}

std::string Box(const char* type, const std::string& content) {
    return BigEndian(static_cast<std::uint32_t>(8 + content.size()), 4) + type + content;
}

// A HEIF file whose item locations (version 2) list `items` items of 65535
// extents each, with every field of an extent 0 bytes wide: the extents take
// no bytes, so walking them one by one costs 65535 steps per 10 bytes of file.
std::string HeifWithEmptyExtents(std::uint32_t items) {
    const std::string infe = Box("infe", std::string("\x02\0\0\0", 4) + BigEndian(1, 2) + BigEndian(0, 2) + "Exif");
    const std::string iinf = Box("iinf", std::string(4, '\0') + BigEndian(1, 2) + infe);
    std::string locations = std::string("\x02\0\0\0", 4) + std::string(2, '\0') + BigEndian(items, 4);
    for (std::uint32_t item = 0; item < items; ++item)
        locations += BigEndian(2 + item, 4) + BigEndian(0, 2) + BigEndian(0, 2) + "\xFF\xFF";
    const std::string meta = Box("meta", std::string(4, '\0') + iinf + Box("iloc", locations));
    return Box("ftyp", std::string("heic\0\0\0\0heic", 12)) + meta;
}

TEST(HostileStructure, ItemLocationsWithEmptyExtentsAreReadInOnePass) {
    // 10 MiB of item locations: 7 * 10^10 steps if the empty extents were
    // walked, a quarter of an hour; read in one pass, well under a second. A
    // SIGALRM ends a reading that has not finished after 60 s.
    const std::string file = HeifWithEmptyExtents(1u << 20);
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    EXPECT_EXIT(
        {
            alarm(60);
            _exit(ReadStructure(bytes, file.size()).counts.count ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
