// The standard streams as the command line uses them. Implemented per
// platform: terminal_posix.cpp, terminal_win32.cpp.
#pragma once

#include <cstdio>
#include <string>

bool IsTerminal(std::FILE* stream);

// Makes the stream write its bytes unchanged: Windows would otherwise turn
// every LF into CR LF, and the raw report's CR LF into CR CR LF.
void WriteBytesUnchanged(std::FILE* stream);

// Writes `text` (UTF-8) on `stream`: to a Windows console as text, its
// UTF-16 through WriteConsoleW, so that names in any script show whatever
// the console's code page; anywhere else (files, pipes, POSIX terminals) its
// bytes unchanged. False when it could not be written.
bool WriteText(std::FILE* stream, const std::string& text);
