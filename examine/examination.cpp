#include "examine/examination.h"

#include <cstddef>
#include <optional>
#include <vector>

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

// The structured reading over as few of the file's bytes as it needs: its
// first block, then what each pass asks for, read into memory; what lies far
// from the bytes in hand is read from a mapping of the whole file instead,
// where only the pages touched are read.
std::optional<std::uint32_t> ReadStructure(MappedFile& file) {
    // Beyond this many bytes past those in hand, mapping costs less than reading.
    constexpr std::uint64_t kFarAway = 256 * 1024;
    const std::uint64_t fileSize = file.fileSize();
    std::vector<unsigned char> prefix;
    std::uint64_t wanted = NextStructurePrefix(0, fileSize);
    for (int pass = 0; file.data() == nullptr && pass < kMaxStructurePasses; ++pass) {
        if (wanted - prefix.size() > kFarAway) break;
        const std::size_t loaded = prefix.size();
        prefix.resize(static_cast<std::size_t>(wanted));
        // The file was shortened meanwhile: the bytes gone hold no count.
        if (!file.ReadAt(loaded, prefix.data() + loaded, prefix.size() - loaded)) return std::nullopt;
        const StructurePass result = ReadStructurePass(prefix.data(), prefix.size(), fileSize);
        if (result.needEnd == 0) return result.counts.count;
        wanted = NextStructurePrefix(result.needEnd, fileSize);
    }
    if (!file.Map()) return std::nullopt;
    // Another program may shorten the file while it is mapped: the bytes gone
    // fault when read, and hold no count.
    std::optional<std::uint32_t> count;
    auto guarded = [&] { count = ReadStructuredCount(file.data(), file.size()); };
    if (!ReadGuarded(file.data(), file.size(), guarded)) return std::nullopt;
    return count;
}

// Examine with the count read from the opened file by `read(file)`, which
// opens it for `use`.
template <typename Read>
Examination ExamineBy(const char* path, CountMethod method, FileUse use, const Read& read, std::ostream& report,
                      ReportStyle style) {
    Examination result;
    result.method = method;
    MappedFile file;
    switch (file.Open(path, use)) {
    case OpenStatus::kCannotOpen:
        WriteCannotOpenLine(report, style);
        result.status = ExamineStatus::kCannotOpen;
        return result;
    case OpenStatus::kNotMapped:
        result.status = ExamineStatus::kNotMapped;
        return result;
    case OpenStatus::kMapped:
    case OpenStatus::kOpened:
        break;
    }
    WriteOpenedLine(report, path, style);
    const std::optional<std::uint32_t> count = read(file);
    if (!count) {
        result.status = ExamineStatus::kNoCount;
        return result;
    }
    result.status = ExamineStatus::kCount;
    result.count = *count;
    WriteCountLine(report, result.count, style, method);
    return result;
}

// The byte rule over the whole mapped file. Another program may shorten the
// file while it is mapped: the bytes gone fault when read, and hold no count.
auto ByRule(const unsigned char* pattern, std::size_t patternLength) {
    return [pattern, patternLength](MappedFile& file) {
        std::optional<std::uint32_t> count;
        auto guarded = [&] { count = ReadByRule(file.data(), file.size(), pattern, patternLength); };
        if (!ReadGuarded(file.data(), file.size(), guarded)) return std::optional<std::uint32_t>();
        return count;
    };
}

}  // namespace

Examination Examine(const char* path, CountMethod method, std::ostream& report, ReportStyle style) {
    switch (method) {
    case CountMethod::kStructured:
        return ExamineBy(path, method, FileUse::kFewBytes, ReadStructure, report, style);
    case CountMethod::kRule:
        break;
    }
    return ExamineBy(path, CountMethod::kRule, FileUse::kEveryByte,
                     ByRule(kCountEntryPattern, kCountEntryPatternLength), report, style);
}

bool ScanForCount(const unsigned char* data, std::uint32_t length, const unsigned char* pattern,
                  std::uint32_t patternLength, std::ostream& report) {
    const std::size_t offset = FindCountEntry(data, length, pattern, patternLength);
    if (offset != kNoMatch) WriteCountLine(report, CountAfterMatch(data, offset, patternLength), ReportStyle::kDialog);
    return true;
}

bool ExamineFile(const char* path, const unsigned char* pattern, std::uint32_t patternLength, std::ostream& report) {
    const ExamineStatus status =
        ExamineBy(path, CountMethod::kRule, FileUse::kEveryByte, ByRule(pattern, patternLength), report,
                  ReportStyle::kDialog)
            .status;
    return status == ExamineStatus::kCount || status == ExamineStatus::kNoCount;
}
