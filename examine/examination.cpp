#include "examine/examination.h"

#include <cstddef>
#include <optional>

#include "examine/examine.h"
#include "examine/file_search.h"
#include "examine/mapped_file.h"
#include "examine/scan.h"

namespace {

// What a reading of an opened file finds.
struct Finding {
    CountMethod method = CountMethod::kRule;  // the reading that gave the answer
    ShutterCounts counts;
    CameraFacts camera;
};

// kRule: the byte rule's count, with the camera from the structure; kStructured:
// the structure only; kBest: the structure, and the byte rule only when the
// file is in no container the structure reader knows. A structure whose bytes
// could not be read (shortened meanwhile) holds no count.
Finding Find(const MappedFile& file, CountMethod method, const unsigned char* pattern, std::size_t patternLength,
             bool wantCamera) {
    Finding finding;
    std::optional<StructuredReading> reading;
    if (method != CountMethod::kRule || wantCamera) reading = ReadStructureOf(file);
    if (reading) finding.camera = reading->camera;
    if (method == CountMethod::kStructured || (method == CountMethod::kBest && (!reading || reading->knownContainer))) {
        finding.method = CountMethod::kStructured;
        if (reading) finding.counts = reading->counts;
        return finding;
    }
    finding.counts.count = FindCountByRule(file, pattern, patternLength);
    return finding;
}

// The report of a file `file` has just tried to open, as `opened` says.
// `pattern` is the byte rule's, for CountMethod::kRule and kBest.
Examination ExamineOpened(const MappedFile& file, OpenStatus opened, const char* path, CountMethod method,
                          const unsigned char* pattern, std::size_t patternLength, std::ostream& report,
                          ReportStyle style) {
    Examination result;
    // For a file that is not read, kBest names the reading it tries first.
    result.method = method == CountMethod::kBest ? CountMethod::kStructured : method;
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
    case OpenStatus::kOpened:
        break;
    }
    WriteOpenedLine(report, path, style);
    // The dialog's report shows no camera: its examination reads only the rule.
    const Finding finding = Find(file, method, pattern, patternLength, style != ReportStyle::kDialog);
    result.method = finding.method;
    result.mechanical = finding.counts.mechanical;
    result.camera = finding.camera;
    if (!finding.counts.count) {
        result.status = ExamineStatus::kNoCount;
        return result;
    }
    result.status = ExamineStatus::kCount;
    result.count = *finding.counts.count;
    WriteCountLine(report, result.count, style, result.method);
    return result;
}

// The byte rule reads every byte; the structure only the few it leads to
// (kBest turns to the rule only outside known containers).
FileUse UseOf(CountMethod method) {
    return method == CountMethod::kRule ? FileUse::kEveryByte : FileUse::kFewBytes;
}

}  // namespace

Examination Examine(const char* path, CountMethod method, std::ostream& report, ReportStyle style) {
    MappedFile file;
    const OpenStatus opened = file.Open(path, UseOf(method));
    return ExamineOpened(file, opened, path, method, kCountEntryPattern, kCountEntryPatternLength, report, style);
}

#ifndef _WIN32
Examination ExamineAt(int directory, const char* name, const char* path, std::size_t fullPathLength,
                      CountMethod method, std::ostream& report, ReportStyle style) {
    MappedFile file;
    const OpenStatus opened = file.OpenAt(directory, name, path, fullPathLength, UseOf(method));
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
