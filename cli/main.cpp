// pelquaro: the shutter count of image files, on the command line.
//
// The main thread walks the paths in their output order (walk.h) and hands
// every file to worker threads through a bounded window (ordered_pool.h);
// results leave the window in walk order only, so the output is the same as
// one thread's.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/camera_run.h"
#include "cli/escape.h"
#include "cli/options.h"
#include "cli/ordered_pool.h"
#include "cli/output.h"
#include "cli/progress_line.h"
#include "cli/terminal.h"
#include "cli/walk.h"
#include "examine/examination.h"
#include "examine/mapped_file.h"

namespace {

// The worst outcome of the run.
enum ExitStatus {
    kAllCounted = 0,
    kSomeWithoutCount = 1,  // some file opened but gave no count
    kFailed = 2,            // a path that cannot be opened, wrong arguments, output that cannot be written
};

#ifdef _WIN32
// Windows opens each file without sharing: two workers on the same file (named
// twice, or by two names) would refuse each other, so one examines them all.
constexpr std::size_t kWorkerCount = 1;
#else
constexpr std::size_t kWorkerCount = 2;
#endif

ReportStyle StyleOf(const Options& options) {
    return options.format == OutputFormat::kRaw ? ReportStyle::kDialog : ReportStyle::kHuman;
}

// A file to examine: `name` in `directory` (null for a path as given).
struct FileItem {
    DirectoryRef directory;
    std::string name;
    std::string path;
};

// One file's outcome: what is printed and what the exit status needs.
struct FileResult {
    Examination examination;
    std::string report;  // the report lines, for --raw
    bool outOfMemory = false;
};

// What is done to each file. Runs on the worker threads: it may read
// `options` but must touch nothing else that is shared.
FileResult ExamineOneFile(const FileItem& file, const Options& options) {
    FileResult result;
    try {
        std::ostringstream report;
        result.examination = ExamineIn(file.directory.get(), file.name, file.path, options.method, report, StyleOf(options));
        if (options.format == OutputFormat::kRaw) result.report = report.str();
    } catch (const std::bad_alloc&) {
        result.outOfMemory = true;  // said on the main thread
    }
    return result;
}

std::string Reason(int error) {
    if (error == kNotRegularFile) return "not a regular file";
    if (error == 0) return "refused";
    return std::strerror(error);
}

// Writes the results on standard output, or sums them up per camera body
// for --summary, and keeps the exit status. Main thread only.
class Printer {
public:
    Printer(const Options& options, ProgressLine& progress)
        : options_(options), progress_(progress), humanLines_(options.paths) {}

    // What comes before the first record.
    void Begin() {
        if (options_.format == OutputFormat::kCsv && !options_.summary) {
            AppendCsvHeader(&line_);
            Write();
        }
    }

    // What comes after the last record: the summary.
    void Finish() {
        if (!options_.summary) return;
        const std::vector<BodySummary> bodies = summary_.Bodies();
        switch (options_.format) {
        case OutputFormat::kJson: AppendSummaryJson(&line_, bodies); break;
        case OutputFormat::kCsv: AppendSummaryCsv(&line_, bodies); break;
        case OutputFormat::kHuman:
        case OutputFormat::kRaw: AppendSummaryHuman(&line_, bodies); break;
        }
        Write();
    }

    void Record(const FileItem& file, const FileResult& given) {
        StopIfSignalled();
        if (given.outOfMemory) throw std::bad_alloc();
        const FileResult* result = &given;
        FileResult retried;
        if (OutOfDescriptors(ErrorOf(given.examination))) {
            // A worker found no descriptor left. The workers hold theirs only
            // while they examine a file: try again here for a while.
            for (int attempt = 0; attempt < 100; ++attempt) {
                retried = ExamineOneFile(file, options_);
                if (!OutOfDescriptors(ErrorOf(retried.examination))) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (OutOfDescriptors(ErrorOf(retried.examination))) {
                Stop("no file descriptor left (" + Reason(retried.examination.error) + ") at " + Shown(file.path) +
                     "; the run stops here");
            }
            result = &retried;
        }
        Put(file.path, *result, options_.format == OutputFormat::kHuman);
    }

    void RecordUnreadable(const std::string& directory, const std::error_code& error) {
        StopIfSignalled();
        if (IsOutOfDescriptors(error))
            Stop("no file descriptor left (" + error.message() + ") at " + Shown(directory) + "; the run stops here");
        progress_.Erase();
        std::fprintf(stderr, "pelquaro: cannot read directory %s: %s\n", Shown(directory).c_str(), error.message().c_str());
        std::ostringstream report;
        WriteCannotOpenLine(report, StyleOf(options_));
        Examination cannotOpen;
        cannotOpen.method = options_.method == CountMethod::kRule ? CountMethod::kRule : CountMethod::kStructured;
        Put(directory, FileResult{cannotOpen, report.str()}, false);
    }

    // A signal that asks the run to end ends it here, between two lines.
    void StopIfSignalled() {
        if (const int signal = EndSignal()) End(128 + signal);
    }

    int exitStatus() const { return exitStatus_; }
    std::size_t recorded() const { return recorded_; }

    // Says why and ends the run at once, failed, with what was written so far.
    [[noreturn]] void Stop(const std::string& why) {
        progress_.Erase();
        std::fprintf(stderr, "pelquaro: %s\n", why.c_str());
        End(kFailed);
    }

private:
    // Writes one result; with `explain`, a file that cannot be opened is
    // named on standard error with the reason.
    void Put(const std::string& path, const FileResult& result, bool explain) {
        progress_.BeforeOutput();
        const Examination& examination = result.examination;
        if (options_.summary) {
            if (examination.status == ExamineStatus::kCount) summary_.Add(examination.camera, examination.count);
            else if (examination.status == ExamineStatus::kNoCount) summary_.Add(examination.camera, std::nullopt);
        } else {
            switch (options_.format) {
            case OutputFormat::kRaw: line_ = result.report; break;
            case OutputFormat::kJson: AppendJsonLine(&line_, path, examination); break;
            case OutputFormat::kCsv: AppendCsvLine(&line_, path, examination); break;
            case OutputFormat::kHuman: humanLines_.Append(&line_, path, examination); break;
            }
            Write();
        }
        if (explain && result.examination.status == ExamineStatus::kCannotOpen) {
            progress_.Erase();
            std::fprintf(stderr, "pelquaro: cannot open %s: %s\n", Shown(path).c_str(),
                         Reason(result.examination.error).c_str());
        }
        int status = kAllCounted;
        if (result.examination.status == ExamineStatus::kCannotOpen) status = kFailed;
        else if (result.examination.status != ExamineStatus::kCount) status = kSomeWithoutCount;
        if (status > exitStatus_) exitStatus_ = status;
        ++recorded_;
        progress_.FileDone();
    }

    static int ErrorOf(const Examination& examination) {
        return examination.status == ExamineStatus::kCannotOpen ? examination.error : 0;
    }
    static bool OutOfDescriptors(int error) {
        return error > 0 && IsOutOfDescriptors(std::error_code(error, std::generic_category()));
    }
    static std::string Shown(const std::string& path) { return EscapedForDisplay(path); }

    void Write() {
        std::fwrite(line_.data(), 1, line_.size(), stdout);
        line_.clear();
        // Nothing more can be said: stop before walking the rest.
        if (std::ferror(stdout)) Stop(std::string("cannot write output: ") + std::strerror(errno));
    }

    // Ends the process without waiting for the workers: what was written
    // is flushed, whole lines only.
    [[noreturn]] void End(int status) {
        progress_.Erase();
        std::fflush(stdout);
        std::_Exit(status);
    }

    const Options& options_;
    ProgressLine& progress_;
    HumanLines humanLines_;
    SummaryBuilder summary_;
    std::string line_;
    int exitStatus_ = kAllCounted;
    std::size_t recorded_ = 0;
};

using ExaminationPool = OrderedPool<FileItem, FileResult>;

// The walk's visitor for the real run.
struct Examining {
    ExaminationPool& pool;
    Printer& printer;
    bool File(const DirectoryRef& directory, const std::string& name, const std::string& path) {
        printer.StopIfSignalled();
        pool.Submit(FileItem{directory, name, path});
        return true;
    }
    bool Unreadable(const std::string& directory, const std::error_code& error) {
        pool.Drain();  // the directory's line comes after everything before it
        printer.RecordUnreadable(directory, error);
        return true;
    }
    // The files waiting in the pool hold their directories open.
    void FreeDescriptors() { pool.Drain(); }
};

int Run(const Options& options) {
    WriteBytesUnchanged(stdout);
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    CatchEndSignals();
    ProgressLine progress;
    Printer printer(options, progress);
    printer.Begin();
    {
        // The total lets the progress line estimate the time left.
        std::optional<FileCounter> counter;
        if (progress.enabled()) {
            counter.emplace(options.paths, options.recursive,
                            [&progress](std::size_t total) { progress.SetTotal(total); });
        }
        ExaminationPool pool(
            kWorkerCount, [&options](const FileItem& file) { return ExamineOneFile(file, options); },
            [&printer](const FileItem& file, const FileResult& result) { printer.Record(file, result); },
            [&printer, &progress] {
                printer.StopIfSignalled();
                progress.Tick();
            });
        Examining examining{pool, printer};
        VisitPaths(options.paths, options.recursive, examining);
        pool.Drain();
    }
    progress.Erase();
    printer.Finish();
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "pelquaro: cannot write output: %s\n", std::strerror(errno));
        return kFailed;
    }
    printer.StopIfSignalled();
    if (printer.recorded() == 0) {
        std::fputs("pelquaro: found no file to examine\n", stderr);
        return kSomeWithoutCount;
    }
    return printer.exitStatus();
}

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
        std::fprintf(stderr, "pelquaro: %s\n%s", EscapedForDisplay(error).c_str(), kUsage);
        return kFailed;
    case ParseOutcome::kRun:
        break;
    }
    try {
        if (options.camera != CameraMode::kNone) return RunCameras(options);
        return Run(options);
    } catch (const std::bad_alloc&) {
        std::fputs("pelquaro: out of memory\n", stderr);
        return kFailed;
    }
}
