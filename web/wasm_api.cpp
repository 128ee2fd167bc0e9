// The page's interface to the core: plain C functions over the wasm heap.
// Sizes and offsets cross as double, exact up to 2^53, so files above 4 GiB
// need no 64-bit integers on the JavaScript side.
//
// The page reads files itself (Blob.slice) and hands the core bytes:
// - the byte rule: pq_rule_find over one buffer at a time, the caller
//   carrying the tail of one slice into the next;
// - the structured reading: a loop where pq_structure_step either finishes or
//   names the byte range it needs next, which the caller reads and passes in
//   with pq_add_window. The bytes held for one file are bounded. What it
//   finds (container known?, counts, camera) is read back afterwards; the
//   page turns to the byte rule when the container is unknown, as the
//   command line's default does;
// - the summary per camera body: rows added one at a time, read back as the
//   command line's --summary --json lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "output/output.h"
#include "examine/rule/count_entry.h"
#include "examine/structure/structure.h"
#include "examine/rule/scan.h"
#include "examine/rule/scan_paths.h"
#include "examine/summary/summary.h"

namespace {

// The most bytes of one file the structured reading holds at once.
constexpr double kHeldLimit = 64.0 * 1024 * 1024;

// One file's structured reading: the file's first bytes, grown as the
// passes ask for more (exif.h). Only one file is read at a time.
struct StructureReading {
    double fileSize = 0;
    unsigned char* prefix = nullptr;  // the file's bytes [0, held)
    double held = 0;
    int passes = 0;
    bool asked = false;  // a range was asked for and not yet given
    bool done = false;
    StructuredReading found;
    double needOffset = 0;
    double needLength = 0;
};

StructureReading reading;

SummaryBuilder summary;
std::string summaryText;

// `text` into a fact's fixed array, cut to fit.
template <std::size_t N>
void SetFact(char (&fact)[N], const char* text) {
    std::strncpy(fact, text != nullptr ? text : "", N - 1);
    fact[N - 1] = 0;
}

// Ends the reading with `found` as its answer and lets go of the bytes.
void Finish(const StructuredReading& found) {
    std::free(reading.prefix);
    reading.prefix = nullptr;
    reading.held = 0;
    reading.done = true;
    reading.found = found;
}

}  // namespace

extern "C" {

// ---- the byte rule

// The length of the count entry minus one: how many bytes of one slice must
// be read again in front of the next so an entry across the two is found.
double pq_rule_overlap() { return kCountEntryPatternLength + 2 - 1; }

// Offset in `data` of the first count entry whose two count bytes lie inside
// [data, data + length), or -1.
double pq_rule_find(const unsigned char* data, double length) {
    const std::size_t offset =
        FindCountEntry(data, static_cast<std::size_t>(length), kCountEntryPattern, kCountEntryPatternLength);
    return offset == kNoMatch ? -1 : static_cast<double>(offset);
}

// The count of the entry pq_rule_find found at `offset`.
double pq_rule_count(const unsigned char* data, double offset) {
    return CountAfterMatch(data, static_cast<std::size_t>(offset), kCountEntryPatternLength);
}

// ---- the structured reading

// Starts reading a file of `fileSize` bytes, dropping what the last one held.
void pq_structure_begin(double fileSize) {
    std::free(reading.prefix);
    reading = StructureReading();
    reading.fileSize = fileSize;
}

// 0 when the reading is finished (pq_structure_known and the others have
// the answer), 1 when it needs the bytes [pq_need_offset(), +
// pq_need_length()) first: always the bytes that follow those it holds. A
// range asked for and not given, a structure that leads past the bound on
// bytes held or one that keeps asking finishes the reading with no count
// (in the container the first bytes showed).
int pq_structure_step() {
    if (reading.done) return 0;
    if (reading.asked || reading.fileSize <= 0) {
        Finish(StructuredReading());
        return 0;
    }
    const auto fileSize = static_cast<std::uint64_t>(reading.fileSize);
    std::uint64_t wanted = NextStructurePrefix(0, fileSize);
    if (reading.held > 0) {
        const StructurePass pass = ReadStructurePass(reading.prefix, static_cast<std::size_t>(reading.held), fileSize);
        StructuredReading givenUp;
        givenUp.knownContainer = pass.reading.knownContainer;
        if (pass.needEnd == 0) {
            Finish(pass.reading);
            return 0;
        }
        if (++reading.passes >= kMaxStructurePasses) {
            Finish(givenUp);
            return 0;
        }
        wanted = NextStructurePrefix(pass.needEnd, fileSize);
        if (static_cast<double>(wanted) > kHeldLimit) {
            Finish(givenUp);
            return 0;
        }
    }
    reading.asked = true;
    reading.needOffset = reading.held;
    reading.needLength = static_cast<double>(wanted) - reading.held;
    return 1;
}

double pq_need_offset() { return reading.needOffset; }
double pq_need_length() { return reading.needLength; }

// Where the caller writes the bytes [offset, offset + length) of the file, or
// 0 when they are not the range asked for or there is no memory for them.
unsigned char* pq_add_window(double offset, double length) {
    if (reading.done || !reading.asked) return nullptr;
    if (offset != reading.needOffset || length != reading.needLength) return nullptr;
    const double held = reading.held + length;
    // realloc(p, 0) may free p; hold one byte at least.
    void* grown = std::realloc(reading.prefix, held > 0 ? static_cast<std::size_t>(held) : 1);
    if (grown == nullptr) return nullptr;
    reading.prefix = static_cast<unsigned char*>(grown);
    reading.held = held;
    reading.asked = false;
    return reading.prefix + static_cast<std::size_t>(offset);
}

// After the reading is finished: whether the file is in a container the
// structure reader knows (1) or not (0; also when its bytes were never given).
int pq_structure_known() { return reading.done && reading.found.knownContainer ? 1 : 0; }

// After the reading is finished: the count, or -1 for none.
double pq_structure_count() {
    return reading.done && reading.found.counts.count ? static_cast<double>(*reading.found.counts.count) : -1;
}

// After the reading is finished: the mechanical shutter's own count, or -1.
double pq_structure_mechanical() {
    return reading.done && reading.found.counts.mechanical ? static_cast<double>(*reading.found.counts.mechanical)
                                                           : -1;
}

// After the reading is finished: the camera's make (0), model (1), serial (2)
// and date taken (3) as printable ASCII, "" when the file does not say. Valid
// until the next pq_structure_begin.
const char* pq_fact(int which) {
    const CameraFacts& camera = reading.found.camera;
    if (!reading.done) return "";
    switch (which) {
    case 0: return camera.make;
    case 1: return camera.model;
    case 2: return camera.serial;
    case 3: return camera.taken;
    default: return "";
    }
}

// The bytes the reading holds now (for tests of the bound).
double pq_structure_bytes_held() { return reading.held; }

// ---- the summary per camera body

void pq_summary_clear() { summary = SummaryBuilder(); }

// One examined file that opened (with or without a count): its camera's facts
// and its count, or -1 for none.
void pq_summary_add(const char* make, const char* model, const char* serial, const char* taken, double count) {
    CameraFacts camera;
    SetFact(camera.make, make);
    SetFact(camera.model, model);
    SetFact(camera.serial, serial);
    SetFact(camera.taken, taken);
    std::optional<std::uint32_t> counted;
    if (count >= 0 && count <= 0xFFFFFFFFu) counted = static_cast<std::uint32_t>(count);
    summary.Add(camera, counted);
}

// One JSON line per body, as the command line's --summary --json writes them.
// Valid until the next call.
const char* pq_summary_json() {
    summaryText.clear();
    AppendSummaryJson(&summaryText, summary.Bodies());
    return summaryText.c_str();
}

}  // extern "C"
