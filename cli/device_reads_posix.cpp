#include "cli/device_reads.h"

#include <sys/resource.h>

std::uint64_t DeviceBytesReadByThisThread() {
#ifdef RUSAGE_THREAD
    // Linux counts, in blocks of 512 bytes, what the thread asked of a
    // device, not what it found in the page cache.
    struct rusage usage;
    if (getrusage(RUSAGE_THREAD, &usage) == 0) return static_cast<std::uint64_t>(usage.ru_inblock) * 512;
#endif
    return 0;
}
