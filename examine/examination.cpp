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

// What a read of the mapped bytes finds.
struct Finding {
    CountMethod method = CountMethod::kRule;  // the reading that gave the answer
    ShutterCounts counts;
    CameraFacts camera;
};

Finding FindByRule(const unsigned char* data, std::size_t length) {
    Finding finding;
    finding.counts.count = ReadByRule(data, length, kCountEntryPattern, kCountEntryPatternLength);
    return finding;
}

Finding FindInStructure(const unsigned char* data, std::size_t length, bool ruleOutsideContainers) {
    const StructuredReading reading = ReadStructure(data, length);
    if (!reading.knownContainer && ruleOutsideContainers) return FindByRule(data, length);
    Finding finding;
    finding.method = CountMethod::kStructured;
    finding.counts = reading.counts;
    finding.camera = reading.camera;
    return finding;
}

// Examine with what `read(data, length)` finds in the mapped bytes. `read`
// runs under the fault guard, so it must own nothing that needs destroying
// (fault_guard.h).
template <typename Read>
Examination ExamineBy(const char* path, CountMethod method, const Read& read, std::ostream& report,
                      ReportStyle style) {
    Examination result;
    result.method = method == CountMethod::kBest ? CountMethod::kStructured : method;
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
    Finding finding;
    auto guarded = [&] { finding = read(file.data(), file.size()); };
    if (!ReadGuarded(file.data(), file.size(), guarded)) {
        result.status = ExamineStatus::kNoCount;
        return result;
    }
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

}  // namespace

Examination Examine(const char* path, CountMethod method, std::ostream& report, ReportStyle style) {
    switch (method) {
    case CountMethod::kStructured:
    case CountMethod::kBest: {
        const bool ruleOutsideContainers = method == CountMethod::kBest;
        const auto inStructure = [ruleOutsideContainers](const unsigned char* data, std::size_t length) {
            return FindInStructure(data, length, ruleOutsideContainers);
        };
        return ExamineBy(path, method, inStructure, report, style);
    }
    case CountMethod::kRule:
        break;
    }
    return ExamineBy(path, CountMethod::kRule, FindByRule, report, style);
}

bool ScanForCount(const unsigned char* data, std::uint32_t length, const unsigned char* pattern,
                  std::uint32_t patternLength, std::ostream& report) {
    const std::size_t offset = FindCountEntry(data, length, pattern, patternLength);
    if (offset != kNoMatch) WriteCountLine(report, CountAfterMatch(data, offset, patternLength), ReportStyle::kDialog);
    return true;
}

bool ExamineFile(const char* path, const unsigned char* pattern, std::uint32_t patternLength, std::ostream& report) {
    const auto byPattern = [pattern, patternLength](const unsigned char* data, std::size_t length) {
        Finding finding;
        finding.counts.count = ReadByRule(data, length, pattern, patternLength);
        return finding;
    };
    const ExamineStatus status = ExamineBy(path, CountMethod::kRule, byPattern, report, ReportStyle::kDialog).status;
    return status == ExamineStatus::kCount || status == ExamineStatus::kNoCount;
}
