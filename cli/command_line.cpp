// pelquaro: the shutter count of image files, on the command line.
//
// The main thread walks the paths in their output order (walk.h) and hands
// every file to worker threads through a bounded window (ordered_pool.h);
// results leave the window in walk order only, so the output is the same as
// one thread's. The printer writes them (printer.h); what stops a run early
// is the run policy's (run_policy.h).
#include "cli/command_line.h"

#include <chrono>
#include <cstdio>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "cli/camera_run.h"
#include "cli/device_reads.h"
#include "cli/directory.h"
#include "cli/examine_entry.h"
#include "cli/options.h"
#include "cli/ordered_pool.h"
#include "cli/printer.h"
#include "cli/progress_line.h"
#include "cli/run_policy.h"
#include "cli/terminal.h"
#include "cli/walk.h"
#include "cli/workers.h"
#include "examine/examination/report.h"
#include "output/escape.h"

namespace {

// A file to examine: `name` in `directory` (null for a path as given).
struct FileItem {
    DirectoryRef directory;
    std::string name;
    std::string path;
};

// One file's outcome.
struct FileResult {
    Examination examination;
    std::string report;  // the dialog's lines, for --raw only
    bool outOfMemory = false;
};

// What is done to each file, its bytes expected `from` a device or memory,
// as the run's settings say. Runs on the worker threads: it may read
// `settings` but must touch nothing else that is shared.
FileResult ExamineOneFile(const FileItem& file, const RunSettings& settings, BytesFrom from) {
    FileResult result;
    try {
        result.examination = ExamineEntry(file.directory.get(), file.name, file.path, settings.examine, from);
        if (settings.dialogReport) {
            // A name the dialog has no form for could not be opened: its
            // line names no path.
            std::ostringstream report;
            WriteReport(report, DialogPathOf(file.path).value_or(std::string()).c_str(), result.examination);
            result.report = report.str();
        }
    } catch (const std::bad_alloc&) {
        result.outOfMemory = true;  // said on the main thread
    }
    return result;
}

int DescriptorError(const FileResult& result) {
    return result.examination.status == ExamineStatus::kCannotOpen ? result.examination.error : 0;
}

// The walk's visitor and the pool's consumer for the real run.
class Run {
public:
    explicit Run(const Options& options)
        : options_(options),
          settings_(RunSettingsOf(options)),
          policy_(progress_),
          printer_(options, Named(false), Named(true), progress_, policy_) {}

    int Go() {
        // A summary cut short by a signal still sums what was examined.
        if (options_.summary) policy_.SetLastWords([this](int signal) { printer_.FinishCutShort(signal); });
        printer_.Begin();
        {
            // The total lets the progress line estimate the time left.
            if (progress_.enabled()) {
                counter_.emplace(options_.paths, options_.walkFolders,
                                 [this](std::size_t total) { progress_.SetTotal(total); });
            }
            // A worker whose files came from memory so far expects the next
            // one there too.
            const auto job = [this](const FileItem& file) {
                return ExamineOneFile(file, settings_,
                                      Pool::ReadingFromDevice() ? BytesFrom::kDevice : BytesFrom::kMemory);
            };
            const WorkerCounts workers = ChooseWorkers(ProcessorsForThisProcess(), options_.jobs);
            Pool pool(
                workers.first, job, [this](const FileItem& file, const FileResult& result) { Record(file, result); },
                [this] {
                    policy_.StopIfSignalled();
                    progress_.Tick();
                },
                DeviceWaits{workers.forDevices, DeviceBytesReadByThisThread});
            pool_ = &pool;
            VisitPaths(options_.paths, options_.walkFolders, *this);
            pool.Drain();
            pool_ = nullptr;
            counter_.reset();
        }
        progress_.Erase();
        printer_.Finish();
        policy_.Flush();
        policy_.StopIfSignalled();
        if (printer_.recorded() == 0) {
            std::fputs("pelquaro: found no file to examine\n", stderr);
            return kSomeWithoutCount;
        }
        return printer_.exitStatus();
    }

    // ---- the walk's visitor (walk.h)

    bool File(const DirectoryRef& directory, const std::string& name, const std::string& path) {
        policy_.StopIfSignalled();
        pool_->Submit(FileItem{directory, name, path});
        return true;
    }

    bool Unreadable(const std::string& directory, const std::error_code& error) {
        pool_->Drain();  // the directory's line comes after everything before it
        policy_.StopIfSignalled();
        if (IsOutOfDescriptors(error))
            policy_.Stop("no file descriptor left (" + error.message() + ") at " + EscapedPathForDisplay(directory) +
                         "; the run stops here");
        progress_.Erase();
        WriteText(stderr, "pelquaro: cannot read directory " + EscapedPathForDisplay(directory) + ": " +
                              error.message() + "\n");
        const Examination cannotOpen = NothingRead(ExamineStatus::kCannotOpen, settings_.examine.method);
        std::ostringstream report;
        if (settings_.dialogReport) WriteReport(report, directory.c_str(), cannotOpen);
        printer_.Put(directory, cannotOpen, report.str(), false);
        return true;
    }

    // The files waiting in the pool hold their directories open, and the
    // count for the progress line walks the same tree: it is given up, as the
    // run's own files come first.
    void FreeDescriptors() {
        counter_.reset();
        pool_->Drain();
    }

private:
    using Pool = OrderedPool<FileItem, FileResult>;

    // The paths given that are folders to walk (`folders`), or the others.
    std::vector<std::string> Named(bool folders) const {
        std::vector<std::string> named;
        for (const std::string& path : options_.paths)
            if ((options_.walkFolders && IsDirectory(path)) == folders) named.push_back(path);
        return named;
    }

    void Record(const FileItem& file, const FileResult& given) {
        policy_.StopIfSignalled();
        if (given.outOfMemory) throw std::bad_alloc();
        const FileResult* result = &given;
        FileResult retried;
        if (IsOutOfDescriptors(DescriptorError(given))) {
            // A worker found no descriptor left. The workers hold theirs only
            // while they examine a file: try again here for a while, without
            // the count for the progress line, which holds some too.
            counter_.reset();
            for (int attempt = 0; attempt < 100; ++attempt) {
                retried = ExamineOneFile(file, settings_, BytesFrom::kDevice);
                if (!IsOutOfDescriptors(DescriptorError(retried))) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (IsOutOfDescriptors(DescriptorError(retried))) {
                policy_.Stop("no file descriptor left (" + Reason(retried.examination.error) + ") at " +
                             EscapedPathForDisplay(file.path) + "; the run stops here");
            }
            result = &retried;
        }
        // A file a folder listed was found by the walk; one named has none.
        const bool walked = file.directory != nullptr;
        printer_.Put(file.path, result->examination, result->report, options_.format == OutputFormat::kHuman, walked);
    }

    const Options& options_;
    const RunSettings settings_;  // how every file is examined
    ProgressLine progress_;
    RunPolicy policy_;
    Printer printer_;
    Pool* pool_ = nullptr;
    std::optional<FileCounter> counter_;  // while the walk is counted for the progress line
};

// --help and --version: what they print is their whole answer, so output
// that cannot be written fails them as it fails a run.
int WriteAnswer(const char* text) {
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0 && !std::ferror(stdout)) return kAllCounted;
    WriteText(stderr, "pelquaro: " + CannotWriteOutput() + "\n");
    return kFailed;
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv) {
    Options options;
    std::string error;
    switch (ParseArguments(argc, argv, &options, &error)) {
    case ParseOutcome::kHelp: return WriteAnswer(kUsage);
    case ParseOutcome::kVersion: return WriteAnswer(kVersionText);
    case ParseOutcome::kError:
        // The reason stays in sight: the help is one command away.
        WriteText(stderr, "pelquaro: " + EscapedForDisplay(error) + "\n" + kSeeHelp);
        return kFailed;
    case ParseOutcome::kRun:
        break;
    }
    try {
        if (options.camera != CameraMode::kNone) return RunCameras(options);
        WriteBytesUnchanged(stdout);
        static char buffer[1 << 16];
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
        CatchEndSignals();
        return Run(options).Go();
    } catch (const std::bad_alloc&) {
        std::fputs("pelquaro: out of memory\n", stderr);
        return kFailed;
    }
}
