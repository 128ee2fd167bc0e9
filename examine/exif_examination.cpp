#include "examine/exif.h"
#include "examine/fault_guard.h"
#include "examine/mapped_file.h"

Examination ExamineByStructure(const char* path, std::ostream& report, ReportStyle style) {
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
    // A file shortened while mapped faults where its bytes are gone: no count.
    std::optional<std::uint32_t> count;
    auto read = [&] { count = ReadStructuredCount(file.data(), file.size()); };
    if (!ReadGuarded(file.data(), file.size(), read) || !count) {
        result.status = ExamineStatus::kNoCount;
        return result;
    }
    result.status = ExamineStatus::kCount;
    result.count = *count;
    WriteCountLine(report, result.count, style);
    return result;
}
