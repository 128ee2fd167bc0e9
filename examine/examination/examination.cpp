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
// its bytes expected `from` a device or memory. A structure whose bytes could
// not be read (shortened meanwhile) holds no count.
Examination ExamineOpened(const OpenedFile& file, OpenStatus opened, const ExamineSettings& settings, BytesFrom from) {
    switch (opened) {
    case OpenStatus::kCannotOpen: return NothingRead(ExamineStatus::kCannotOpen, settings.method, file.error());
    case OpenStatus::kEmpty: return NothingRead(ExamineStatus::kEmpty, settings.method);
    case OpenStatus::kMapped:
    case OpenStatus::kOpened:
        break;
    }
    Examination result;
    std::optional<StructuredReading> structure;
    if (settings.method != CountMethod::kRule || settings.facts == Facts::kWithCamera)
        structure = ReadStructureOf(file, ReadsOf(from));
    if (structure) result.camera = structure->camera;
    result.method = AnsweringReading(settings.method, structure.has_value(), structure && structure->knownContainer);
    std::optional<std::uint32_t> ruleCount;
    if (result.method == CountMethod::kRule)
        ruleCount = FindCountByRule(file, kCountEntryPattern, kCountEntryPatternLength);
    TakeAnswer(&result, result.method, structure ? &*structure : nullptr, ruleCount);
    return result;
}

}  // namespace

Examination Examine(const char* path, const ExamineSettings& settings, BytesFrom from) {
    OpenedFile file;
    const OpenStatus opened = file.Open(path, settings.policy, UseOf(settings.method, from));
    return ExamineOpened(file, opened, settings, from);
}

#ifndef _WIN32
Examination ExamineAt(int directory, const char* name, const char* path, const ExamineSettings& settings,
                      BytesFrom from) {
    OpenedFile file;
    const OpenStatus opened = file.OpenAt(directory, name, path, settings.policy, UseOf(settings.method, from));
    return ExamineOpened(file, opened, settings, from);
}
#endif
