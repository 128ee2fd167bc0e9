// Text that came from outside (file names, arguments) as it is shown to a
// person: one line, nothing a terminal would take as a command.
#pragma once

#include <cstddef>
#include <string>

// `text` with every byte visible and the form unambiguous: a backslash as
// \\, a line feed, carriage return and tab as \n, \r and \t, every other
// control character (C0, DEL, C1) and every byte that is not part of valid
// UTF-8 as \xNN (two lower-case hex digits); all else unchanged.
std::string EscapedForDisplay(const std::string& text);

// The length of the valid UTF-8 sequence at `text`, or 0 when there is none
// (`available` bytes may be read).
std::size_t Utf8SequenceLength(const unsigned char* text, std::size_t available);
