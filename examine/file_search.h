// Finding the count in an opened file. Implemented per platform:
// file_search_posix.cpp, file_search_win32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "examine/exif.h"
#include "examine/mapped_file.h"

// The first match of `pattern` followed by its two count bytes, by the byte
// rule (scan.h), in a file opened as kMapped or kOpened.
std::optional<std::uint32_t> FindCountByRule(const MappedFile& file, const unsigned char* pattern,
                                             std::size_t patternLength);

// What the file's structure holds (exif.h), or nothing when the bytes it
// leads to could not be read (shortened meanwhile, no memory). A file with no
// view is read in passes over its first bytes (ReadStructurePass); what lies
// far is read from a mapping made for the purpose.
std::optional<StructuredReading> ReadStructureOf(const MappedFile& file);

// The bytes the byte rule has searched on this thread so far: tests count the
// work done with it.
std::uint64_t RuleBytesSearched();
// The bytes the structured reading has read or mapped on this thread so far
// (a mapping counts as all of its length).
std::uint64_t StructureBytesBroughtIn();
