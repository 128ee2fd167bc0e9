// The exit status of a run: the worst outcome of its files, or why it
// stopped.
#pragma once

#include "examine/examination/examination.h"

enum ExitStatus {
    kAllCounted = 0,
    kSomeWithoutCount = 1,  // some file opened but gave no count, or there was no file to examine
    kFailed = 2,            // a path that cannot be opened, wrong arguments, output that cannot be written
    // 128 + N: signal N ended the run
};

// What one examination says of the run.
inline ExitStatus StatusOf(const Examination& examination) {
    if (examination.status == ExamineStatus::kCannotOpen) return kFailed;
    return examination.status == ExamineStatus::kCount ? kAllCounted : kSomeWithoutCount;
}

// The worse of two outcomes.
inline ExitStatus Worse(ExitStatus a, ExitStatus b) { return a > b ? a : b; }
