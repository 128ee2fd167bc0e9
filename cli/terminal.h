// Whether a standard stream goes to a terminal. Implemented per platform:
// terminal_posix.cpp, terminal_win32.cpp.
#pragma once

#include <cstdio>

bool IsTerminal(std::FILE* stream);
