// Writes each file's result on standard output in the form asked for, or
// sums them up per camera body for --summary, through the output forms
// (output.h), and keeps the run's exit status. Main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/options.h"
#include "cli/progress_line.h"
#include "cli/run_policy.h"
#include "examine/summary/summary.h"
#include "output/output.h"

class Printer {
public:
    // `files` and `folders`: the names known at the start (the paths given,
    // the folders to be walked), which the lines for a person are padded to.
    Printer(const Options& options, const std::vector<std::string>& files, const std::vector<std::string>& folders,
            ProgressLine& progress, RunPolicy& policy);

    // What comes before the first record: the CSV header.
    void Begin();
    // One file's result; `report` holds its dialog lines for --raw. With
    // `explain`, a file that cannot be opened is named on standard error
    // with the reason. A file a walk found (`walked`) that is not a photo
    // is left out of the lines for a person and of the exit status; every
    // summary leaves it out; each left out is counted for Finish.
    void Put(const std::string& path, const Examination& examination, const std::string& report, bool explain,
             bool walked = false);
    // What comes after the last record: the summary, and on standard error
    // how many files were left out as not photos.
    void Finish();
    // The same when `signal` ends the run early (RunPolicy::SetLastWords):
    // the summary of the files recorded so far, marked as cut short (in
    // JSON and CSV by a last line of its own, and on standard error).
    // Nothing once Finish has begun.
    void FinishCutShort(int signal);

    // The worst of the files' outcomes; a run whose files were all left out
    // gave no count.
    ExitStatus exitStatus() const { return photos_ == 0 && recorded_ != 0 ? kSomeWithoutCount : exitStatus_; }
    std::size_t recorded() const { return recorded_; }

private:
    // The summary into line_, its sums worked out under EndSignalWaits.
    void AppendSummary();
    void SayNotPhotos();

    const Options& options_;
    ProgressLine& progress_;
    RunPolicy& policy_;
    HumanLines humanLines_;
    SummaryBuilder summary_;
    std::string line_;
    ExitStatus exitStatus_ = kAllCounted;
    std::size_t recorded_ = 0;
    bool finished_ = false;
    std::size_t photos_ = 0;  // the files recorded that the exit status counts
    NotPhotos notPhotos_;
};

// Why a file could not be opened, for a person.
std::string Reason(int error);
