// "pelquaro: 1200 of 20000 files, 950 files/s, 0:20 left" on standard error,
// redrawn in place. Only on a terminal, only once the run has taken a while,
// and erased before anything else is written to the same screen.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

// Used by the main thread only, except SetTotal.
class ProgressLine {
public:
    ProgressLine();

    bool enabled() const { return enabled_; }
    void SetTotal(std::size_t total) { total_ = total; }
    void FileDone() { ++done_; }

    // Redraws the line, at most four times a second.
    void Tick();
    // Call before writing to standard output.
    void BeforeOutput() {
        if (sharedScreen_) Erase();
    }
    void Erase();

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);

    const bool enabled_;
    const bool sharedScreen_;  // stdout goes to a terminal too
    const Clock::time_point start_;
    Clock::time_point lastDraw_;
    std::size_t done_ = 0;
    std::atomic<std::size_t> total_{kUnknown};
    std::size_t drawnLength_ = 0;
};
