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

    bool operator==(const CameraFacts& other) const;
    bool operator!=(const CameraFacts& other) const { return !(*this == other); }
};

// Everything one structured reading finds.
struct StructuredReading {
    bool knownContainer = false;  // the file begins as a container the reader walks
    ShutterCounts counts;
    CameraFacts camera;

    bool operator==(const StructuredReading& other) const {
        return knownContainer == other.knownContainer && counts == other.counts && camera == other.camera;
    }
    bool operator!=(const StructuredReading& other) const { return !(*this == other); }
};

// A file may hold several Exif blocks (two APP1 segments in a JPEG, several
// boxes in an ISOBMFF file). Its reading is one block's, never pieced
// together from two: the counts and the camera's facts of the first block,
// in file order, that holds a count; when none does, the facts of the first
// block that says anything about the camera.
StructuredReading ReadStructure(const unsigned char* data, std::size_t length);

// Any file whose container is known: JPEG, the .exv metadata file, TIFF and
// TIFF-structured raw files, WebP, ISOBMFF (HEIF/HEIC/AVIF items, CR3) and
// JPEG 2000. Touches only the bytes the structure leads to.
ShutterCounts ReadStructuredCounts(const unsigned char* data, std::size_t length);
// Its `count`.
std::optional<std::uint32_t> ReadStructuredCount(const unsigned char* data, std::size_t length);

// The structured reading of a file of which only the first bytes are in
// hand. A pass reads what it can; where the structure leads past the bytes
// in hand (but not past the file's end), it says how far the bytes it needs
// reach instead of taking the file for damaged. The caller then brings in
// the file's bytes up to NextStructurePrefix(needEnd) and runs a new pass,
// a bounded number of times. A pass over bytes that include all it needs
// answers exactly as a pass over the whole file.
struct StructurePass {
    StructuredReading reading;         // the answer, when needEnd is 0
    std::uint64_t needEnd = 0;         // 0, or the end of the file's bytes the pass needed beyond those in hand
    std::uint64_t entriesVisited = 0;  // directory entries looked at (bounded: tiff.h)
};

// One pass over the file's bytes [0, loaded) at `data`, the file holding
// `fileSize` bytes.
StructurePass ReadStructurePass(const unsigned char* data, std::size_t loaded, std::uint64_t fileSize);

// The first bytes to bring in, and the block the amounts brought in are
// rounded to: most photos keep all of their structure in the first block.
constexpr std::uint64_t kStructureBlock = 16 * 1024;
// Passes after which a reading that still needs more is given up or, where
// the file can be mapped, read from a mapping of the whole file.
constexpr int kMaxStructurePasses = 8;

// How many of the file's first bytes to hold for the pass after one that
// needed the bytes up to `needEnd` (or 0 for the first pass): whole blocks,
// not past the file's end.
std::uint64_t NextStructurePrefix(std::uint64_t needEnd, std::uint64_t fileSize);

// A block that begins with a TIFF header (II*\0 or MM\0*) and whose offsets
// count from that header: the body of a JPEG APP1 Exif segment, say. Its
// `count`.
std::optional<std::uint32_t> ReadCountFromTiff(const unsigned char* data, std::size_t length);
