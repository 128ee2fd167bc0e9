// Finding the count in an opened file. Implemented per platform:
// file_search_posix.cpp, file_search_win32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "examine/exif.h"
#include "examine/mapped_file.h"

// The first match of `pattern` followed by its two count bytes, by the byte
// rule (scan.h), in a file opened as kMapped or kUnmappable.
std::optional<std::uint32_t> FindCountByRule(const MappedFile& file, const unsigned char* pattern,
                                             std::size_t patternLength);

// What the file's structure holds (exif.h), or nothing when its bytes could
// not be read whole (shortened meanwhile, no memory for an unmappable file).
std::optional<StructuredReading> ReadStructureOf(const MappedFile& file);

// The bytes the byte rule has searched on this thread so far: tests count the
// work done with it.
std::uint64_t RuleBytesSearched();
