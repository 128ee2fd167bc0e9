// The command line's run, called by the platform's entry point
// (entry_posix.cpp, entry_win32.cpp) with the arguments as the program
// holds text: UTF-8, and on Windows WTF-8 (base/wtf8.h), so that a name in
// any script, or one that is not valid UTF-16, arrives whole.
#pragma once

int RunCommandLine(int argc, const char* const* argv);
