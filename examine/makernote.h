// Readers for the maker notes of makers that keep the shutter count in their
// own way. Each is a pure function of the note and the little it needs to
// know about the file around it; each answers only for notes of its own
// family (by the note's header or the Make) and gives no count otherwise.
// Their work is bounded by the note: a few lookups in one IFD whose entries
// must all lie inside it, and one fixed-size field read.
// Internal to examine/ (and its tests).
#pragma once

#include <string_view>

#include "examine/exif.h"
#include "examine/tiff.h"

struct MakerNote {
    tiff::Span note;        // the note's bytes, as the Exif IFD bounds them
    bool little = false;    // byte order of the TIFF that holds the note
    tiff::OffsetBase base;  // where offsets in the note's entries point
    std::string_view make;  // IFD0 0x010F and 0x0110, without trailing NULs and spaces
    std::string_view model;
};

// Canon: no header, an IFD in the TIFF's byte order. The count is in the
// file information (0x0093) of the 1D, 1Ds, 1D Mark II (N) and 1Ds Mark II,
// and in the camera information (0x000D) of the 1Ds Mark III.
ShutterCounts ReadCanonNote(const MakerNote& note);

// Pentax: "AOC\0" or "PENTAX \0" before the IFD. The count (0x005D) is
// enciphered with the note's date (0x0006) and time (0x0007).
ShutterCounts ReadPentaxNote(const MakerNote& note);

// Sony: "SONY DSC \0\0\0" (or none) before the IFD. The count lies in the
// enciphered block 0x9050, at a place that depends on the model.
ShutterCounts ReadSonyNote(const MakerNote& note);
