// Text that came from outside (file names, arguments, texts read from files)
// as it is shown to a person: one line, nothing a terminal would take as a
// command, nothing hidden or reordered, and how many columns it takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// `text` with every byte visible and the form unambiguous: a backslash as
// \\, a line feed, carriage return and tab as \n, \r and \t; every other
// control character (C0, DEL, C1), every invisible format character (Unicode
// category Cf: bidirectional controls, zero-width spaces and joiners, soft
// hyphen, tags...) and the line and paragraph separators as their UTF-8
// bytes, each \xNN (two lower-case hex digits); so is every byte that is not
// part of valid UTF-8. All else unchanged.
std::string EscapedForDisplay(const std::string& text);

// A Windows path (WTF-8) as a Windows user writes it: its backslashes as
// they are, the separator they are there. What EscapedForDisplay escapes is
// shown as <U+XXXX> (the character's code point, at least four upper-case
// hex digits; an unpaired surrogate as its own, <U+D800>), a byte that is
// no character as <xNN>, and a < itself as <U+003C>: no Windows file name
// holds a <, so nothing shown this way can be taken for part of a path, and
// the name can be read back from it.
std::string EscapedWindowsPath(const std::string& path);

// A path as the platform's users write it, in the lines for a person and in
// messages: EscapedWindowsPath on Windows, EscapedForDisplay elsewhere (where
// a backslash can be part of a name).
inline std::string EscapedPathForDisplay(const std::string& path) {
#ifdef _WIN32
    return EscapedWindowsPath(path);
#else
    return EscapedForDisplay(path);
#endif
}

// Columns a terminal gives `text` (UTF-8), character by character: two for
// East Asian wide and fullwidth ones, none for combining marks and format
// characters, one for any other (and for a byte that is not UTF-8).
std::size_t DisplayWidth(const std::string& text);

// The length of the valid UTF-8 sequence at `text`, or 0 when there is none
// (`available` bytes may be read); the character it encodes in `codePoint`
// when one is given.
std::size_t Utf8SequenceLength(const unsigned char* text, std::size_t available, std::uint32_t* codePoint = nullptr);
