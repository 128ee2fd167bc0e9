// The whole examination of a file holding the fuzzer's bytes: the report must
// have one of its legal shapes, and its count must be the one the byte-by-byte
// reference finds. The structured reading of the same file must give the
// report its pure reader's count implies, and every field the pure reader
// gives (what the count counts, why there is none, the caveats, the editor,
// the camera's facts), by itself and as the default's answer, for the
// dialog's path policy and for the command line's. The file lives in
// /dev/shm when it can (no disk writes), else in TMPDIR.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>

#include "examine/examination/examination.h"
#include "examine/examine.h"
#include "examine/structure/structure.h"
#include "examine/rule/scan.h"
#include "tests/support/test_bytes.h"

namespace {

std::string FilePath() {
    const char* directory = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
    return std::string(directory != nullptr ? directory : "/tmp") + "/pelquaro-fuzz-" + std::to_string(getpid()) +
           ".jpg";
}

const std::string& Path() {
    static const std::string path = FilePath();
    return path;
}

void WriteFile(const std::uint8_t* data, std::size_t size) {
    const int fd = open(Path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    close(fd);
}

void Expect(bool holds, const char* what, const Examination& examination, const std::string& report) {
    if (holds) return;
    std::fprintf(stderr, "%s: status %d, count %u, report:\n%s\n", what, static_cast<int>(examination.status),
                 examination.count, report.c_str());
    std::abort();
}

// The report for a file of `size` bytes whose count is `count`, if any.
std::string ExpectedReport(std::size_t size, std::optional<std::uint32_t> count) {
    if (size == 0) return "";
    std::string report = kOpenedLabel + Path() + "\r\n";
    if (count) report += kCountLabel + std::to_string(*count) + "\r\n";
    return report;
}

ExamineStatus ExpectedStatus(std::size_t size, std::optional<std::uint32_t> count) {
    if (size == 0) return ExamineStatus::kEmpty;
    return count ? ExamineStatus::kCount : ExamineStatus::kNoCount;
}

bool SameText(const char* a, const char* b) {
    return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

// Whether an examination answers as `expected` does, field by field (the
// count only where there is one).
bool SameAnswer(const Examination& got, const Examination& expected) {
    return got.status == expected.status && (got.status != ExamineStatus::kCount || got.count == expected.count) &&
           got.countResets == expected.countResets && got.mechanical == expected.mechanical &&
           got.noCount == expected.noCount && got.usbCounter == expected.usbCounter &&
           got.caveats == expected.caveats && std::strcmp(got.editedWith, expected.editedWith) == 0 &&
           std::strcmp(got.originalFile, expected.originalFile) == 0 &&
           SameText(got.formatNotRead, expected.formatNotRead) && got.camera == expected.camera;
}

// The answer the pure readings imply: `reading` (the rule's count
// `ruleCount`, or the structure `whole`) answering a file of `size` bytes,
// the camera's facts from the structure when `withCamera`.
Examination ExpectedAnswer(std::size_t size, CountMethod reading, const StructuredReading& whole,
                           std::optional<std::uint32_t> ruleCount, bool withCamera, bool structureRead) {
    Examination expected;
    if (size == 0) {
        expected.status = ExamineStatus::kEmpty;
        return expected;
    }
    TakeAnswer(&expected, reading, structureRead ? &whole : nullptr, ruleCount);
    if (withCamera) expected.camera = whole.camera;
    return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteFile(data, size);

    std::optional<std::uint32_t> ruleCount;
    const std::size_t offset = FindCountEntryReference(data, size, kCountEntryPattern, kCountEntryPatternLength);
    if (offset != kNoMatch) ruleCount = CountAfterMatch(data, offset, kCountEntryPatternLength);
    std::ostringstream report;
    const Examination byRule =
        ExamineWithReport(report, Path().c_str(), CountMethod::kRule);
    Expect(byRule.status == ExpectedStatus(size, ruleCount), "rule: status", byRule, report.str());
    Expect(!ruleCount || byRule.count == *ruleCount, "rule: count", byRule, report.str());
    Expect(report.str() == ExpectedReport(size, ruleCount), "rule: report", byRule, report.str());

    // The dialog's entry point says true exactly when the file was scanned.
    std::ostringstream dialogReport;
    const bool scanned = ExamineFile(Path().c_str(), kCountEntryPattern, kCountEntryPatternLength, dialogReport);
    Expect(scanned == (size != 0) && dialogReport.str() == report.str(), "ExamineFile", byRule, dialogReport.str());

    const StructuredReading whole = ReadStructure(data, size);
    const ShutterCounts structured = whole.counts;
    const std::optional<std::uint32_t> structuredCount = structured.count;
    std::ostringstream structuredReport;
    const Examination byStructure = ExamineWithReport(structuredReport, Path().c_str(), CountMethod::kExif);
    Expect(byStructure.status == ExpectedStatus(size, structuredCount), "structure: status", byStructure,
           structuredReport.str());
    Expect(!structuredCount || byStructure.count == *structuredCount, "structure: count", byStructure,
           structuredReport.str());
    Expect(SameAnswer(byStructure, ExpectedAnswer(size, CountMethod::kExif, whole, std::nullopt, true, true)),
           "structure: every field", byStructure, structuredReport.str());
    // The dialog's form gives no count that can be set back as a shutter count.
    Expect(structuredReport.str() == ExpectedReport(size, structured.countResets ? std::nullopt : structuredCount),
           "structure: report", byStructure, structuredReport.str());
    // The default: the structure's answer in a container it knows, else the rule's.
    const bool known = whole.knownContainer;
    const std::optional<std::uint32_t> bestCount = known ? structuredCount : ruleCount;
    std::ostringstream bestReport;
    const Examination best = ExamineWithReport(bestReport, Path().c_str(), CountMethod::kBest);
    Expect(best.status == ExpectedStatus(size, bestCount), "default: status", best, bestReport.str());
    Expect(!bestCount || best.count == *bestCount, "default: count", best, bestReport.str());
    Expect(size == 0 || best.method == (known ? CountMethod::kExif : CountMethod::kRule), "default: method", best,
           bestReport.str());
    // What the count counts and why there is none come with the count from the reading that answered; the
    // camera's facts come from the structure whichever answered.
    const CountMethod bestReading = known ? CountMethod::kExif : CountMethod::kRule;
    const Examination expectedBest =
        ExpectedAnswer(size, bestReading, whole, known ? std::nullopt : ruleCount, true, true);
    Expect(SameAnswer(best, expectedBest), "default: every field", best, bestReport.str());
    // The rule's answer with no structure read (the dialog's reading) gives no reason.
    Expect(SameAnswer(byRule, ExpectedAnswer(size, CountMethod::kRule, whole, ruleCount, false, false)),
           "rule: every field", byRule, report.str());
    // The command line's: the system's path policy, the camera's facts read whatever the reading.
    for (const CountMethod method : {CountMethod::kBest, CountMethod::kRule}) {
        const Examination line = Examine(Path().c_str(), {PathPolicy::kSystem, method, Facts::kWithCamera});
        const CountMethod answering = method == CountMethod::kBest ? bestReading : CountMethod::kRule;
        const std::optional<std::uint32_t> lineRule = answering == CountMethod::kRule ? ruleCount : std::nullopt;
        Expect(SameAnswer(line, ExpectedAnswer(size, answering, whole, lineRule, true, true)),
               "command line: every field", line, "");
    }
    // Removed each time: libFuzzer ends without running exit handlers.
    unlink(Path().c_str());
    return 0;
}
