/*
 * Finds the lowest offset at which a byte pattern occurs with at least two more bytes behind it in
 * the buffer, or returns kNoMatch. FindCountEntry checks the lengths, then hands the search to the
 * widest vector path the CPU supports, or to the portable one. The plain double loop gives the
 * answer the faster paths must equal.
 */
#include "examine/scan.h"

#include <cstring>

#include "examine/scan_paths.h"

std::size_t FindCountEntryReference(const unsigned char* data, std::size_t length,
                                    const unsigned char* pattern, std::size_t patternLength) {
    // Testing length < 2 first keeps length - 2 from wrapping. With length 12 and a 10-byte
    // pattern, lastStart is 0: one candidate.
    if (length < 2 || patternLength > length - 2) return kNoMatch;
    const std::size_t lastStart = length - 2 - patternLength;
    for (std::size_t i = 0; i <= lastStart; ++i) {
        std::size_t j = 0;
        while (j < patternLength && data[i + j] == pattern[j]) ++j;
        if (j == patternLength) return i;
    }
    return kNoMatch;
}

bool IsCountEntryPattern(const unsigned char* pattern, std::size_t patternLength) {
    // The length test comes first so that memcmp never reads past a shorter pattern.
    return patternLength == sizeof kCountEntryBytes && std::memcmp(pattern, kCountEntryBytes, patternLength) == 0;
}

// Needs patternLength >= 1, or patternLength - 1 wraps. For kCountEntryBytes it yields offsets 1
// and 3.
SearchKeys ChooseSearchKeys(const unsigned char* pattern, std::size_t patternLength) {
    SearchKeys keys = {0, patternLength - 1};
    std::size_t found = 0;
    for (std::size_t i = 0; i < patternLength && found < 2; ++i) {
        if (pattern[i] == 0x00 || pattern[i] == 0xFF) continue;
        if (found == 0) keys.first = i;
        else keys.second = i;
        ++found;
    }
    // The lone preferred byte may sit at the last offset, so the second key moves to whichever end
    // differs; a one-byte pattern gets 0 twice.
    if (found == 1) keys.second = keys.first == 0 ? patternLength - 1 : 0;
    return keys;
}

std::size_t FindCountEntryPortable(const unsigned char* data, std::size_t length, const unsigned char* pattern,
                                   std::size_t patternLength) {
    if (length < 2 || patternLength > length - 2) return kNoMatch;
    if (patternLength == 0) return 0;
    const std::size_t lastStart = length - 2 - patternLength;
    const std::size_t key = ChooseSearchKeys(pattern, patternLength).first;
    std::size_t i = 0;
    while (i <= lastStart) {
        // The range covers just the key bytes of candidates i to lastStart, so a hit always leaves
        // room for the whole pattern.
        const void* hit = std::memchr(data + i + key, pattern[key], lastStart - i + 1);
        if (hit == nullptr) return kNoMatch;
        i = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - data) - key;
        if (std::memcmp(data + i, pattern, patternLength) == 0) return i;
        ++i;
    }
    return kNoMatch;
}

std::size_t FindCountEntry(const unsigned char* data, std::size_t length, const unsigned char* pattern,
                           std::size_t patternLength) {
    if (length < 2 || patternLength > length - 2) return kNoMatch;
    if (patternLength == 0) return 0;
#if PELQUARO_SCAN_X86
    // Decided per call: the CPU's features are read once at start-up by the
    // compiler's runtime, so this costs a load and a test.
    if (__builtin_cpu_supports("avx2")) return FindCountEntryAvx2(data, length, pattern, patternLength);
    if (__builtin_cpu_supports("sse2")) return FindCountEntrySse2(data, length, pattern, patternLength);
#endif
    return FindCountEntryPortable(data, length, pattern, patternLength);
}
