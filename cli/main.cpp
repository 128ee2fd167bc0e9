// pelquaro: the shutter count of image files, on the command line.
//
// The main thread walks the paths in their output order (walk.h) and hands
// every file to worker threads through a bounded window (ordered_pool.h);
// results leave the window in walk order only, so the output is the same as
// one thread's.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>

#include "cli/options.h"
#include "cli/ordered_pool.h"
#include "cli/output.h"
#include "cli/progress_line.h"
#include "cli/terminal.h"
#include "cli/walk.h"
#include "examine/examination.h"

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

// One file's outcome: what is printed and what the exit status needs.
struct FileResult {
    Examination examination;
    std::string report;  // the report lines, for --raw
};

// What is done to each file. Runs on the worker threads: it may read
// `options` but must touch nothing else that is shared.
FileResult ExamineOneFile(const std::string& path, const Options& options) {
    std::ostringstream report;
    FileResult result;
    result.examination = Examine(path.c_str(), options.method, report, StyleOf(options));
    if (options.format == OutputFormat::kRaw) result.report = report.str();
    return result;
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

    void Record(const std::string& path, const FileResult& result) {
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
        int status = kAllCounted;
        if (examination.status == ExamineStatus::kCannotOpen) status = kFailed;
        else if (examination.status != ExamineStatus::kCount) status = kSomeWithoutCount;
        if (status > exitStatus_) exitStatus_ = status;
        progress_.FileDone();
    }

    void RecordUnreadable(const std::string& directory, const char* reason) {
        progress_.Erase();
        std::fprintf(stderr, "pelquaro: cannot read directory %s: %s\n", directory.c_str(), reason);
        std::ostringstream report;
        WriteCannotOpenLine(report, StyleOf(options_));
        Examination cannotOpen;
        cannotOpen.method = options_.method == CountMethod::kRule ? CountMethod::kRule : CountMethod::kStructured;
        Record(directory, FileResult{cannotOpen, report.str()});
    }

    // What comes after the last record: the summary.
    void End() {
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

    int exitStatus() const { return exitStatus_; }

private:
    void Write() {
        std::fwrite(line_.data(), 1, line_.size(), stdout);
        line_.clear();
    }

    const Options& options_;
    ProgressLine& progress_;
    HumanLines humanLines_;
    SummaryBuilder summary_;
    std::string line_;
    int exitStatus_ = kAllCounted;
};

using ExaminationPool = OrderedPool<std::string, FileResult>;

// The walk's visitor for the real run.
struct Examining {
    ExaminationPool& pool;
    Printer& printer;
    bool File(const std::string& path) {
        pool.Submit(path);
        return true;
    }
    bool Unreadable(const std::string& directory, const std::error_code& error) {
        pool.Drain();  // the directory's line comes after everything before it
        printer.RecordUnreadable(directory, error.message().c_str());
        return true;
    }
};

int Run(const Options& options) {
    WriteBytesUnchanged(stdout);
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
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
            kWorkerCount, [&options](const std::string& path) { return ExamineOneFile(path, options); },
            [&printer](const std::string& path, const FileResult& result) { printer.Record(path, result); },
            [&progress] { progress.Tick(); });
        Examining examining{pool, printer};
        VisitPaths(options.paths, options.recursive, examining);
        pool.Drain();
    }
    progress.Erase();
    printer.End();
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "pelquaro: cannot write output: %s\n", std::strerror(errno));
        return kFailed;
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
        std::fprintf(stderr, "pelquaro: %s\n%s", error.c_str(), kUsage);
        return kFailed;
    case ParseOutcome::kRun:
        break;
    }
    return Run(options);
}
