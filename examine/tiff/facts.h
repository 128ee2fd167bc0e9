// What the structured readers find, in the words they all share: the
// counters a body records and the facts a file states about the camera.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/span.h"

// Why a file that was read gives no count: decided once, in the core, from
// the file's structure, for every front end (the outputs name each by a code:
// output.h).
enum class NoCountReason : std::uint8_t {
    kNone,                // a count was given (the mechanical shutter's counts too), or the file was not read
    kEdited,              // an editor rewrote the file and dropped the maker note
    kNoMakerNote,         // no maker note, and no sign of an editor
    kBodyRecordsNone,     // the maker note is there and read; this body writes no count into its files
    kMakerRecordsNone,    // no body of this maker writes a count that public documentation decodes
    kDamaged,             // a maker note is there but cannot be read
    kCipherKeysDoubtful,  // the note's count is enciphered, and the entries that key the cipher are doubtful
    kRecordedZero,        // the count's field holds 0: no photo is a body's 0th
    kRecordedUnset,       // the count's field holds all ones: a field never written
    kFormatNotRead,       // a photo or movie format known by its signature whose structure is not read
    kNotAPhoto,           // no format known by its signature, and no match of the byte rule
};

// What a count counts and what may make it wrong, as a set of bits: none
// changes a count. The outputs name each by a code (output.h).
enum Caveat : std::uint16_t {
    kCaveatIncludesElectronic = 1 << 0,  // the count includes releases of the electronic shutter
    kCaveatMechanicalOnly = 1 << 1,      // the count counts the mechanical shutter only
    kCaveatResetsOnFirmware = 1 << 2,    // an image count that a firmware update sets back
    kCaveatMayResetInService = 1 << 3,   // the maker documents that a service may set it back
    kCaveatUsbCounterLags = 1 << 4,      // a body's counter over USB, which changes only after it is switched off and on
    kCaveatEdited = 1 << 5,              // an editor rewrote the file, which kept its maker note
    kCaveatNoteMoved = 1 << 6,           // the maker note's own offsets no longer hold where it now lies
    kCaveatDngCopy = 1 << 7,             // the count comes from a DNG's copy of the original file's note
};
using Caveats = std::uint16_t;

// The counters a body records: `count` counts every release the body counts,
// or (with `countResets`) the images it took, a number the body may set back
// to 0 (on a firmware update); `mechanical` only the releases of the
// mechanical shutter, where the body keeps those apart. Where neither is
// given, `why` says why (NoCountReason below); where one is, `caveats` says
// what it counts and what may make it wrong.
struct ShutterCounts {
    std::optional<std::uint32_t> count;
    std::optional<std::uint32_t> mechanical;
    bool countResets = false;
    NoCountReason why = NoCountReason::kNone;  // none given: why (kNone until a reader or the structure says)
    Caveats caveats = 0;                       // one given: what it counts, what may make it wrong

    bool Any() const { return count || mechanical; }
    bool operator==(const ShutterCounts& other) const {
        return count == other.count && mechanical == other.mechanical && countResets == other.countResets &&
               why == other.why && caveats == other.caveats;
    }
    bool operator!=(const ShutterCounts& other) const { return !(*this == other); }
};

// A counter field as recorded, `allOnes` being its value with every bit set
// (0xFFFFFFFF, or 0xFFFFFF for a 24-bit field): 0 and all ones are no count
// (no photo is a body's 0th; all ones is a field never written), and say so
// in `counts->why`. Otherwise the count.
std::optional<std::uint32_t> RecordedCount(std::uint32_t value, std::uint32_t allOnes, ShutterCounts* counts);

// Whether year-month-day is a day of the Gregorian calendar.
bool IsRealDate(int year, int month, int day);

// What the structure says about the camera, as NUL-terminated printable
// ASCII; empty when the file does not say (or says it in other bytes). Fixed
// arrays, so a reading owns nothing to free (a read of a mapped file may be
// left by a jump, fault_guard.h).
struct CameraFacts {
    char make[64] = {};    // IFD0 0x010F, spaces trimmed
    char model[64] = {};   // IFD0 0x0110
    char serial[64] = {};  // Exif 0xA431, else the maker note's own serial number
    char taken[32] = {};   // Exif 0x9003 (and 0x9011) in ISO 8601: 2021-03-04T10:11:12+01:00
    char firmware[64] = {};  // the body's own firmware, where the file names it (not an editor's name)

    bool SaysAnything() const { return make[0] != 0 || model[0] != 0 || serial[0] != 0 || taken[0] != 0; }
    bool operator==(const CameraFacts& other) const;
    bool operator!=(const CameraFacts& other) const { return !(*this == other); }
};

using SerialText = char[sizeof CameraFacts::serial];

// Sets `fact` to `text` (up to its first NUL, spaces trimmed, cut to fit)
// unless it is set already. Text with bytes that are not printable ASCII is
// damage or padding, not a name: it is left unset.
void SetFactText(char* fact, std::size_t capacity, Span text);
template <std::size_t N>
void SetFactText(char (&fact)[N], Span text) {
    SetFactText(fact, N, text);
}

// Sets the date taken from Exif's "YYYY:MM:DD HH:MM:SS" `date` and its
// optional "+HH:MM" `offset`, as ISO 8601, unless it is set already. Blank
// or zero dates ("0000:00:00 00:00:00", spaces) and dates or times that do
// not exist (31 April, 25:00) are none.
void SetTaken(Span date, Span offset, CameraFacts* facts);
