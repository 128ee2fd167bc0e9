#include "cli/printer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/terminal.h"
#include "examine/access/opened_file.h"
#include "output/escape.h"

std::string Reason(int error) {
    if (error == kNotRegularFile) return "not a regular file";
    if (error == 0) return "refused";
    // An opening waits for nothing: a lease another program holds refuses it.
    if (error == EWOULDBLOCK || error == EAGAIN) return "in use: another program holds a lease on it";
    return std::strerror(error);
}

namespace {

std::string SignalName(int signal) {
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
#ifdef SIGHUP
    case SIGHUP: return "SIGHUP";
#endif
    default: return "signal " + std::to_string(signal);
    }
}

}  // namespace

Printer::Printer(const Options& options, const std::vector<std::string>& files, const std::vector<std::string>& folders,
                 ProgressLine& progress, RunPolicy& policy)
    : options_(options), progress_(progress), policy_(policy), humanLines_(files, folders) {}

void Printer::Begin() {
    if (options_.format != OutputFormat::kCsv || options_.summary) return;
    AppendCsvHeader(&line_);
    policy_.Write(line_);
    line_.clear();
}

void Printer::Put(const std::string& path, const Examination& examination, const std::string& report, bool explain,
                  bool walked) {
    progress_.BeforeOutput();
    // --raw writes the dialog's report of every file.
    const bool notAPhoto = IsNotAPhoto(examination) && options_.format != OutputFormat::kRaw;
    if (notAPhoto && (options_.summary || (walked && options_.format == OutputFormat::kHuman))) {
        notPhotos_.Add(path);
    } else if (options_.summary) {
        AddToSummary(&summary_, path, examination);
    } else {
        switch (options_.format) {
        case OutputFormat::kRaw: line_ = report; break;
        case OutputFormat::kJson: AppendJsonLine(&line_, path, examination); break;
        case OutputFormat::kCsv: AppendCsvLine(&line_, path, examination); break;
        case OutputFormat::kHuman: humanLines_.Append(&line_, path, examination); break;
        }
        const bool raw = options_.format == OutputFormat::kRaw;
        policy_.Write(line_, raw ? RunPolicy::Output::kBytes : RunPolicy::Output::kText);
        line_.clear();
    }
    if (explain && examination.status == ExamineStatus::kCannotOpen) {
        progress_.Erase();
        WriteText(stderr,
                  "pelquaro: cannot open " + EscapedPathForDisplay(path) + ": " + Reason(examination.error) + "\n");
    }
    if (!(IsNotAPhoto(examination) && walked)) {
        exitStatus_ = Worse(exitStatus_, StatusOf(examination, options_.format == OutputFormat::kRaw));
        ++photos_;
    }
    ++recorded_;
    progress_.FileDone();
}

void Printer::Finish() {
    if (!options_.summary) return SayNotPhotos();
    finished_ = true;
    AppendSummary();
    policy_.Write(line_);
    line_.clear();
    SayNotPhotos();
}

void Printer::FinishCutShort(int signal) {
    if (!options_.summary || finished_) return;
    finished_ = true;
    progress_.Erase();
    AppendSummary();
    const std::string files = std::to_string(recorded_);
    // A last line that no complete summary has, in the form's own syntax.
    if (options_.format == OutputFormat::kJson) {
        line_ += "{\"cut_short\":true,\"signal\":" + std::to_string(signal) + ",\"files_examined\":" + files + "}\n";
    } else if (options_.format == OutputFormat::kCsv) {
        line_ += "# cut short by " + SignalName(signal) + ": the rows above sum the " + files +
                 " files examined before it\r\n";
    }
    policy_.Write(line_);
    line_.clear();
    WriteText(stderr, "pelquaro: cut short by " + SignalName(signal) + ": the summary is of the " + files +
                          " files examined before it\n");
}

void Printer::AppendSummary() {
    // Summing many files takes a while, and writes nothing: a signal's end
    // waits for it (run_policy.h).
    const EndSignalWaits summing;
    const std::vector<BodySummary> bodies = summary_.Bodies();
    switch (options_.format) {
    case OutputFormat::kJson: AppendSummaryJson(&line_, bodies); break;
    case OutputFormat::kCsv: AppendSummaryCsv(&line_, bodies); break;
    case OutputFormat::kHuman:
    case OutputFormat::kRaw: AppendSummaryHuman(&line_, bodies); break;
    }
}

void Printer::SayNotPhotos() {
    if (notPhotos_.count() == 0) return;
    // The closing line, after all the output.
    policy_.Flush();
    progress_.Erase();
    WriteText(stderr, "pelquaro: " + notPhotos_.Sentence() + "\n");
}
