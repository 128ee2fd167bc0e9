// Paired timing: a benchmark and its baseline run in turn, each pair timed
// close together, so that other work on the machine weighs on both alike.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <vector>

// CPU time of the calling thread, in seconds.
inline double ThreadSeconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs `baseline` and `measured` once each per iteration, alternating which
// goes first, and reports as the counter vs_baseline the median over the
// pairs of the baseline's time divided by the measured one's: above 1.0, the
// measured work is faster than the baseline.
template <typename Baseline, typename Measured>
void RunPaired(benchmark::State& state, Baseline baseline, Measured measured) {
    std::vector<double> ratios;
    bool baselineFirst = true;
    for (auto _ : state) {
        double baselineTime = 0;
        double measuredTime = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const double start = ThreadSeconds();
            if ((turn == 0) == baselineFirst) {
                baseline();
                baselineTime = ThreadSeconds() - start;
            } else {
                measured();
                measuredTime = ThreadSeconds() - start;
            }
        }
        baselineFirst = !baselineFirst;
        if (measuredTime > 0) ratios.push_back(baselineTime / measuredTime);
    }
    if (ratios.empty()) return;
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    state.counters["vs_baseline"] = ratios[ratios.size() / 2];
}
