// The shutter count read from a file's structure rather than found by the
// byte rule: container -> Exif TIFF -> IFD0 -> Exif IFD (0x8769) -> maker
// note (0x927C), whose reader depends on the maker (makernote.h).
//
// Pure readers over a byte range: no I/O, no state. Every offset taken from
// the bytes is checked against the range; a damaged file gives no count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "examine/tiff/facts.h"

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

// Any file whose container is known: JPEG, the .exv metadata file, TIFF and
// TIFF-structured raw files, WebP, ISOBMFF (HEIF/HEIC/AVIF items, CR3, JPEG
// 2000, JPEG XL), Fujifilm's RAF, PNG (its eXIf chunk, Exif as hex text in
// its text chunks), PGF (the PNG in its header). Touches only the bytes the
// structure leads to.
//
// A file may hold several Exif blocks (two APP1 segments in a JPEG, several
// boxes in an ISOBMFF file). Its reading is one block's, never pieced
// together from two: the counts and the camera's facts of the first block,
// in file order, that holds a count; when none does, the facts of the first
// block that says anything about the camera.
StructuredReading ReadStructure(const unsigned char* data, std::size_t length);

// The structured reading of a file of which only the first bytes are in
// hand. A pass reads what it can; where the structure leads past the bytes
// in hand (but not past the file's end), it says how far the bytes it needs
// reach instead of taking the file for damaged. A pass over bytes that
// include all it needs answers exactly as a pass over the whole file.
// StructureReader (structure_reader.h) runs the passes.
struct StructurePass {
    StructuredReading reading;         // the answer, when needEnd is 0
    std::uint64_t needEnd = 0;         // 0, or the end of the file's bytes the pass needed beyond those in hand
    std::uint64_t entriesVisited = 0;  // directory entries looked at (bounded: span.h)
};

// One pass over the file's bytes [0, loaded) at `data`, the file holding
// `fileSize` bytes.
StructurePass ReadStructurePass(const unsigned char* data, std::size_t loaded, std::uint64_t fileSize);

// The first bytes to bring in, and the block the amounts brought in are
// rounded to: most photos keep all of their structure in the first block.
constexpr std::uint64_t kStructureBlock = 16 * 1024;

// How many of the file's first bytes to hold for the pass after one that
// needed the bytes up to `needEnd` (or 0 for the first pass): whole blocks,
// not past the file's end.
std::uint64_t NextStructurePrefix(std::uint64_t needEnd, std::uint64_t fileSize);
