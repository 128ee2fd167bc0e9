// One examination of one path: what every front end needs to show or sum
// up (the count, the reading that gave it, the camera) and what its exit
// status needs. The dialog's report lines are written from it (report.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "examine/access/path_policy.h"
#include "examine/examination/count_method.h"
#include "examine/structure/structure.h"
#include "examine/tiff/facts.h"

enum class ExamineStatus {
    kCount,       // opened and read, a count found
    kNoCount,     // opened and read, no count
    kEmpty,       // opened, nothing to read (no bytes; on Windows also none a view could be made of): no report line
    kCannotOpen,  // cannot-open line
};

struct Examination {
    ExamineStatus status = ExamineStatus::kCannotOpen;
    std::uint32_t count = 0;                  // valid when status == kCount
    bool countResets = false;                 // `count` is an image count the body may set back to 0 (facts.h)
    std::optional<std::uint32_t> mechanical;  // the mechanical shutter's own count, where the structure keeps one
    // The reading that gave the answer, kRule or kExif (for a file
    // that was not read, the one tried first: FirstReading); kBodyCounter
    // only in a camera's answer (camera/camera.h).
    CountMethod method = CountMethod::kRule;
    CameraFacts camera;  // from the structure, whatever the method, when asked for
    // kNoCount: why there is no count (kNone where a mechanical count is
    // given). kBodyRecordsNone: whether the body tells its count over USB
    // instead (none: not known).
    NoCountReason noCount = NoCountReason::kNone;
    std::optional<bool> usbCounter;
    Caveats caveats = 0;  // with a count or a mechanical count: what it counts and what may make it wrong (facts.h)
    // The editor the file names, for kEdited, kCaveatEdited and
    // kCaveatDngCopy (the converter); empty when it names none.
    char editedWith[64] = {};
    char originalFile[64] = {};  // kCaveatDngCopy: the raw file the DNG was made from, where it says
    // kFormatNotRead: the format, as a person names it ("a Canon CRW raw file").
    const char* formatNotRead = nullptr;
    int error = 0;       // kCannotOpen: why, as OpenedFile::error() gives it (opened_file.h)
};

// The answer for a file of which nothing was read, said of the reading
// `method` tries first (FirstReading): `status` alone, kCannotOpen with why
// (`error`: an errno value, as OpenedFile::error() gives it), kEmpty, or
// kNoCount for a reading that was given up.
inline Examination NothingRead(ExamineStatus status, CountMethod method, int error = 0) {
    Examination examination;
    examination.status = status;
    examination.method = FirstReading(method);
    examination.error = error;
    return examination;
}

// Sets the examination's answer from the counts the reading that answers
// found: its status, the count and what it counts, the mechanical count, and
// why there is none.
inline void TakeCounts(Examination* examination, const ShutterCounts& counts) {
    examination->status = counts.count ? ExamineStatus::kCount : ExamineStatus::kNoCount;
    examination->count = counts.count.value_or(0);
    examination->countResets = counts.count && counts.countResets;
    examination->mechanical = counts.mechanical;
    examination->noCount = counts.Any() ? NoCountReason::kNone : counts.why;
    examination->caveats = counts.Any() ? counts.caveats : 0;
}

// Why the byte rule gave no count to a file whose structure reads as
// `structure` (null: not read, as for the dialog's lines): the structure's
// word when it has no count either (for a file in no container it walks,
// the format its signature names, else not a photo); none when it has one
// the rule does not see.
inline NoCountReason WhyTheRuleGaveNone(const StructuredReading* structure) {
    if (structure == nullptr || structure->counts.Any()) return NoCountReason::kNone;
    return structure->counts.why;
}

// Sets the examination's answer from the reading that answers, `reading`:
// the structure's (`structure`), or the byte rule's count (`ruleCount`), with
// why there is none and what a count counts. Every front end answers
// through it (the command line, the page; a camera's photo through
// TakeReading).
inline void TakeAnswer(Examination* examination, CountMethod reading, const StructuredReading* structure,
                       std::optional<std::uint32_t> ruleCount) {
    ShutterCounts counts;
    if (reading == CountMethod::kRule) {
        counts.count = ruleCount;
        if (!ruleCount) counts.why = WhyTheRuleGaveNone(structure);
    } else if (structure != nullptr) {
        counts = structure->counts;
    }
    TakeCounts(examination, counts);
    examination->usbCounter = std::nullopt;
    examination->editedWith[0] = examination->originalFile[0] = 0;
    examination->formatNotRead = nullptr;
    if (structure == nullptr) return;
    if (examination->noCount == NoCountReason::kBodyRecordsNone) examination->usbCounter = structure->usbCounter;
    if (examination->noCount == NoCountReason::kFormatNotRead) examination->formatNotRead = structure->format;
    if (examination->noCount == NoCountReason::kEdited || (examination->caveats & (kCaveatEdited | kCaveatDngCopy)))
        std::memcpy(examination->editedWith, structure->editedWith, sizeof examination->editedWith);
    if (examination->caveats & kCaveatDngCopy)
        std::memcpy(examination->originalFile, structure->originalFile, sizeof examination->originalFile);
}

// The structure's answer, for a reading of a photo that is all structure (a
// camera's).
inline void TakeReading(Examination* examination, const StructuredReading& reading) {
    TakeAnswer(examination, CountMethod::kExif, &reading, std::nullopt);
}

// What the caller will show beside the count.
enum class Facts {
    kCountOnly,   // the count alone (the dialog's report): the rule reads no structure
    kWithCamera,  // the camera's facts too, read from the structure whatever the method
};

// Where the caller expects a file's bytes to come from, judging by the files
// before it. From a device, the structured reading asks the system to read
// nothing ahead of the few blocks it needs; from memory, asking would only
// cost a system call.
enum class BytesFrom {
    kDevice,
    kMemory,
};

// How a caller examines its files, chosen once for all of them (a run of
// the command line builds it from its options): the paths it opens
// (path_policy.h), the reading that looks for the count (count_method.h),
// and what it shows beside the count.
struct ExamineSettings {
    PathPolicy policy = PathPolicy::kSystem;
    CountMethod method = CountMethod::kBest;
    Facts facts = Facts::kWithCamera;
};

// Opens `path` under the settings' policy (opened_file.h) and looks for its
// count by their method: for kBest, the reading AnsweringReading chooses
// (count_method.h).
Examination Examine(const char* path, const ExamineSettings& settings, BytesFrom from = BytesFrom::kDevice);

#ifndef _WIN32
// The same for `name`, which the open directory `directory` listed as a file
// (OpenedFile::OpenAt), and the caller calls `path`: the file found is the
// one opened, whatever the path leads to meanwhile.
Examination ExamineAt(int directory, const char* name, const char* path, const ExamineSettings& settings,
                      BytesFrom from = BytesFrom::kDevice);
#endif
