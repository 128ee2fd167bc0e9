// One examination of one path, with its outcome for callers that need more
// than the report text (the command line's JSON and exit status).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>

#include "examine/count_method.h"
#include "examine/exif.h"
#include "examine/report.h"

enum class ExamineStatus {
    kCount,       // opened and mapped, entry found
    kNoCount,     // opened and mapped, no entry
    kNotMapped,   // opened, nothing to read (length 0; on Windows also no view): no report line
    kCannotOpen,  // cannot-open line
};

struct Examination {
    ExamineStatus status = ExamineStatus::kCannotOpen;
    std::uint32_t count = 0;                  // valid when status == kCount
    std::optional<std::uint32_t> mechanical;  // the mechanical shutter's own count, where the structure keeps one
    // How the count was looked for: kRule or kStructured, never kBest (for a
    // file that was not read, kBest gives kStructured, the reading it tries first);
    // kBodyCounter only in a camera's answer (camera/camera.h).
    CountMethod method = CountMethod::kRule;
    CameraFacts camera;  // from the structure, whatever the method
    int error = 0;  // kCannotOpen: why, as MappedFile::error() gives it (mapped_file.h)
};

// Opens and maps `path`, looks for its count by `method`, and writes the
// opened-file line and the count line of whatever is found, or the
// cannot-open line, to `report` in `style` (report.h). kBest reads the
// structure and turns to the byte rule only when the file is in no
// container the structure reader knows: in a known one, a match of the rule
// in image data or in a damaged file's loose bytes is not a count.
Examination Examine(const char* path, CountMethod method, std::ostream& report, ReportStyle style);

#ifndef _WIN32
// The same for `name` in the open directory `directory` (or AT_FDCWD), which
// the caller calls `path` and whose full form is `fullPathLength` bytes long
// (FullPathLength in mapped_file.h): the file found is the one opened,
// whatever the path leads to meanwhile.
Examination ExamineAt(int directory, const char* name, const char* path, std::size_t fullPathLength,
                      CountMethod method, std::ostream& report, ReportStyle style);
#endif
