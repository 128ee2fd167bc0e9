// Pelquaro's examination core: finds the shutter count entry in a file's bytes
// and writes the report lines the dialog shows.
#pragma once

#include <cstdint>
#include <ostream>

#include "examine/rule/count_entry.h"

// Writes the count line for the first match of `pattern` whose two count bytes
// lie inside the buffer, or nothing. Always returns true.
bool ScanForCount(const unsigned char* data, std::uint32_t length, const unsigned char* pattern,
                  std::uint32_t patternLength, std::ostream& report);

// Opens and maps `path`, writes the opened-file line and scans the whole file.
// Writes the cannot-open line and returns false when the file cannot be opened;
// writes nothing and returns false when it opens but cannot be mapped (length 0).
bool ExamineFile(const char* path, const unsigned char* pattern, std::uint32_t patternLength,
                 std::ostream& report);
