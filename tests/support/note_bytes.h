// Builders of maker notes the tests share: the Pentax cipher and notes, the
// Sony cipher, blocks and notes, Canon notes of one entry, and the readings
// of notes and files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "examine/makernote/makernote.h"
#include "examine/structure/structure.h"
#include "tests/support/tiff_bytes.h"

namespace note_bytes {

using Count = std::optional<std::uint32_t>;
constexpr Count kNone = std::nullopt;

using tiff_bytes::Bytes;
using tiff_bytes::Field;
using tiff_bytes::Ifd;
using tiff_bytes::U16;
using tiff_bytes::U32;

// `note` at the start of `file` (offsets in its entries count from file's start).
inline ShutterCounts ReadNote(ShutterCounts (*read)(const MakerNote&), const std::string& file, std::size_t noteLength,
                              bool little, std::string_view make, std::string_view model) {
    const auto* data = reinterpret_cast<const unsigned char*>(file.data());
    MakerNote note;
    note.note = Span{data, std::min(noteLength, file.size())};
    note.little = little;
    note.base = tiff::OffsetBase{Span{data, file.size()}, 0};
    note.make = make;
    note.model = model;
    return read(note);
}

// ---- Pentax

// The count as stored: XOR with the date and with the complement of the
// time padded by a zero byte, all big-endian.
inline std::string PentaxCipher(std::uint32_t count, const std::string& date, const std::string& time) {
    const auto be = [](const std::string& s) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
               static_cast<unsigned char>(s[1]) << 16 | static_cast<unsigned char>(s[2]) << 8 |
               static_cast<unsigned char>(s[3]);
    };
    return U32(count ^ be(date) ^ ~be(time.substr(0, 3) + '\0'), false);
}

inline const std::string kDate = Bytes({0x07, 0xDD, 0x01, 0x19});  // 2013-01-25
inline const std::string kTime = Bytes({0x10, 0x2C, 0x0E, 0x00});  // 16:44:14

inline std::vector<Field> PentaxFields(std::uint32_t count) {
    return {{0x0006, 7, 4, kDate}, {0x0007, 7, 3, kTime}, {0x005D, 7, 4, PentaxCipher(count, kDate, kTime)}};
}

inline std::string Aoc(const std::string& order, const std::vector<Field>& fields, bool little) {
    return std::string("AOC\0", 4) + order + Ifd(fields, little);
}

// ---- Sony

inline unsigned char SonyEncipher(unsigned char b) { return b < 249 ? static_cast<unsigned char>(b * b * b % 249) : b; }

// A 256-byte 0x9050 block with `value` little-endian at `offset`, enciphered.
inline std::string SonyBlock(std::uint16_t offset, std::uint32_t value, unsigned char first = 0) {
    std::string plain(256, '\0');
    plain[0] = static_cast<char>(first);
    plain.replace(offset, 4, U32(value, true));
    std::string block;
    for (const char c : plain) block.push_back(static_cast<char>(SonyEncipher(static_cast<unsigned char>(c))));
    return block;
}

// "SONY DSC \0\0\0", an IFD holding 0x9050 (plus one entry before it), then
// the block, whose offset counts from the start (the TIFF, in a file).
inline std::string SonyNote(const std::string& block, bool little, const char* header = "SONY DSC \0\0\0",
                            std::uint16_t type = 7) {
    const std::string head(header, 12);
    const std::size_t ifdLength = 2 + 2 * 12 + 4;
    const std::uint32_t blockAt = static_cast<std::uint32_t>(head.size() + ifdLength);
    return head +
           Ifd({{0x0102, 4, 1, U32(0, little)}, {0x9050, type, static_cast<std::uint32_t>(block.size()), U32(blockAt, little)}},
               little) +
           block;
}

// The Sony note with its block's offset moved by `at`.
inline std::string SonyNoteAt(std::uint32_t at, std::uint16_t offset, std::uint32_t value, bool little) {
    std::string note = SonyNote(SonyBlock(offset, value), little);
    note.replace(12 + 2 + 12 + 8, 4, U32(12 + 30 + at, little));
    return note;
}

// ---- Canon

// A Canon note: the IFD at once, then the value of its one entry.
inline std::string CanonNote(std::uint16_t tag, std::uint16_t type, const std::string& value, bool little) {
    const unsigned size = type == 3 || type == 8 ? 2 : type == 4 ? 4 : 1;
    const std::uint32_t count = static_cast<std::uint32_t>(value.size() / size);
    const std::uint32_t valueAt = 2 + 2 * 12 + 4;
    return Ifd({{0x0001, 3, 1, U32(0, little)}, {tag, type, count, U32(valueAt, little)}}, little) + value;
}

// Camera information of `size` bytes with `stored` (4 bytes) at 0x176.
inline std::string CameraInfo(const std::string& stored, std::size_t size = 0x600) {
    std::string info(size, '\0');
    if (size >= 0x17A) info.replace(0x176, 4, stored);
    return info;
}

// ---- Whole files

// Reads `file` as the command line and the page do: its first block, then
// what each pass says it needs, each pass over a buffer of exactly the bytes
// brought in, so that a read past them finds no bytes of the file (and is
// caught under AddressSanitizer).
inline StructuredReading ReadInPasses(const std::string& file) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    std::uint64_t loaded = NextStructurePrefix(0, file.size());
    for (int pass = 0; pass < 16; ++pass) {
        const std::vector<unsigned char> prefix(bytes, bytes + loaded);
        const StructurePass result = ReadStructurePass(prefix.data(), prefix.size(), file.size());
        if (result.needEnd == 0) return result.reading;
        EXPECT_GT(result.needEnd, loaded);
        loaded = NextStructurePrefix(result.needEnd, file.size());
    }
    ADD_FAILURE() << "the reading kept asking for more";
    return StructuredReading();
}

}  // namespace note_bytes
