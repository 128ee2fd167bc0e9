// The exit status of a run: the worst outcome of its files, or why it
// stopped.
#pragma once

#include "examine/examination/examination.h"

enum ExitStatus {
    kAllCounted = 0,
    kSomeWithoutCount = 1,  // some photo opened but gave no count, or there was none to examine
    kFailed = 2,            // a path that cannot be opened, wrong arguments, output that cannot be written
    // 128 + N: signal N ended the run
};

// What one examination says of the run. A body that keeps only a mechanical
// count has given its count, but not in the dialog's report (`dialogReport`,
// --raw), which has no line for it.
inline ExitStatus StatusOf(const Examination& examination, bool dialogReport = false) {
    if (examination.status == ExamineStatus::kCannotOpen) return kFailed;
    const bool counted = examination.status == ExamineStatus::kCount ||
                         (examination.status == ExamineStatus::kNoCount && examination.mechanical && !dialogReport);
    return counted ? kAllCounted : kSomeWithoutCount;
}

// The worse of two outcomes.
inline ExitStatus Worse(ExitStatus a, ExitStatus b) { return a > b ? a : b; }
