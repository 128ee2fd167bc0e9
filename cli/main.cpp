// pelquaro: the shutter count of image files, on the command line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "cli/directory.h"
#include "cli/options.h"
#include "cli/output.h"
#include "examine/examination.h"
#include "examine/examine.h"

namespace {

enum ExitStatus { kAllCounted = 0, kSomeWithoutCount = 1, kSomeCannotOpen = 2 };

class Runner {
public:
    explicit Runner(const Options& options) : options_(options) {}

    void ExaminePath(const std::string& path) {
        std::ostringstream report;
        const ReportStyle style = options_.format == OutputFormat::kRaw ? ReportStyle::kDialog : ReportStyle::kHuman;
        const Examination examination =
            Examine(path.c_str(), kCountEntryPattern, kCountEntryPatternLength, report, style);
        Record(path, examination, report.str());
    }

    void Walk(const std::string& directory) {
        std::vector<DirectoryEntry> entries;
        if (!ListDirectory(directory, &entries)) {
            std::fprintf(stderr, "pelquaro: cannot read directory %s: %s\n", directory.c_str(), std::strerror(errno));
            std::ostringstream report;
            WriteCannotOpenLine(report, options_.format == OutputFormat::kRaw ? ReportStyle::kDialog : ReportStyle::kHuman);
            Record(directory, Examination{}, report.str());
            return;
        }
        for (const DirectoryEntry& entry : entries) {
            const std::string path = JoinPath(directory, entry.name);
            if (entry.kind == EntryKind::kDirectory) Walk(path);
            else if (entry.kind == EntryKind::kFile) ExaminePath(path);
        }
    }

    int exitStatus() const { return exitStatus_; }

private:
    void Record(const std::string& path, const Examination& examination, const std::string& report) {
        if (options_.format == OutputFormat::kJson) {
            std::string line;
            AppendJsonLine(&line, path, examination);
            std::fwrite(line.data(), 1, line.size(), stdout);
        } else {
            std::fwrite(report.data(), 1, report.size(), stdout);
        }
        int status = kAllCounted;
        if (examination.status == ExamineStatus::kCannotOpen) status = kSomeCannotOpen;
        else if (examination.status != ExamineStatus::kCount) status = kSomeWithoutCount;
        if (status > exitStatus_) exitStatus_ = status;
    }

    const Options& options_;
    int exitStatus_ = kAllCounted;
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
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    Runner runner(options);
    for (const std::string& path : options.paths) {
        if (options.recursive && IsDirectory(path)) runner.Walk(path);
        else runner.ExaminePath(path);
    }
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "pelquaro: cannot write output: %s\n", std::strerror(errno));
        return kSomeCannotOpen;
    }
    return runner.exitStatus();
}
