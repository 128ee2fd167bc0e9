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

// From now on SIGINT, SIGTERM and SIGHUP (those not ignored at start) only
// note that they came: the run then ends between two lines (EndSignal). On
// POSIX, a run that has not ended 750 ms after the signal (its
// output blocked: a pipe nobody reads, a reader stopped) is ended there,
// with 128 + the signal, whatever its output holds.
void CatchEndSignals();
// The signal that asked the run to end (the first, when several came), or 0.
int EndSignal();

// While one lives, the end 750 ms after a signal waits, and the 750 ms
// count from its end: the work in hand (the summary being summed) is the
// run's last words and ends by itself. Only work that writes nothing may be
// held so.
class EndSignalWaits {
public:
    EndSignalWaits();
    ~EndSignalWaits();
    EndSignalWaits(const EndSignalWaits&) = delete;
    EndSignalWaits& operator=(const EndSignalWaits&) = delete;
};
