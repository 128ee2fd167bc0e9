// Finding the count entry in a byte range. Pure functions: no I/O, no state.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);

// Offset of the first occurrence of `pattern` that is followed by its two count
// bytes inside the buffer (offset + patternLength + 2 <= length), or kNoMatch.
std::size_t FindCountEntry(const unsigned char* data, std::size_t length, const unsigned char* pattern,
                           std::size_t patternLength);

// The same rule, compared byte by byte at every offset. The reference that the
// fast search is tested against.
std::size_t FindCountEntryReference(const unsigned char* data, std::size_t length,
                                    const unsigned char* pattern, std::size_t patternLength);

// The count that follows a match at `offset`, read big-endian.
inline std::uint32_t CountAfterMatch(const unsigned char* data, std::size_t offset,
                                     std::size_t patternLength) {
    return static_cast<std::uint32_t>(data[offset + patternLength]) * 256u + data[offset + patternLength + 1];
}
