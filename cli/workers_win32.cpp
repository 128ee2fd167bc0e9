#include "cli/workers.h"

#include <windows.h>

std::size_t ProcessorsForThisProcess() {
    const DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return count > 0 ? count : 1;
}

// Windows opens each file without sharing: two workers on the same file
// (named twice, or by two names) would refuse each other, so one examines
// them all, whatever the machine or --jobs.
WorkerCounts ChooseWorkers(std::size_t, std::size_t) { return WorkerCounts{1, 1}; }
