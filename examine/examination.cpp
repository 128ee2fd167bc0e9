#include "examine/examination.h"

#include "examine/examine.h"
#include "examine/fault_guard.h"
#include "examine/mapped_file.h"
#include "examine/scan.h"

Examination ExamineWith(const char* path, CountReader read, const void* context, std::ostream& report,
                        ReportStyle style) {
    Examination result;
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
    auto guarded = [&] { count = read(file.data(), file.size(), context); };
    if (!ReadGuarded(file.data(), file.size(), guarded) || !count) {
        result.status = ExamineStatus::kNoCount;
        return result;
    }
    result.status = ExamineStatus::kCount;
    result.count = *count;
    WriteCountLine(report, result.count, style);
    return result;
}

namespace {

struct Pattern {
    const unsigned char* bytes;
    std::size_t length;
};

std::optional<std::uint32_t> ReadByRule(const unsigned char* data, std::size_t length, const void* context) {
    const Pattern& pattern = *static_cast<const Pattern*>(context);
    const std::size_t offset = FindCountEntry(data, length, pattern.bytes, pattern.length);
    if (offset == kNoMatch) return std::nullopt;
    return CountAfterMatch(data, offset, pattern.length);
}

}  // namespace

Examination Examine(const char* path, const unsigned char* pattern, std::size_t patternLength,
                    std::ostream& report, ReportStyle style) {
    const Pattern rule{pattern, patternLength};
    return ExamineWith(path, ReadByRule, &rule, report, style);
}

bool ScanForCount(const unsigned char* data, std::uint32_t length, const unsigned char* pattern,
                  std::uint32_t patternLength, std::ostream& report) {
    const std::size_t offset = FindCountEntry(data, length, pattern, patternLength);
    if (offset != kNoMatch) WriteCountLine(report, CountAfterMatch(data, offset, patternLength), ReportStyle::kDialog);
    return true;
}

bool ExamineFile(const char* path, const unsigned char* pattern, std::uint32_t patternLength, std::ostream& report) {
    const ExamineStatus status = Examine(path, pattern, patternLength, report, ReportStyle::kDialog).status;
    return status == ExamineStatus::kCount || status == ExamineStatus::kNoCount;
}
