// Readers for the maker notes of makers that keep the shutter count in their
// own way. Each is a pure function of the note and the little it needs to
// know about the file around it; each answers only for notes of its own
// family (by the note's header or the Make) and gives no count otherwise.
// Their work is bounded by the note: a few lookups in one IFD whose entries
// must all lie inside it, and one fixed-size field read.
// Internal to examine/ (and its tests).
#pragma once

#include <cstring>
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

// Sets `fact` to `text` (up to its first NUL, spaces trimmed, cut to fit)
// unless it is set already. Text with bytes that are not printable ASCII is
// damage or padding, not a name: it is left unset.
template <std::size_t N>
void SetFactText(char (&fact)[N], tiff::Span text) {
    if (fact[0] != 0) return;
    const std::optional<std::string_view> chars = text.Chars();
    if (!chars) return;
    std::string_view value = chars->substr(0, chars->find('\0'));
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    for (const char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return;
    value = value.substr(0, N - 1);
    value.copy(fact, value.size());
    fact[value.size()] = 0;
}

// The body's serial number as Canon notes (0x000C, a 32-bit number) and
// Pentax notes (0x0229, text) record it, set as with SetFactText.
void ReadCanonSerial(const MakerNote& note, char (&serial)[sizeof CameraFacts::serial]);
void ReadPentaxSerial(const MakerNote& note, char (&serial)[sizeof CameraFacts::serial]);
