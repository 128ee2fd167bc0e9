// The shutter count read from a file's structure rather than found by the
// byte rule: container -> Exif TIFF -> IFD0 -> Exif IFD (0x8769) -> maker
// note (0x927C) -> the maker note's own TIFF -> its IFD0 entry 0x00A7, LONG,
// count 1, read in that TIFF's byte order as a full 32-bit value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// Pure readers over a byte range: no I/O, no state. Every offset taken from
// the bytes is checked against the range; a damaged file gives no count.

// Any file whose container is known: JPEG, the .exv metadata file, TIFF and
// TIFF-structured raw files, WebP, ISOBMFF (HEIF/HEIC/AVIF items, CR3) and
// JPEG 2000. Touches only the bytes the structure leads to.
std::optional<std::uint32_t> ReadStructuredCount(const unsigned char* data, std::size_t length);

// A block that begins with a TIFF header (II*\0 or MM\0*) and whose offsets
// count from that header: the body of a JPEG APP1 Exif segment, say.
std::optional<std::uint32_t> ReadCountFromTiff(const unsigned char* data, std::size_t length);
