// How much the calling thread has read from devices (disks, cards): the
// worker pool watches it to tell work that waits for a device.
// Implemented per platform: device_reads_posix.cpp, device_reads_win32.cpp.
#pragma once

#include <cstdint>

// The bytes the calling thread has read from devices so far (not those found
// in memory); 0 where the system does not say.
std::uint64_t DeviceBytesReadByThisThread();
