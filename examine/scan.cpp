#include "examine/scan.h"

#include <cstring>

std::size_t FindCountEntryReference(const unsigned char* data, std::size_t length,
                                    const unsigned char* pattern, std::size_t patternLength) {
    if (length < 2 || patternLength > length - 2) return kNoMatch;
    const std::size_t lastStart = length - 2 - patternLength;
    for (std::size_t i = 0; i <= lastStart; ++i) {
        std::size_t j = 0;
        while (j < patternLength && data[i + j] == pattern[j]) ++j;
        if (j == patternLength) return i;
    }
    return kNoMatch;
}

std::size_t FindCountEntry(const unsigned char* data, std::size_t length, const unsigned char* pattern,
                           std::size_t patternLength) {
    if (length < 2 || patternLength > length - 2) return kNoMatch;
    if (patternLength == 0) return 0;
    const std::size_t lastStart = length - 2 - patternLength;
    const unsigned char first = pattern[0];
    std::size_t i = 0;
    while (i <= lastStart) {
        const void* hit = std::memchr(data + i, first, lastStart - i + 1);
        if (hit == nullptr) return kNoMatch;
        i = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - data);
        if (std::memcmp(data + i + 1, pattern + 1, patternLength - 1) == 0) return i;
        ++i;
    }
    return kNoMatch;
}
