// The two readings of an opened file: the byte rule and the structure.
// Implemented per platform: file_rule_posix.cpp, file_structure_posix.cpp,
// file_rule_win32.cpp, file_structure_win32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "examine/access/opened_file.h"
#include "examine/structure/structure.h"

// The first match of `pattern` followed by its two count bytes, by the byte
// rule (scan.h), in a file opened as kMapped or kOpened.
std::optional<std::uint32_t> FindCountByRule(const OpenedFile& file, const unsigned char* pattern,
                                             std::size_t patternLength);

// What the file's structure holds (structure.h), or nothing when the bytes
// it leads to could not be read (shortened meanwhile, no memory), through
// the reading loop (structure_reader.h): a file with no view is read in
// passes over its first bytes, brought in as `reads` says, and what lies far
// through a mapping made for the purpose.
std::optional<StructuredReading> ReadStructureOf(const OpenedFile& file, StructureReads reads);

// The bytes the byte rule has searched on this thread so far: tests count the
// work done with it.
std::uint64_t RuleBytesSearched();
// The bytes the structured reading has read or mapped on this thread so far
// (a mapping counts as all of its length).
std::uint64_t StructureBytesBroughtIn();
