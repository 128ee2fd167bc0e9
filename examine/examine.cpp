// The dialog's examination: one path in, its report lines out, written as
// the file is read: the opened-file line once it is open and mapped, the
// count line once the rule has found the count.
#include "examine/examine.h"

#include "examine/access/opened_file.h"
#include "examine/examination/file_reading.h"
#include "examine/examination/report.h"
#include "examine/rule/scan.h"

bool ScanForCount(const unsigned char* data, std::uint32_t length, const unsigned char* pattern,
                  std::uint32_t patternLength, std::ostream& report) {
    const std::size_t offset = FindCountEntry(data, length, pattern, patternLength);
    if (offset != kNoMatch) WriteCountLine(report, CountAfterMatch(data, offset, patternLength));
    return true;
}

bool ExamineFile(const char* path, const unsigned char* pattern, std::uint32_t patternLength, std::ostream& report) {
    OpenedFile file;
    switch (file.Open(path, PathPolicy::kDialog)) {
    case OpenStatus::kCannotOpen: WriteCannotOpenLine(report); return false;
    case OpenStatus::kEmpty: return false;
    case OpenStatus::kMapped:
    case OpenStatus::kOpened: break;
    }
    WriteOpenedLine(report, path);
    // The rule over the whole view, guarded against a file shortened
    // meanwhile (or in pieces where no view could be made).
    if (const std::optional<std::uint32_t> count = FindCountByRule(file, pattern, patternLength))
        WriteCountLine(report, *count);
    return true;
}
