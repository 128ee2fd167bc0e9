// One examination of one path, with its outcome for callers that need more
// than the report text (the command line's JSON and exit status).
#pragma once

#include <cstdint>
#include <ostream>

#include "examine/count_method.h"
#include "examine/report.h"

enum class ExamineStatus {
    kCount,       // opened and mapped, entry found
    kNoCount,     // opened and mapped, no entry
    kNotMapped,   // opened, but not mappable (length 0): no report line
    kCannotOpen,  // cannot-open line
};

struct Examination {
    ExamineStatus status = ExamineStatus::kCannotOpen;
    std::uint32_t count = 0;                  // valid when status == kCount
    CountMethod method = CountMethod::kRule;  // how the count was looked for
};

// Opens and maps `path`, looks for its count by `method`, and writes the
// opened-file line and the count line of whatever is found, or the
// cannot-open line, to `report` in `style` (report.h).
Examination Examine(const char* path, CountMethod method, std::ostream& report, ReportStyle style);
