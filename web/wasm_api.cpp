// The page's interface to the core: plain C functions over the wasm heap.
// Sizes and offsets cross as double, exact up to 2^53, so files above 4 GiB
// need no 64-bit integers on the JavaScript side.
//
// The page reads files itself (Blob.slice) and hands the core bytes:
// - the byte rule: pq_rule_find over one buffer at a time, the caller
//   carrying the tail of one slice into the next;
// - the structured reading: a loop where pq_structure_step either finishes or
//   names the byte range it needs next, which the caller reads and passes in
//   with pq_add_window: the same passes over the file's first bytes as the
//   command line's (exif.h), so a photo costs a few small reads. The bytes
//   held for one file are bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "examine/count_entry.h"
#include "examine/exif.h"
#include "examine/scan.h"
#include "examine/scan_paths.h"

namespace {

// The most bytes of one file the structured reading holds at once.
constexpr double kHeldLimit = 64.0 * 1024 * 1024;

// One file's structured reading: the file's first bytes, grown as the
// passes ask (exif.h). Only one file is read at a time.
struct StructureReading {
    double fileSize = 0;
    unsigned char* prefix = nullptr;  // the file's bytes [0, held)
    double held = 0;
    int passes = 0;
    bool asked = false;  // a range was asked for and not yet given
    bool done = false;
    std::optional<std::uint32_t> count;
    double needOffset = 0;
    double needLength = 0;
};

StructureReading reading;

void Finish(std::optional<std::uint32_t> count) {
    std::free(reading.prefix);
    reading.prefix = nullptr;
    reading.held = 0;
    reading.done = true;
    reading.count = count;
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

// 0 when the reading is finished (pq_structure_count has the answer), 1 when
// it needs the bytes [pq_need_offset(), + pq_need_length()) first: always
// the bytes that follow those it holds. A range asked for and not given
// finishes the reading with no count, as does a file whose structure leads
// past the bound on bytes held or keeps asking.
int pq_structure_step() {
    if (reading.done) return 0;
    if (reading.asked || reading.fileSize <= 0) {
        Finish(std::nullopt);
        return 0;
    }
    const auto fileSize = static_cast<std::uint64_t>(reading.fileSize);
    std::uint64_t wanted = NextStructurePrefix(0, fileSize);
    if (reading.held > 0) {
        const StructurePass pass =
            ReadStructurePass(reading.prefix, static_cast<std::size_t>(reading.held), fileSize);
        if (pass.needEnd == 0) {
            Finish(pass.counts.count);
            return 0;
        }
        if (++reading.passes >= kMaxStructurePasses) {
            Finish(std::nullopt);
            return 0;
        }
        wanted = NextStructurePrefix(pass.needEnd, fileSize);
    }
    if (static_cast<double>(wanted) > kHeldLimit) {
        Finish(std::nullopt);
        return 0;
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
    void* grown = std::realloc(reading.prefix, static_cast<std::size_t>(held));
    if (grown == nullptr) return nullptr;
    reading.prefix = static_cast<unsigned char*>(grown);
    reading.held = held;
    reading.asked = false;
    return reading.prefix + static_cast<std::size_t>(offset);
}

// After the reading is finished: the count, or -1 for none.
double pq_structure_count() { return reading.done && reading.count ? static_cast<double>(*reading.count) : -1; }

// The bytes the reading holds now (for tests of the bound).
double pq_structure_bytes_held() { return reading.held; }

}  // extern "C"
