// The memory --summary holds per file: every heap byte the summary asks for,
// counted here by the program's own operator new, while it keeps dated files
// of one body and at its peak while it makes the bodies (the flags are found
// then). Against a baseline measured in the same run: the same files kept as
// one plain record each (a std::string path, the count, the 32-byte date
// field) in a std::vector, as the summary kept them before.
//
//   summary_bench [FILES]    (default 100000)
//
// Prints, for paths of 13 and 81 bytes, the bytes a file costs besides its
// path, for the summary and for the baseline, and their ratio.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "examine/summary/summary.h"

namespace {

std::size_t inUse = 0;
std::size_t peak = 0;
std::size_t blocks = 0;  // held

// Each block carries its size ahead of it, so that delete can count it off.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    inUse += size;
    ++blocks;
    if (inUse > peak) peak = inUse;
    return static_cast<char*>(block) + kHeader;
}

void Free(void* pointer) {
    if (pointer == nullptr) return;
    void* block = static_cast<char*>(pointer) - kHeader;
    inUse -= *static_cast<std::size_t*>(block);
    --blocks;
    std::free(block);
}

// The record per file the summary kept before.
struct PlainRecord {
    std::string path;
    std::uint32_t count = 0;
    char taken[32] = {};
};

std::string PathOf(std::size_t i, std::size_t length) {
    std::string path = std::to_string(i);
    path.insert(0, length - path.size(), 'p');
    return path;
}

// A date for file `i`, a minute after the one before (months of 28 days),
// so that the counts rise with the dates, as one body's do.
void DateOf(std::size_t i, char* taken) {
    const std::size_t minutes = i % (60 * 24), day = 1 + (i / (60 * 24)) % 28, month = 1 + (i / (60 * 24 * 28)) % 12;
    const std::size_t year = 2000 + i / (60 * 24 * 28 * 12);
    std::snprintf(taken, 32, "%04zu-%02zu-%02zuT%02zu:%02zu:00", year, month, day, minutes / 60, minutes % 60);
}

struct Measured {
    double kept;    // bytes a file once all are added, besides its path
    double peak;    // bytes a file at the peak, besides its path
    double blocks;  // heap blocks held a file once all are added (each costs the allocator's own bytes too)
};

Measured Summary(std::size_t files, std::size_t pathLength) {
    CameraFacts camera;
    std::strcpy(camera.make, "MAKER");
    std::strcpy(camera.model, "MAKER D850");
    SummaryCounts counts;
    std::string path;
    path.reserve(pathLength);  // the caller's string, not the summary's
    const std::size_t before = inUse, blocksBefore = blocks;
    peak = inUse;
    std::size_t kept = 0, keptBlocks = 0;
    {
        SummaryBuilder summary;
        for (std::size_t i = 0; i < files; ++i) {
            path = PathOf(i, pathLength);
            DateOf(i, camera.taken);
            counts.count = static_cast<std::uint32_t>(i);
            summary.Add(path, camera, counts);
        }
        kept = inUse - before;
        keptBlocks = blocks - blocksBefore;
        const std::vector<BodySummary> bodies = summary.Bodies();
        if (bodies.size() != 1 || bodies[0].countedFiles != files) std::abort();
    }
    const double paths = double(files) * double(pathLength);
    return {(double(kept) - paths) / double(files), (double(peak - before) - paths) / double(files),
            double(keptBlocks) / double(files)};
}

Measured Baseline(std::size_t files, std::size_t pathLength) {
    const std::size_t before = inUse, blocksBefore = blocks;
    peak = inUse;
    std::size_t kept = 0, keptBlocks = 0;
    {
        std::vector<PlainRecord> records;
        for (std::size_t i = 0; i < files; ++i) {
            PlainRecord record;
            record.path = PathOf(i, pathLength);
            record.count = static_cast<std::uint32_t>(i);
            DateOf(i, record.taken);
            records.push_back(std::move(record));
        }
        kept = inUse - before;
        keptBlocks = blocks - blocksBefore;
    }
    // A path within a std::string's own bytes costs nothing more; a longer
    // one a block of its length and a NUL.
    const double paths = pathLength > 15 ? double(files) * double(pathLength + 1) : 0.0;
    return {(double(kept) - paths) / double(files), (double(peak - before) - paths) / double(files),
            double(keptBlocks) / double(files)};
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Free(pointer); }
void operator delete[](void* pointer) noexcept { Free(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Free(pointer); }

int main(int argc, char** argv) {
    const std::size_t files = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    if (files == 0) return 2;
    std::printf("--summary's heap per dated file, %zu files of one body, bytes besides the path's own:\n", files);
    std::printf("%-6s %8s %8s %8s %14s %14s %14s %10s\n", "path", "kept", "peak", "blocks", "baseline kept",
                "baseline peak", "baseline blocks", "peak/base");
    for (const std::size_t length : {std::size_t(13), std::size_t(81)}) {
        const Measured summary = Summary(files, length);
        const Measured baseline = Baseline(files, length);
        std::printf("%-6s %8.1f %8.1f %8.3f %14.1f %14.1f %14.3f %10.2f\n", (std::to_string(length) + " B").c_str(),
                    summary.kept, summary.peak, summary.blocks, baseline.kept, baseline.peak, baseline.blocks,
                    summary.peak / baseline.peak);
    }
    return 0;
}
