// What the structured readers find, in the words they all share: the
// counters a body records and the facts a file states about the camera.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/span.h"

// The counters a body records: `count` counts every release the body counts,
// or (with `countResets`) the images it took, a number the body may set back
// to 0 (on a firmware update); `mechanical` only the releases of the
// mechanical shutter, where the body keeps those apart. `cipherKeysDoubtful`:
// the note holds an enciphered count, but the entries that key the cipher
// are not each there once, of their type, and plausible, so no count is
// given from it.
struct ShutterCounts {
    std::optional<std::uint32_t> count;
    std::optional<std::uint32_t> mechanical;
    bool countResets = false;
    bool cipherKeysDoubtful = false;

    bool Any() const { return count || mechanical; }
    bool operator==(const ShutterCounts& other) const {
        return count == other.count && mechanical == other.mechanical && countResets == other.countResets &&
               cipherKeysDoubtful == other.cipherKeysDoubtful;
    }
    bool operator!=(const ShutterCounts& other) const { return !(*this == other); }
};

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
