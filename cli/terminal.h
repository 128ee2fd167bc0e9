// The standard streams as the command line uses them. Implemented per
// platform: terminal_posix.cpp, terminal_win32.cpp.
#pragma once

#include <cstdio>

bool IsTerminal(std::FILE* stream);

// Makes the stream write its bytes unchanged: Windows would otherwise turn
// every LF into CR LF, and the raw report's CR LF into CR CR LF.
void WriteBytesUnchanged(std::FILE* stream);

// From now on SIGINT, SIGTERM and SIGHUP (those not ignored at start) only
// note that they came: the run then ends between two lines (EndSignal).
void CatchEndSignals();
// The signal that asked the run to end, or 0.
int EndSignal();
