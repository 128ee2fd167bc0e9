// How one examination's outcome is written on standard output.
#pragma once

#include <string>

#include "examine/examination.h"

// `path` as a JSON string. Bytes that are not UTF-8 come out as U+FFFD in
// "path"; the exact bytes are then given in hex in "path_hex".
void AppendJsonPath(std::string* out, const std::string& path);

// How the count was looked for: the byte rule, or the file's Exif structure.
enum class CountMethod { kRule, kExif };

// One JSON line: {"path":...,"status":...,"count":...,"method":...}
void AppendJsonLine(std::string* out, const std::string& path, const Examination& examination,
                    CountMethod method = CountMethod::kRule);

// Marks the human report of a count read from the structure: its count line,
// the last line, ends in " (exif)".
void MarkStructuredCount(std::string* report);

const char* StatusName(ExamineStatus status);
