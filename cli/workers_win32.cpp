#include "cli/workers.h"

#include <windows.h>

// The processors of the process's affinity mask (within its processor
// group). GetProcessAffinityMask is in every Windows the programs run on;
// GetActiveProcessorCount only from Windows 7.
std::size_t ProcessorsForThisProcess() {
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
    std::size_t count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count > 0 ? count : 1;
}

// Windows opens each file without sharing: two workers on the same file
// (named twice, or by two names) would refuse each other, so one examines
// them all, whatever the machine or --jobs.
WorkerCounts ChooseWorkers(std::size_t, std::size_t) { return WorkerCounts{1, 1}; }
