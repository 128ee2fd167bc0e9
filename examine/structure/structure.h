// The shutter count read from a file's structure rather than found by the
// byte rule: container -> Exif TIFF -> IFD0 -> Exif IFD (0x8769) -> maker
// note (0x927C), whose reader depends on the maker (makernote.h).
//
// Pure readers over a byte range: no I/O, no state. Every offset taken from
// the bytes is checked against the range; a damaged file gives no count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "examine/tiff/facts.h"

// Everything one structured reading finds. Where it gives no count,
// `counts.why` says why, decided here for every front end (judgement.cpp):
// the maker note's word (kCipherKeysDoubtful, kRecordedZero,
// kRecordedUnset), else kMakerRecordsNone where the Make names such a
// maker, else kDamaged (a note, or the structure leading to it, that cannot
// be read), else kBodyRecordsNone (a note read, no count in it), else, the
// note missing, kEdited where the file shows an editor's hand (hand.h) and
// kNoMakerNote where it does not; a movie whose structure holds no Exif is
// kFormatNotRead, and so is a file in no container the reader walks whose
// signature names its format; any other such file is kNotAPhoto (unless
// the byte rule finds a count in it). Where it gives a count, `counts.caveats` says what it
// counts and what may make it wrong.
struct StructuredReading {
    bool knownContainer = false;  // the file begins as a container the reader walks
    // The format the file's signature names, as a person names it ("a Canon
    // CRW raw file"): for a file in no container the reader walks, or a
    // movie; null for any other.
    const char* format = nullptr;
    ShutterCounts counts;
    CameraFacts camera;
    // The program that rewrote the file, as the file names it (IFD0's
    // Software, else XMP's creator tool), where counts.why is kEdited or the
    // caveats say kCaveatEdited or kCaveatDngCopy (the DNG's converter).
    char editedWith[64] = {};
    char originalFile[64] = {};  // kCaveatDngCopy: the raw file the DNG was made from (IFD0 0xC68B)
    // kBodyRecordsNone: whether the body tells its count over USB (makernote.h).
    std::optional<bool> usbCounter;

    bool operator==(const StructuredReading& other) const;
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

// How the reading loop brings in a file's first bytes: the first read, and
// the block that later ones are rounded up to.
struct StructureReads {
    std::uint64_t first;
    std::uint64_t block;
};
// Where each read waits for a device, a camera or a browser: few reads, the
// first (a block) answering most photos whole.
inline constexpr std::uint64_t kStructureBlock = 16 * 1024;
inline constexpr StructureReads kFewStructureReads{kStructureBlock, kStructureBlock};
// Where the bytes are in memory and a read is a cheap system call whose cost
// grows with the pages it copies: what the structure needs, in pages. Half of
// the sample photos answer within their first 4 KiB.
inline constexpr StructureReads kFewStructureBytes{4 * 1024, 4 * 1024};

// How many of the file's first bytes to hold for the pass after one that
// needed the bytes up to `needEnd` (or 0 for the first pass): whole blocks
// of `reads`, at least its first read, not past the file's end.
std::uint64_t NextStructurePrefix(std::uint64_t needEnd, std::uint64_t fileSize,
                                  StructureReads reads = kFewStructureReads);
