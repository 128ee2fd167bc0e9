// The entry the byte rule looks for: the leading bytes of a big-endian TIFF
// entry with tag 0x00A7, type LONG, count 1 and 0 as the high half of its
// value. The two bytes after it are the count.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kCountEntryPatternLength = 10;
inline constexpr unsigned char kCountEntryPattern[kCountEntryPatternLength] = {0x00, 0xA7, 0x00, 0x04, 0x00,
                                                                               0x00, 0x00, 0x01, 0x00, 0x00};
