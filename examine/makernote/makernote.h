// Maker notes: the makers' own directories inside the Exif IFD (0x927C) or a
// DNG's private data, where bodies keep their shutter counts. One table
// lists a reader per family of notes; a note's header, or else IFD0's Make,
// chooses the reader, which alone reads that note's counts and serial number.
// A new maker is a new file here, whose header declares its reader and gives
// its row of the table, and that row in the table (readers.cpp); each
// family's header is named after it (canon.h, fujifilm.h, named_tiff.h,
// pentax.h, sony.h).
//
// Each reader is a pure function of the note and the little it needs to
// know about the file around it; it gives no count for a body its
// documentation does not cover. Its work is bounded by the note: a few
// lookups in one IFD whose entries must all lie inside it, and a field read.
// Internal to examine/ (and its tests).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/span.h"
#include "examine/tiff/facts.h"
#include "examine/tiff/tiff.h"

struct MakerNote {
    Span note;              // the note's bytes, as the Exif IFD bounds them
    bool little = false;    // byte order of the TIFF that holds the note
    tiff::OffsetBase base;  // where offsets in the note's entries point
    std::string_view make;  // IFD0 0x010F and 0x0110, without trailing NULs and spaces
    std::string_view model;
    bool inCr3 = false;     // the note is a CR3 file's CMT3 box rather than an Exif IFD's entry
    // The note is a DNG's copy of the note of the raw file it was made from,
    // which may have been a CR3 or held it in an Exif IFD: the DNG does not say.
    bool ofOriginalFile = false;
    // Where the note's first byte lies, as its entries' offsets count
    // (`base`): in a note whose offsets count from the TIFF around it, an
    // editor that moved the note leaves them pointing where it lay before.
    std::uint64_t at = 0;
};

struct MakerNoteReader {
    const char* family;
    // Whether the note begins with the family's header.
    bool (*HasHeader)(Span note);
    // IFD0's Make begins with this for a note of the family without a
    // header; empty: the family always writes its header.
    std::string_view make;
    // The counts, or why there are none: kDamaged where the note cannot be
    // read, kCipherKeysDoubtful, kRecordedZero, kRecordedUnset; kNone where
    // the body records none the reader knows (ReadMakerNote then says
    // kBodyRecordsNone). With the counts, the caveats the family's sources
    // give them (facts.h).
    ShutterCounts (*ReadCounts)(const MakerNote& note);
    // The serial number and the firmware, where the note keeps them, as
    // SetFactText sets them; may be null.
    void (*ReadFacts)(const MakerNote& note, CameraFacts* facts);
};

// The readers, in the order their headers are tried: a row per family
// (readers.cpp).
extern const MakerNoteReader kMakerNoteReaders[];
extern const std::size_t kMakerNoteReaderCount;

// The reader of `note`: the first whose header it begins with, else (with
// `byMake`) the first whose Make it names; null when none.
const MakerNoteReader* ReaderOf(const MakerNote& note, bool byMake);

// The counts of `note`, and its serial number and firmware into `facts`
// unless they are set already, read by ReaderOf(note, byMake). Where it
// gives no count, why: the reader's word, or kBodyRecordsNone for a note
// read that holds none (also a note of a family no reader reads); with
// `byMake` false (bytes that may be another program's, not a note), no
// reader is kNoMakerNote.
ShutterCounts ReadMakerNote(const MakerNote& note, bool byMake, CameraFacts* facts);

// Whether a note whose offsets count from the TIFF around it (Canon's,
// Sony's, Pentax's "AOC\0") was moved from where its offsets were written
// for, as far as its IFD `ifd` (inside note.note) shows: a value of more
// than four bytes whose offset (other than 0) points before the end of the
// IFD's own entries, where no value of a note in its place can lie. An
// editor that moved the note further into the file leaves them so. (A rule
// of this program; a note moved nearer the start cannot be told by it.)
bool OffsetsPointBeforeTheirIfd(const MakerNote& note, const tiff::Ifd& ifd);
