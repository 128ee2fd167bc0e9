/*
 * Keeps a count of finished files and draws it with a rate and, once a total is known, the time
 * left. Tick overwrites the previous drawing, and Erase blanks it; both rely on drawnLength_,
 * where 0 means nothing is on screen.
 */
#include "cli/progress_line.h"

#include <cstdio>

#include "cli/terminal.h"

namespace {

std::string Duration(unsigned long long seconds) {
    char text[32];
    if (seconds >= 3600) {
        // 3725 seconds gives 1:02:05; below an hour, 65 gives 1:05.
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", seconds / 3600, seconds / 60 % 60, seconds % 60);
    } else {
        std::snprintf(text, sizeof text, "%llu:%02llu", seconds / 60, seconds % 60);
    }
    return text;
}

}  // namespace

ProgressLine::ProgressLine()
    : enabled_(IsTerminal(stderr)), sharedScreen_(enabled_ && IsTerminal(stdout)), start_(Clock::now()) {}

void ProgressLine::Tick() {
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < std::chrono::seconds(1) || now - lastDraw_ < std::chrono::milliseconds(250)) return;
    lastDraw_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = static_cast<double>(done_) / seconds;
    std::string line = "pelquaro: " + std::to_string(done_);
    // Read once, as another thread may set the total between the tests and the subtraction.
    const std::size_t total = total_;
    if (total != kUnknown) line += " of " + std::to_string(total);
    line += " files, " + std::to_string(static_cast<unsigned long long>(rate)) + " files/s";
    // A total below done_ would wrap the unsigned subtraction, and a zero rate would divide by
    // zero. With 1200 of 20000 done in 4 seconds, 18800 / 300 gives 62 seconds, shown as 1:02.
    if (total != kUnknown && total >= done_ && rate > 0) {
        line += ", " + Duration(static_cast<unsigned long long>(static_cast<double>(total - done_) / rate)) + " left";
    }
    // The line is drawn only while standard output's buffer is empty; see
    // BeforeOutput.
    if (sharedScreen_) std::fflush(stdout);
    std::string text = "\r" + line;
    // Spaces cover the tail of a longer earlier line.
    if (line.size() < drawnLength_) text.append(drawnLength_ - line.size(), ' ');
    std::fputs(text.c_str(), stderr);
    drawnLength_ = line.size();
}

void ProgressLine::Erase() {
    if (drawnLength_ == 0) return;
    const std::string text = "\r" + std::string(drawnLength_, ' ') + "\r";
    std::fputs(text.c_str(), stderr);
    drawnLength_ = 0;
}
