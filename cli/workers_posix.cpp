#include "cli/workers.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Files in the page cache cost the kernel most of their time (opening,
// copying out their first bytes, closing), and it stops doing more of that
// at once past a few threads: on a 15-processor machine 4 workers took 0.55
// of the time of 2 for 6% more processor time, 6 took 0.82-0.91 of the time
// of 4 for about 10% more processor time, and 8 no less time than 6
// (bench/library measures it). Past 6 the hand-offs cost what they gain.
constexpr std::size_t kMostWorkersForMemory = 6;
// A device answers many reads in flight about as fast as one.
constexpr std::size_t kMostWorkersForDevices = 16;

}  // namespace

std::size_t ProcessorsForThisProcess() {
#ifdef CPU_COUNT
    // Linux: the processors this process may run on (taskset, a container's
    // cpuset), in a set as large as the kernel's.
    for (int bits = 1024; bits <= (1 << 16); bits *= 2) {
        cpu_set_t* set = CPU_ALLOC(bits);
        if (set == nullptr) break;
        const std::size_t size = CPU_ALLOC_SIZE(bits);
        CPU_ZERO_S(size, set);
        const bool got = sched_getaffinity(0, size, set) == 0;
        const int count = got ? CPU_COUNT_S(size, set) : 0;
        const int error = errno;
        CPU_FREE(set);
        if (got) return count > 0 ? static_cast<std::size_t>(count) : 1;
        if (error != EINVAL) break;  // EINVAL: the kernel's set is larger than this one
    }
#endif
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<std::size_t>(online) : 1;
}

WorkerCounts ChooseWorkers(std::size_t processors, std::size_t jobs) {
    WorkerCounts counts;
    if (jobs != 0) {
        counts.first = counts.forDevices = jobs;
        return counts;
    }
    counts.first = std::clamp<std::size_t>(processors, 1, kMostWorkersForMemory);
    counts.forDevices = std::max(counts.first, kMostWorkersForDevices);
    return counts;
}
