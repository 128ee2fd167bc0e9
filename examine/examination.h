// One examination of one path, with its outcome for callers that need more
// than the report text (the command line's JSON and exit status).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// Reads the count from a mapped file's bytes, or nothing. Runs under the fault
// guard, so it must own nothing that needs destroying (fault_guard.h).
using CountReader = std::optional<std::uint32_t> (*)(const unsigned char* data, std::size_t length,
                                                     const void* context);

// Opens and maps `path`, writes its opened-file line and the count line of
// whatever `read` finds, or the cannot-open line, to `report` in `style`.
Examination ExamineWith(const char* path, CountReader read, const void* context, std::ostream& report,
                        ReportStyle style);

// Opens, maps and scans `path`, writing its report lines to `report` in `style`.
Examination Examine(const char* path, const unsigned char* pattern, std::size_t patternLength,
                    std::ostream& report, ReportStyle style);
