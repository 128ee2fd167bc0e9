#include "examine/examination/examination.h"

#include "examine/access/opened_file.h"
#include "examine/examination/file_reading.h"
#include "examine/rule/count_entry.h"

namespace {

// How a file is read: the byte rule reads every byte, the structure only the
// few it leads to (kBest turns to the rule only outside known containers).
FileUse UseOf(CountMethod method, BytesFrom from) {
    if (method == CountMethod::kRule) return FileUse::kEveryByteRead;
    return from == BytesFrom::kMemory ? FileUse::kFewCachedBytes : FileUse::kFewBytes;
}

// How the structure's bytes are read: from a device, few reads; from memory,
// few bytes.
StructureReads ReadsOf(BytesFrom from) { return from == BytesFrom::kMemory ? kFewStructureBytes : kFewStructureReads; }

// The examination of a file `file` has just tried to open, as `opened` says,
// its bytes expected `from` a device or memory. `pattern` is the byte rule's.
// A structure whose bytes could not be read (shortened meanwhile) holds no
// count.
Examination ExamineOpened(const OpenedFile& file, OpenStatus opened, CountMethod method, Facts facts, BytesFrom from,
                          const unsigned char* pattern, std::size_t patternLength) {
    Examination result;
    result.method = FirstReading(method);
    switch (opened) {
    case OpenStatus::kCannotOpen:
        result.status = ExamineStatus::kCannotOpen;
        result.error = file.error();
        return result;
    case OpenStatus::kEmpty:
        result.status = ExamineStatus::kEmpty;
        return result;
    case OpenStatus::kMapped:
    case OpenStatus::kOpened:
        break;
    }
    std::optional<StructuredReading> structure;
    if (method != CountMethod::kRule || facts == Facts::kWithCamera) structure = ReadStructureOf(file, ReadsOf(from));
    if (structure) result.camera = structure->camera;
    result.method = AnsweringReading(method, structure.has_value(), structure && structure->knownContainer);
    std::optional<std::uint32_t> ruleCount;
    if (result.method == CountMethod::kRule) ruleCount = FindCountByRule(file, pattern, patternLength);
    TakeAnswer(&result, result.method, structure ? &*structure : nullptr, ruleCount);
    return result;
}

}  // namespace

Examination Examine(const char* path, PathPolicy policy, CountMethod method, Facts facts, BytesFrom from) {
    OpenedFile file;
    const OpenStatus opened = file.Open(path, policy, UseOf(method, from));
    return ExamineOpened(file, opened, method, facts, from, kCountEntryPattern, kCountEntryPatternLength);
}

#ifndef _WIN32
Examination ExamineAt(int directory, const char* name, const char* path, PathPolicy policy, CountMethod method,
                      Facts facts, BytesFrom from) {
    OpenedFile file;
    const OpenStatus opened = file.OpenAt(directory, name, path, policy, UseOf(method, from));
    return ExamineOpened(file, opened, method, facts, from, kCountEntryPattern, kCountEntryPatternLength);
}
#endif
