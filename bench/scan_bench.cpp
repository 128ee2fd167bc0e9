// The count scan on 64 MiB held in memory, against memchr looking for a byte
// that is not there (as fast as memory can be read) and against the byte by
// byte reference.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "examine/examine.h"
#include "bench/paired.h"
#include "examine/rule/scan.h"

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
        std::vector<unsigned char> v(kBufferSize);
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = kCountEntryPattern[i % kCountEntryPatternLength];
        for (std::size_t i = kCountEntryPatternLength - 1; i < v.size(); i += kCountEntryPatternLength) v[i] = 0x55;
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

std::size_t Scan(const std::vector<unsigned char>& bytes) {
    return FindCountEntry(bytes.data(), bytes.size(), kCountEntryPattern, kCountEntryPatternLength);
}

std::size_t ScanReference(const std::vector<unsigned char>& bytes) {
    return FindCountEntryReference(bytes.data(), bytes.size(), kCountEntryPattern, kCountEntryPatternLength);
}

void BM_MemchrAbsent(benchmark::State& state) {
    const std::vector<unsigned char>& bytes = Buffer(state);
    for (auto _ : state) benchmark::DoNotOptimize(std::memchr(bytes.data(), kAbsent, bytes.size()));
    Label(state);
}

void BM_Scan(benchmark::State& state) {
    const std::vector<unsigned char>& bytes = Buffer(state);
    if (ScanReference(bytes) != kNoMatch) {
        state.SkipWithError("the buffer holds a count entry");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(Scan(bytes));
    Label(state);
}

void BM_ScanReference(benchmark::State& state) {
    const std::vector<unsigned char>& bytes = Buffer(state);
    for (auto _ : state) benchmark::DoNotOptimize(ScanReference(bytes));
    Label(state);
}

// The scan and memchr in turn over the same bytes; 1.0 is as fast as memchr.
void BM_ScanPairedWithMemchr(benchmark::State& state) {
    const std::vector<unsigned char>& bytes = Buffer(state);
    const auto memchrAbsent = [&] { benchmark::DoNotOptimize(std::memchr(bytes.data(), kAbsent, bytes.size())); };
    const auto scan = [&] { benchmark::DoNotOptimize(Scan(bytes)); };
    RunPaired(state, memchrAbsent, scan);
    state.SetLabel(state.range(0) == 0 ? "random" : "near-miss");
}

// Argument 0: random bytes, 1: near misses.
BENCHMARK(BM_MemchrAbsent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanPairedWithMemchr)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace
