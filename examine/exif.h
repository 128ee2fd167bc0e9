// The shutter count read from a file's structure rather than found by the
// byte rule: container -> Exif TIFF -> IFD0 -> Exif IFD (0x8769) -> maker
// note (0x927C). In a note that is a TIFF of its own behind a five-letter
// name, the count is its IFD0 entry 0x00A7, LONG, count 1, read in that
// TIFF's byte order as a full 32-bit value; other makers' notes have readers
// of their own (makernote.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// Pure readers over a byte range: no I/O, no state. Every offset taken from
// the bytes is checked against the range; a damaged file gives no count.

// The counters a body records: `count` counts every release the body counts;
// `mechanical` only the releases of the mechanical shutter, where the body
// keeps those apart.
struct ShutterCounts {
    std::optional<std::uint32_t> count;
    std::optional<std::uint32_t> mechanical;

    bool Any() const { return count || mechanical; }
    bool operator==(const ShutterCounts& other) const { return count == other.count && mechanical == other.mechanical; }
    bool operator!=(const ShutterCounts& other) const { return !(*this == other); }
};

// What the structure says about the camera, as NUL-terminated printable
// ASCII; empty when the file does not say (or says it in other bytes). Fixed
// arrays, so a reading owns nothing to free (a read of a mapped file may be
// left by a jump, fault_guard.h).
struct CameraFacts {
    char make[64] = {};    // IFD0 0x010F, spaces trimmed
    char model[64] = {};   // IFD0 0x0110
    char serial[64] = {};  // Exif 0xA431, else the maker note's own serial number
    char taken[32] = {};   // Exif 0x9003 (and 0x9011) in ISO 8601: 2021-03-04T10:11:12+01:00
};

// Everything one structured reading finds.
struct StructuredReading {
    bool knownContainer = false;  // the file begins as a container the reader walks
    ShutterCounts counts;
    CameraFacts camera;
};

StructuredReading ReadStructure(const unsigned char* data, std::size_t length);

// Any file whose container is known: JPEG, the .exv metadata file, TIFF and
// TIFF-structured raw files, WebP, ISOBMFF (HEIF/HEIC/AVIF items, CR3) and
// JPEG 2000. Touches only the bytes the structure leads to.
ShutterCounts ReadStructuredCounts(const unsigned char* data, std::size_t length);
// Its `count`.
std::optional<std::uint32_t> ReadStructuredCount(const unsigned char* data, std::size_t length);

// A block that begins with a TIFF header (II*\0 or MM\0*) and whose offsets
// count from that header: the body of a JPEG APP1 Exif segment, say. Its
// `count`.
std::optional<std::uint32_t> ReadCountFromTiff(const unsigned char* data, std::size_t length);
