// One examination of one path, with its outcome for callers that need more
// than the report text (the command line's JSON and exit status).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "examine/report.h"

enum class ExamineStatus {
    kCount,       // opened and mapped, entry found
    kNoCount,     // opened and mapped, no entry
    kNotMapped,   // opened, but not mappable (length 0): no report line
    kCannotOpen,  // cannot-open line
};

struct Examination {
    ExamineStatus status = ExamineStatus::kCannotOpen;
    std::uint32_t count = 0;  // valid when status == kCount
};

// Opens, maps and scans `path`, writing its report lines to `report` in `style`.
Examination Examine(const char* path, const unsigned char* pattern, std::size_t patternLength,
                    std::ostream& report, ReportStyle style);
