#include "examine/examination.h"

#include <cstddef>
#include <optional>

#include "examine/examine.h"
#include "examine/exif.h"
#include "examine/fault_guard.h"
#include "examine/mapped_file.h"
#include "examine/scan.h"

namespace {

std::optional<std::uint32_t> ReadByRule(const unsigned char* data, std::size_t length, const unsigned char* pattern,
                                        std::size_t patternLength) {
    const std::size_t offset = FindCountEntry(data, length, pattern, patternLength);
    if (offset == kNoMatch) return std::nullopt;
    return CountAfterMatch(data, offset, patternLength);
}

// Examine with the count read from the mapped bytes by `read(data, length)`.
// `read` runs under the fault guard, so it must own nothing that needs
// destroying (fault_guard.h).
template <typename Read>
Examination ExamineBy(const char* path, CountMethod method, const Read& read, std::ostream& report,
                      ReportStyle style) {
    Examination result;
    result.method = method;
    MappedFile file;
    switch (file.Open(path)) {
    case OpenStatus::kCannotOpen:
        WriteCannotOpenLine(report, style);
        result.status = ExamineStatus::kCannotOpen;
        return result;
    case OpenStatus::kNotMapped:
        result.status = ExamineStatus::kNotMapped;
        return result;
    case OpenStatus::kMapped:
        break;
    }
    WriteOpenedLine(report, path, style);
    // Another program may shorten the file while it is mapped: the bytes gone
    // fault when read, and hold no count.
    std::optional<std::uint32_t> count;
    auto guarded = [&] { count = read(file.data(), file.size()); };
    if (!ReadGuarded(file.data(), file.size(), guarded) || !count) {
        result.status = ExamineStatus::kNoCount;
        return result;
    }
    result.status = ExamineStatus::kCount;
    result.count = *count;
    WriteCountLine(report, result.count, style, method);
    return result;
}

}  // namespace

Examination Examine(const char* path, CountMethod method, std::ostream& report, ReportStyle style) {
    switch (method) {
    case CountMethod::kStructured:
        return ExamineBy(path, method, ReadStructuredCount, report, style);
    case CountMethod::kRule:
        break;
    }
    const auto byRule = [](const unsigned char* data, std::size_t length) {
        return ReadByRule(data, length, kCountEntryPattern, kCountEntryPatternLength);
    };
    return ExamineBy(path, CountMethod::kRule, byRule, report, style);
}

bool ScanForCount(const unsigned char* data, std::uint32_t length, const unsigned char* pattern,
                  std::uint32_t patternLength, std::ostream& report) {
    const std::size_t offset = FindCountEntry(data, length, pattern, patternLength);
    if (offset != kNoMatch) WriteCountLine(report, CountAfterMatch(data, offset, patternLength), ReportStyle::kDialog);
    return true;
}

bool ExamineFile(const char* path, const unsigned char* pattern, std::uint32_t patternLength, std::ostream& report) {
    const auto byPattern = [pattern, patternLength](const unsigned char* data, std::size_t length) {
        return ReadByRule(data, length, pattern, patternLength);
    };
    const ExamineStatus status = ExamineBy(path, CountMethod::kRule, byPattern, report, ReportStyle::kDialog).status;
    return status == ExamineStatus::kCount || status == ExamineStatus::kNoCount;
}
