// The count scan on 64 MiB held in memory, against memchr looking for a byte
// that is not there (as fast as memory can be read) and against the byte by
// byte reference.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "examine/examine.h"
#include "examine/scan.h"

namespace {

constexpr std::size_t kBufferSize = 64u << 20;
constexpr unsigned char kAbsent = 0xFF;  // in neither buffer

// Random bytes without 0xFF; no count entry either (checked).
const std::vector<unsigned char>& RandomBytes() {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> v(kBufferSize);
        std::mt19937_64 random(1);
        for (std::size_t i = 0; i < v.size(); i += 8) {
            const std::uint64_t word = random();
            std::memcpy(&v[i], &word, 8);
        }
        for (unsigned char& byte : v) {
            if (byte == kAbsent) byte = 0x7F;
        }
        return v;
    }();
    return bytes;
}

// The entry over and over with its last pattern byte wrong: every offset
// that could start it passes the first tests.
const std::vector<unsigned char>& NearMissBytes() {
    static const std::vector<unsigned char> bytes = [] {
        static const unsigned char kUnit[10] = {0x00, 0xA7, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x55};
        std::vector<unsigned char> v(kBufferSize);
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = kUnit[i % 10];
        return v;
    }();
    return bytes;
}

const std::vector<unsigned char>& Buffer(const benchmark::State& state) {
    return state.range(0) == 0 ? RandomBytes() : NearMissBytes();
}

void Label(benchmark::State& state) {
    state.SetLabel(state.range(0) == 0 ? "random" : "near-miss");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBufferSize));
}

void BM_MemchrAbsent(benchmark::State& state) {
    const std::vector<unsigned char>& bytes = Buffer(state);
    for (auto _ : state) benchmark::DoNotOptimize(std::memchr(bytes.data(), kAbsent, bytes.size()));
    Label(state);
}

void BM_Scan(benchmark::State& state) {
    const std::vector<unsigned char>& bytes = Buffer(state);
    if (FindCountEntryReference(bytes.data(), bytes.size(), kCountEntryPattern, 10) != kNoMatch) {
        state.SkipWithError("the buffer holds a count entry");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindCountEntry(bytes.data(), bytes.size(), kCountEntryPattern, 10));
    }
    Label(state);
}

void BM_ScanReference(benchmark::State& state) {
    const std::vector<unsigned char>& bytes = Buffer(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindCountEntryReference(bytes.data(), bytes.size(), kCountEntryPattern, 10));
    }
    Label(state);
}

double ThreadSeconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The scan and memchr in turn over the same bytes, each pair timed close
// together so that other work on the machine weighs on both alike. Reports
// the median over the pairs of memchr's time divided by the scan's: 1.0 is
// as fast as memchr.
void BM_ScanPairedWithMemchr(benchmark::State& state) {
    const std::vector<unsigned char>& bytes = Buffer(state);
    std::vector<double> ratios;
    bool memchrFirst = true;
    for (auto _ : state) {
        double memchrTime = 0;
        double scanTime = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const double start = ThreadSeconds();
            if ((turn == 0) == memchrFirst) {
                benchmark::DoNotOptimize(std::memchr(bytes.data(), kAbsent, bytes.size()));
                memchrTime = ThreadSeconds() - start;
            } else {
                benchmark::DoNotOptimize(FindCountEntry(bytes.data(), bytes.size(), kCountEntryPattern, 10));
                scanTime = ThreadSeconds() - start;
            }
        }
        memchrFirst = !memchrFirst;
        if (scanTime > 0) ratios.push_back(memchrTime / scanTime);
    }
    if (ratios.empty()) return;
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    state.counters["vs_baseline"] = ratios[ratios.size() / 2];
    state.SetLabel(state.range(0) == 0 ? "random" : "near-miss");
}

// Argument 0: random bytes, 1: near misses.
BENCHMARK(BM_MemchrAbsent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanPairedWithMemchr)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace
