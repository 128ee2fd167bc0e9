// How many workers examine files: from the processors this process may run
// on, what the user asked for (--jobs), and what the files turn out to cost.
// The processors are counted per platform: workers_posix.cpp, workers_win32.cpp.
#pragma once

#include <cstddef>

// The processors this process may run on (its affinity, not the whole
// machine's count); at least 1.
std::size_t ProcessorsForThisProcess();

struct WorkerCounts {
    std::size_t first = 1;       // started at once
    std::size_t forDevices = 1;  // at most, once the files are found to come from a device
};

// The workers for `processors` processors and `jobs` asked (0: none asked).
WorkerCounts ChooseWorkers(std::size_t processors, std::size_t jobs);
