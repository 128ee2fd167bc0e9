// The searches that run on any processor: the byte-by-byte reference and the
// memchr search that FindCountEntry uses where no block search applies.
#include <cstring>

#include "examine/rule/scan.h"
#include "examine/rule/scan_paths.h"

namespace {

// The offset of the pattern's byte that memchr looks for: the first one other
// than 00 and FF. Zero runs and fill are common in image files, so those
// bytes would stop memchr too often.
std::size_t ChooseSearchKey(const unsigned char* pattern, std::size_t patternLength) {
    for (std::size_t i = 0; i < patternLength; ++i) {
        if (pattern[i] != 0x00 && pattern[i] != 0xFF) return i;
    }
    return 0;
}

}  // namespace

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

std::size_t FindCountEntryPortable(const unsigned char* data, std::size_t length, const unsigned char* pattern,
                                   std::size_t patternLength) {
    if (length < 2 || patternLength > length - 2) return kNoMatch;
    if (patternLength == 0) return 0;
    const std::size_t lastStart = length - 2 - patternLength;
    const std::size_t key = ChooseSearchKey(pattern, patternLength);
    std::size_t i = 0;
    while (i <= lastStart) {
        const void* hit = std::memchr(data + i + key, pattern[key], lastStart - i + 1);
        if (hit == nullptr) return kNoMatch;
        i = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - data) - key;
        if (std::memcmp(data + i, pattern, patternLength) == 0) return i;
        ++i;
    }
    return kNoMatch;
}
