#include "examine/access/fault_guard.h"
#include "examine/examination/file_reading.h"
#include "examine/rule/scan.h"

namespace {

thread_local std::uint64_t t_searched = 0;

}  // namespace

std::uint64_t RuleBytesSearched() { return t_searched; }

// Windows maps every file it examines: the rule searches the view.
std::optional<std::uint32_t> FindCountByRule(const OpenedFile& file, const unsigned char* pattern,
                                             std::size_t patternLength) {
    std::optional<std::uint32_t> count;
    auto read = [&] {
        const std::size_t offset = FindCountEntry(file.data(), file.viewSize(), pattern, patternLength);
        if (offset != kNoMatch) count = CountAfterMatch(file.data(), offset, patternLength);
    };
    t_searched += file.viewSize();
    if (!ReadGuarded(file.data(), file.viewSize(), read)) return std::nullopt;
    return count;
}
