// What stops a run, and how: a signal asking it to end, output that cannot
// be written, no memory or file descriptor left. Each ends the run at once,
// with whole lines written, a message on standard error where one is due,
// and its exit status. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "cli/progress_line.h"

class RunPolicy {
public:
    explicit RunPolicy(ProgressLine& progress) : progress_(progress) {}

    // A signal that asks the run to end ends it here, between two lines,
    // after the last words (if any) are said.
    void StopIfSignalled();
    // What is said before a signal ends the run, once: `lastWords(signal)`
    // (null: nothing).
    void SetLastWords(std::function<void(int signal)> lastWords) { lastWords_ = std::move(lastWords); }
    // Writes `output` on standard output: UTF-8 text as text (WriteText in
    // terminal.h), the dialog's report as its bytes, whatever the output
    // goes to. Output that cannot be written stops the run, as nothing more
    // can be said.
    enum class Output { kText, kBytes };
    void Write(const std::string& output, Output kind = Output::kText);
    // Writes out what standard output holds; output that cannot be written
    // stops the run.
    void Flush();
    // Says why on standard error and ends the run at once, failed.
    [[noreturn]] void Stop(const std::string& why);

private:
    // Ends the process without waiting for the workers: what was written
    // is flushed, whole lines only.
    [[noreturn]] void End(int status);

    ProgressLine& progress_;
    std::function<void(int)> lastWords_;
};

// What the program says, after "pelquaro: ", when its output cannot be
// written (errno says why): a run, --help and --version, the cameras' lines.
std::string CannotWriteOutput();

// Whether `error` (an errno value) says no file descriptor is left.
bool IsOutOfDescriptors(int error);

// ---- The signals that end a run (run_policy_posix.cpp, run_policy_win32.cpp)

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
