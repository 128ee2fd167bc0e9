// The structured reading against the byte rule on a 25 MiB raw-like file
// that records no count: the rule must look at every byte, the structured
// reading only at the header, two directories and the maker note.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "examine/examine.h"
#include "examine/structure/structure.h"
#include "examine/rule/scan.h"

namespace {

void Put16(std::vector<unsigned char>* out, unsigned v) {
    out->push_back(static_cast<unsigned char>(v));
    out->push_back(static_cast<unsigned char>(v >> 8));
}

void Put32(std::vector<unsigned char>* out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutEntry(std::vector<unsigned char>* out, unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
    Put16(out, tag);
    Put16(out, type);
    Put32(out, count);
    Put32(out, value);
}

// A little-endian TIFF raw file as cameras lay them out: IFD0 and the Exif IFD
// first, a maker note of the counting kind that records other things, then
// pseudo-random image data up to `size`.
std::vector<unsigned char> RawFileWithoutCount(std::size_t size) {
    std::vector<unsigned char> file = {'I', 'I', 42, 0};
    Put32(&file, 8);
    Put16(&file, 1);  // IFD0 at 8
    PutEntry(&file, 0x8769, 4, 1, 26);
    Put32(&file, 0);
    const std::uint32_t noteLength = 10 + 8 + 2 + 2 * 12 + 4;
    Put16(&file, 1);  // Exif IFD at 26
    PutEntry(&file, 0x927C, 7, noteLength, 44);
    Put32(&file, 0);
    const unsigned char prefix[10] = {'M', 'a', 'k', 'e', 'r', 0, 2, 0, 0, 0};
    file.insert(file.end(), prefix, prefix + 10);  // maker note at 44
    file.insert(file.end(), {'I', 'I', 42, 0});
    Put32(&file, 8);
    Put16(&file, 2);
    PutEntry(&file, 0x0001, 7, 4, 0x30303230);
    PutEntry(&file, 0x0002, 3, 2, 0);
    Put32(&file, 0);
    std::uint32_t state = 12345;
    while (file.size() < size) {
        state = state * 1103515245u + 12345u;
        file.push_back(static_cast<unsigned char>(state >> 16));
    }
    return file;
}

const std::vector<unsigned char>& TestFile() {
    static const std::vector<unsigned char> file = [] {
        std::vector<unsigned char> bytes = RawFileWithoutCount(25u << 20);
        // Measure the paths meant: no count either way.
        if (FindCountEntry(bytes.data(), bytes.size(), kCountEntryPattern, kCountEntryPatternLength) != kNoMatch ||
            ReadStructure(bytes.data(), bytes.size()).counts.count) {
            std::fputs("exif_bench: the test file records a count\n", stderr);
            std::abort();
        }
        return bytes;
    }();
    return file;
}

void ByteRule(benchmark::State& state) {
    const std::vector<unsigned char>& file = TestFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(FindCountEntry(file.data(), file.size(), kCountEntryPattern, kCountEntryPatternLength));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(ByteRule);

void Structured(benchmark::State& state) {
    const std::vector<unsigned char>& file = TestFile();
    for (auto _ : state) benchmark::DoNotOptimize(ReadStructure(file.data(), file.size()).counts.count);
}
BENCHMARK(Structured);

// Prints what it reports and keeps each benchmark's time for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_None) {}  // plain text: read by scripts too
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto rule = reporter.times.find("ByteRule"), structured = reporter.times.find("Structured");
    if (rule != reporter.times.end() && structured != reporter.times.end() && structured->second > 0)
        std::printf("structured reading is %.0fx faster than the byte rule on a 25 MiB file without a count\n",
                    rule->second / structured->second);
    benchmark::Shutdown();
    return 0;
}
