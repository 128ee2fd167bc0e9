#include "examine/examination.h"

#include <cstddef>
#include <optional>

#include "examine/examine.h"
#include "examine/file_search.h"
#include "examine/mapped_file.h"
#include "examine/scan.h"

const unsigned char kCountEntryPattern[10] = {0x00, 0xA7, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};

namespace {

// The report of a file `file` has just tried to open, as `opened` says.
// `pattern` is the byte rule's, for CountMethod::kRule.
Examination ExamineOpened(const MappedFile& file, OpenStatus opened, const char* path, CountMethod method,
                          const unsigned char* pattern, std::size_t patternLength, std::ostream& report,
                          ReportStyle style) {
    Examination result;
    result.method = method;
    switch (opened) {
    case OpenStatus::kCannotOpen:
        WriteCannotOpenLine(report, style);
        result.status = ExamineStatus::kCannotOpen;
        result.error = file.error();
        return result;
    case OpenStatus::kNotMapped:
        result.status = ExamineStatus::kNotMapped;
        return result;
    case OpenStatus::kMapped:
    case OpenStatus::kUnmappable:
        break;
    }
    WriteOpenedLine(report, path, style);
    const std::optional<std::uint32_t> count = method == CountMethod::kStructured
                                                   ? FindCountInStructure(file)
                                                   : FindCountByRule(file, pattern, patternLength);
    if (!count) {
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
    MappedFile file;
    const OpenStatus opened = file.Open(path);
    return ExamineOpened(file, opened, path, method, kCountEntryPattern, kCountEntryPatternLength, report, style);
}

#ifndef _WIN32
Examination ExamineAt(int directory, const char* name, const char* path, std::size_t fullPathLength,
                      CountMethod method, std::ostream& report, ReportStyle style) {
    MappedFile file;
    const OpenStatus opened = file.OpenAt(directory, name, path, fullPathLength);
    return ExamineOpened(file, opened, path, method, kCountEntryPattern, kCountEntryPatternLength, report, style);
}
#endif

bool ScanForCount(const unsigned char* data, std::uint32_t length, const unsigned char* pattern,
                  std::uint32_t patternLength, std::ostream& report) {
    const std::size_t offset = FindCountEntry(data, length, pattern, patternLength);
    if (offset != kNoMatch) WriteCountLine(report, CountAfterMatch(data, offset, patternLength), ReportStyle::kDialog);
    return true;
}

bool ExamineFile(const char* path, const unsigned char* pattern, std::uint32_t patternLength, std::ostream& report) {
    MappedFile file;
    const OpenStatus opened = file.Open(path);
    const ExamineStatus status =
        ExamineOpened(file, opened, path, CountMethod::kRule, pattern, patternLength, report, ReportStyle::kDialog).status;
    return status == ExamineStatus::kCount || status == ExamineStatus::kNoCount;
}
