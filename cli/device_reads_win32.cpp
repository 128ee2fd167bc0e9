#include "cli/device_reads.h"

// Windows examines on one worker (files are opened unshared): it never widens.
std::uint64_t DeviceBytesReadByThisThread() { return 0; }
