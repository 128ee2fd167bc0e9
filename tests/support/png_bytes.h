// Builders of PNG and PGF files for the tests: chunks with their CRCs, zlib
// streams, and Exif as the hex text of a raw profile, laid out as
// ImageMagick writes it.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/support/tiff_bytes.h"

namespace png_bytes {

inline const std::string kSignature("\x89PNG\r\n\x1A\n", 8);

// A chunk of `type` holding `data`, its CRC of type and data as PNG has it
// (or that CRC with its last bit turned, for a damaged chunk).
inline std::string Chunk(const std::string& type, const std::string& data, bool damagedCrc = false) {
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type.data()), static_cast<uInt>(type.size()));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    if (damagedCrc) crc ^= 1;
    return tiff_bytes::U32(static_cast<std::uint32_t>(data.size()), false) + type + data +
           tiff_bytes::U32(static_cast<std::uint32_t>(crc), false);
}

// A PNG of one grey pixel whose chunks between IHDR and IEND are `chunks`.
inline std::string Png(const std::string& chunks) {
    const std::string header = tiff_bytes::U32(1, false) + tiff_bytes::U32(1, false) + std::string("\x08\0\0\0\0", 5);
    return kSignature + Chunk("IHDR", header) + chunks + Chunk("IEND", "");
}

// An IDAT of `size` bytes (not a real image: the reading never looks inside).
inline std::string Idat(std::size_t size) { return Chunk("IDAT", std::string(size, '\x5A')); }

// `text` as one zlib stream.
inline std::string Deflated(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), 9);
    out.resize(size);
    return out;
}

// A raw profile's text: "\n", the name, "\n", the length as "%8lu", "\n",
// then two hex digits a byte, `perLine` digits to a line, each line ended
// by `lineEnd`.
inline std::string RawProfileText(const std::string& bytes, const std::string& name = "exif", bool upper = false,
                                  std::size_t perLine = 72, const std::string& lineEnd = "\n") {
    char length[32];
    std::snprintf(length, sizeof length, "%8lu", static_cast<unsigned long>(bytes.size()));
    std::string text = "\n" + name + "\n" + length + "\n";
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::size_t onLine = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += digits[byte >> 4];
        text += digits[byte & 15];
        onLine += 2;
        if (onLine >= perLine) {
            text += lineEnd;
            onLine = 0;
        }
    }
    return text + lineEnd;
}

inline const std::string kExifKeyword = "Raw profile type exif";
inline const std::string kApp1Keyword = "Raw profile type APP1";

inline std::string Text(const std::string& keyword, const std::string& text) {
    return Chunk("tEXt", keyword + '\0' + text);
}
// zTXt: the keyword, its NUL, compression method 0, the zlib stream.
inline std::string Ztxt(const std::string& keyword, const std::string& text) {
    return Chunk("zTXt", keyword + '\0' + '\0' + Deflated(text));
}
// The same with the compressed bytes as given.
inline std::string ZtxtStream(const std::string& keyword, const std::string& stream) {
    return Chunk("zTXt", keyword + '\0' + '\0' + stream);
}
// iTXt: the keyword, compression flag and method, a language tag and a
// translated keyword, the text (compressed or not).
inline std::string Itxt(const std::string& keyword, const std::string& text, bool compressed) {
    return Chunk("iTXt", keyword + '\0' + (compressed ? std::string("\x01\0", 2) : std::string(2, '\0')) + "en" + '\0' +
                             "exif" + '\0' + (compressed ? Deflated(text) : text));
}

// The bytes of a JPEG's first Exif segment, its identifier and all; empty
// when it has none.
inline std::string ExifSegmentOf(const std::string& jpeg) {
    for (std::size_t at = 2; at + 4 <= jpeg.size();) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        const std::size_t length = static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]);
        if (marker == 0xE1 && jpeg.compare(at + 4, 6, std::string("Exif\0\0", 6)) == 0) return jpeg.substr(at + 4, length - 2);
        at += 2 + length;
    }
    return "";
}

// A PGF of version 0x36 (hSize of 32 bits) whose header's user data is
// `userData`, after a colour table of `tableBytes` in indexed mode (2); 0
// and any other mode: none. The image levels after the header are left out.
inline std::string Pgf(const std::string& userData, std::uint8_t mode = 3, std::size_t tableBytes = 0,
                       std::uint8_t version = 0x36) {
    std::string header = tiff_bytes::U32(640, true) + tiff_bytes::U32(480, true) + std::string{2, 0, 24, 3} +
                         std::string(1, static_cast<char>(mode)) + std::string(3, '\0');
    header += std::string(tableBytes, '\0') + userData;
    const bool wide = (version & 0x20) != 0;
    const std::string size = wide ? tiff_bytes::U32(static_cast<std::uint32_t>(header.size()), true)
                                  : tiff_bytes::U16(static_cast<std::uint32_t>(header.size()), true);
    return "PGF" + std::string(1, static_cast<char>(version)) + size + header + std::string(64, '\x11');
}

}  // namespace png_bytes
