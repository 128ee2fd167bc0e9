// How one examination's outcome is written on standard output.
#pragma once

#include <string>

#include "examine/examination.h"

// `path` as a JSON string. Bytes that are not UTF-8 come out as U+FFFD in
// "path"; the exact bytes are then given in hex in "path_hex".
void AppendJsonPath(std::string* out, const std::string& path);

// One JSON line: {"path":...,"status":...,"count":...,"method":...}; "method"
// is how the count was looked for: "rule" or, from the structure, "exif".
void AppendJsonLine(std::string* out, const std::string& path, const Examination& examination);

const char* StatusName(ExamineStatus status);
