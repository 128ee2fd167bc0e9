/*
 * Runs two reads of a mapped file under ReadGuarded, a pattern search for a count and a parse of
 * its structure, and adds the file's size to a per-thread total for each.
 */
#include "examine/file_search.h"

#include "examine/exif.h"
#include "examine/fault_guard.h"
#include "examine/scan.h"

namespace {

thread_local std::uint64_t t_searched = 0;
thread_local std::uint64_t t_structureBytes = 0;

}  // namespace

std::uint64_t RuleBytesSearched() { return t_searched; }

std::uint64_t StructureBytesBroughtIn() { return t_structureBytes; }

// Empty both when the guarded read fails and when nothing matches, so the caller cannot tell these
// apart.
std::optional<std::uint32_t> FindCountByRule(const MappedFile& file, const unsigned char* pattern,
                                             std::size_t patternLength) {
    std::optional<std::uint32_t> count;
    auto read = [&] {
        const std::size_t offset = FindCountEntry(file.data(), file.size(), pattern, patternLength);
        if (offset != kNoMatch) count = CountAfterMatch(file.data(), offset, patternLength);
    };
    // Added before the read, so a failed read or an early match still adds the whole size.
    t_searched += file.size();
    if (!ReadGuarded(file.data(), file.size(), read)) return std::nullopt;
    return count;
}

std::optional<StructuredReading> ReadStructureOf(const MappedFile& file) {
    StructuredReading reading;
    t_structureBytes += file.size();
    auto read = [&] { reading = ReadStructure(file.data(), file.size()); };
    if (!ReadGuarded(file.data(), file.size(), read)) return std::nullopt;
    return reading;
}
