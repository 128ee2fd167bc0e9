// pelquaro: the shutter count of image files, on the command line.
//
// The main thread walks the paths in their output order and hands every file
// to worker threads (two; one on Windows) through a bounded window; finished results leave the
// window from its front only, so the output is the same as one thread's and
// memory stays flat however many files there are.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/directory.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/terminal.h"
#include "examine/examination.h"

namespace {

enum ExitStatus { kAllCounted = 0, kSomeWithoutCount = 1, kSomeCannotOpen = 2 };

using Clock = std::chrono::steady_clock;

ReportStyle StyleOf(const Options& options) {
    return options.format == OutputFormat::kRaw ? ReportStyle::kDialog : ReportStyle::kHuman;
}

// One file's outcome: what is printed and what the exit status needs.
struct FileResult {
    Examination examination;
    std::string report;  // the report lines, in the options' style
};

// What is done to each file. Runs on the worker threads: it may read
// `options` but must touch nothing else that is shared.
FileResult ExamineOneFile(const std::string& path, const Options& options) {
    std::ostringstream report;
    FileResult result;
    result.examination = Examine(path.c_str(), options.method, report, StyleOf(options));
    result.report = report.str();
    return result;
}

// Visits what a run examines, in output order: visitor.File(path) for every
// file, visitor.Unreadable(directory) for a directory that cannot be listed
// (errno says why). A visitor returning false ends the walk.
template <typename Visitor>
bool WalkDirectory(const std::string& directory, Visitor& visitor) {
    std::vector<DirectoryEntry> entries;
    if (!ListDirectory(directory, &entries)) return visitor.Unreadable(directory);
    for (const DirectoryEntry& entry : entries) {
        const std::string path = JoinPath(directory, entry.name);
        if (entry.kind == EntryKind::kDirectory) {
            if (!WalkDirectory(path, visitor)) return false;
        } else if (entry.kind == EntryKind::kFile) {
            if (!visitor.File(path)) return false;
        }
    }
    return true;
}

template <typename Visitor>
bool VisitPaths(const Options& options, Visitor& visitor) {
    for (const std::string& path : options.paths) {
        const bool more = options.recursive && IsDirectory(path) ? WalkDirectory(path, visitor) : visitor.File(path);
        if (!more) return false;
    }
    return true;
}

// "pelquaro: 1200 of 20000 files, 950 files/s, 0:20 left" on standard error,
// redrawn in place. Only on a terminal, only once the run has taken a while,
// and erased before anything else is written to the same screen. Used by the
// main thread only, except SetTotal.
class ProgressLine {
public:
    ProgressLine()
        : enabled_(IsTerminal(stderr)), sharedScreen_(enabled_ && IsTerminal(stdout)), start_(Clock::now()) {}

    bool enabled() const { return enabled_; }
    void SetTotal(std::size_t total) { total_ = total; }
    void FileDone() { ++done_; }

    void Tick() {
        if (!enabled_) return;
        const Clock::time_point now = Clock::now();
        if (now - start_ < std::chrono::seconds(1) || now - lastDraw_ < std::chrono::milliseconds(250)) return;
        lastDraw_ = now;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        const double rate = static_cast<double>(done_) / seconds;
        std::string line = "pelquaro: " + std::to_string(done_);
        const std::size_t total = total_;
        if (total != kUnknown) line += " of " + std::to_string(total);
        line += " files, " + std::to_string(static_cast<unsigned long long>(rate)) + " files/s";
        if (total != kUnknown && total >= done_ && rate > 0) {
            line += ", " + Duration(static_cast<unsigned long long>(static_cast<double>(total - done_) / rate)) +
                    " left";
        }
        // The line is drawn only while standard output's buffer is empty; see
        // BeforeOutput.
        if (sharedScreen_) std::fflush(stdout);
        std::string text = "\r" + line;
        if (line.size() < drawnLength_) text.append(drawnLength_ - line.size(), ' ');
        std::fputs(text.c_str(), stderr);
        drawnLength_ = line.size();
    }

    // Call before writing to standard output.
    void BeforeOutput() {
        if (sharedScreen_) Erase();
    }

    void Erase() {
        if (drawnLength_ == 0) return;
        const std::string text = "\r" + std::string(drawnLength_, ' ') + "\r";
        std::fputs(text.c_str(), stderr);
        drawnLength_ = 0;
    }

private:
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);

    static std::string Duration(unsigned long long seconds) {
        char text[32];
        if (seconds >= 3600) {
            std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", seconds / 3600, seconds / 60 % 60, seconds % 60);
        } else {
            std::snprintf(text, sizeof text, "%llu:%02llu", seconds / 60, seconds % 60);
        }
        return text;
    }

    const bool enabled_;
    const bool sharedScreen_;  // stdout goes to a terminal too
    const Clock::time_point start_;
    Clock::time_point lastDraw_;
    std::size_t done_ = 0;
    std::atomic<std::size_t> total_{kUnknown};
    std::size_t drawnLength_ = 0;
};

// Counts, on a thread of its own, the files the run will examine, so that the
// progress line can estimate the time left. Runs only when that line can show.
class FileCounter {
public:
    FileCounter(const Options& options, ProgressLine& progress) {
        if (!progress.enabled()) return;
        thread_ = std::thread([this, &options, &progress] {
            Counting counting{stop_};
            if (VisitPaths(options, counting)) progress.SetTotal(counting.count);
        });
    }
    ~FileCounter() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    FileCounter(const FileCounter&) = delete;
    FileCounter& operator=(const FileCounter&) = delete;

private:
    struct Counting {
        const std::atomic<bool>& stop;
        std::size_t count = 0;
        bool File(const std::string&) {
            ++count;
            return !stop;
        }
        bool Unreadable(const std::string&) {
            ++count;  // its cannot-open line is one result too
            return !stop;
        }
    };

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Writes the results on standard output and keeps the exit status. Main
// thread only.
class Printer {
public:
    Printer(const Options& options, ProgressLine& progress) : options_(options), progress_(progress) {}

    void Record(const std::string& path, const FileResult& result) {
        progress_.BeforeOutput();
        if (options_.format == OutputFormat::kJson) {
            line_.clear();
            AppendJsonLine(&line_, path, result.examination);
            std::fwrite(line_.data(), 1, line_.size(), stdout);
        } else {
            std::fwrite(result.report.data(), 1, result.report.size(), stdout);
        }
        int status = kAllCounted;
        if (result.examination.status == ExamineStatus::kCannotOpen) status = kSomeCannotOpen;
        else if (result.examination.status != ExamineStatus::kCount) status = kSomeWithoutCount;
        if (status > exitStatus_) exitStatus_ = status;
        progress_.FileDone();
    }

    void RecordUnreadable(const std::string& directory, const char* reason) {
        progress_.Erase();
        std::fprintf(stderr, "pelquaro: cannot read directory %s: %s\n", directory.c_str(), reason);
        std::ostringstream report;
        WriteCannotOpenLine(report, StyleOf(options_));
        Examination cannotOpen;
        cannotOpen.method = options_.method;
        Record(directory, FileResult{cannotOpen, report.str()});
    }

    int exitStatus() const { return exitStatus_; }

private:
    const Options& options_;
    ProgressLine& progress_;
    std::string line_;
    int exitStatus_ = kAllCounted;
};

#ifdef _WIN32
// Windows opens each file without sharing: two workers on the same file (named
// twice, or by two names) would refuse each other, so one examines them all.
constexpr std::size_t kWorkerCount = 1;
#else
constexpr std::size_t kWorkerCount = 2;
#endif

// Workers examine the files submitted by the main thread, which prints
// the results in submission order. At most kWindow files are in flight.
// Files are handed over and taken in batches: one lock per file would cost
// more than examining a small file.
class ExaminationPool {
public:
    ExaminationPool(const Options& options, Printer& printer, ProgressLine& progress)
        : options_(options), printer_(printer), progress_(progress) {
        for (std::thread& worker : workers_) worker = std::thread([this] { Work(); });
    }

    ~ExaminationPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finishing_ = true;
        }
        workReady_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    ExaminationPool(const ExaminationPool&) = delete;
    ExaminationPool& operator=(const ExaminationPool&) = delete;

    void Submit(std::string path) {
        submitted_.push_back(std::move(path));
        if (submitted_.size() >= kBatch) HandOver();
    }

    // Waits for every submitted file and prints its result.
    void Drain() {
        HandOver();
        std::unique_lock<std::mutex> lock(mutex_);
        while (!window_.empty()) PrintFinished(lock, true);
    }

private:
    static constexpr std::size_t kWindow = 256;
    static constexpr std::size_t kBatch = 8;

    struct Slot {
        std::string path;
        FileResult result;  // written by a worker before it sets `done`
        bool done;
    };

    void HandOver() {
        if (submitted_.empty()) return;
        std::unique_lock<std::mutex> lock(mutex_);
        while (window_.size() + submitted_.size() > kWindow) PrintFinished(lock, true);
        for (std::string& path : submitted_) window_.push_back(Slot{std::move(path), FileResult{}, false});
        submitted_.clear();
        PrintFinished(lock, false);
        lock.unlock();
        workReady_.notify_all();
    }

    // Moves the finished results off the front of the window and prints them
    // without holding the lock. With `wait`, first waits a while for one.
    void PrintFinished(std::unique_lock<std::mutex>& lock, bool wait) {
        const auto frontDone = [this] { return !window_.empty() && window_.front().done; };
        if (wait) resultReady_.wait_for(lock, std::chrono::milliseconds(100), frontDone);
        while (frontDone()) {
            finished_.push_back(std::move(window_.front()));
            window_.pop_front();
            --next_;
        }
        lock.unlock();
        for (const Slot& slot : finished_) printer_.Record(slot.path, slot.result);
        finished_.clear();
        progress_.Tick();
        lock.lock();
    }

    void Work() {
        std::vector<Slot*> batch;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            workReady_.wait(lock, [this] { return next_ < window_.size() || finishing_; });
            if (next_ == window_.size()) return;
            // Half of what waits, so that the other worker finds work too.
            const std::size_t waiting = window_.size() - next_;
            const std::size_t take = std::min(kBatch, std::max<std::size_t>(1, waiting / 2));
            // A deque keeps its elements in place as others come and go; these
            // stay until they are done and the main thread takes them.
            for (std::size_t k = 0; k < take; ++k) batch.push_back(&window_[next_++]);
            lock.unlock();
            for (Slot* slot : batch) slot->result = ExamineOneFile(slot->path, options_);
            lock.lock();
            for (Slot* slot : batch) slot->done = true;
            batch.clear();
            if (window_.front().done) resultReady_.notify_one();
        }
    }

    const Options& options_;
    Printer& printer_;
    ProgressLine& progress_;

    std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable resultReady_;
    std::deque<Slot> window_;   // in submission order
    std::size_t next_ = 0;      // the first slot no worker has taken
    bool finishing_ = false;
    std::vector<std::string> submitted_;  // main thread only: not yet handed over
    std::vector<Slot> finished_;          // main thread only
    std::thread workers_[kWorkerCount];
};

// The walk's visitor for the real run.
struct Examining {
    ExaminationPool& pool;
    Printer& printer;
    bool File(const std::string& path) {
        pool.Submit(path);
        return true;
    }
    bool Unreadable(const std::string& directory) {
        const std::string reason = std::strerror(errno);
        pool.Drain();  // the directory's line comes after everything before it
        printer.RecordUnreadable(directory, reason.c_str());
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    switch (ParseArguments(argc, argv, &options, &error)) {
    case ParseOutcome::kHelp:
        std::fputs(kUsage, stdout);
        return 0;
    case ParseOutcome::kVersion:
        std::fputs(kVersionText, stdout);
        return 0;
    case ParseOutcome::kError:
        std::fprintf(stderr, "pelquaro: %s\n%s", error.c_str(), kUsage);
        return kSomeCannotOpen;
    case ParseOutcome::kRun:
        break;
    }
    WriteBytesUnchanged(stdout);
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    ProgressLine progress;
    Printer printer(options, progress);
    {
        FileCounter counter(options, progress);
        ExaminationPool pool(options, printer, progress);
        Examining examining{pool, printer};
        VisitPaths(options, examining);
        pool.Drain();
    }
    progress.Erase();
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "pelquaro: cannot write output: %s\n", std::strerror(errno));
        return kSomeCannotOpen;
    }
    return printer.exitStatus();
}
