#include "examine/examination.h"

#include "examine/examine.h"
#include "examine/fault_guard.h"
#include "examine/mapped_file.h"
#include "examine/scan.h"

const unsigned char kCountEntryPattern[10] = {0x00, 0xA7, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};

Examination Examine(const char* path, const unsigned char* pattern, std::size_t patternLength,
                    std::ostream& report, ReportStyle style) {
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
    std::size_t offset = kNoMatch;
    std::uint32_t count = 0;
    auto scan = [&] {
        offset = FindCountEntry(file.data(), file.size(), pattern, patternLength);
        if (offset != kNoMatch) count = CountAfterMatch(file.data(), offset, patternLength);
    };
    if (!ReadGuarded(file.data(), file.size(), scan) || offset == kNoMatch) {
        result.status = ExamineStatus::kNoCount;
        return result;
    }
    result.status = ExamineStatus::kCount;
    result.count = count;
    WriteCountLine(report, result.count, style);
    return result;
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
