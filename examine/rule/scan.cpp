// FindCountEntry: the fastest search this processor can run for the count
// entry, the portable one for any other pattern.
#include "examine/rule/scan.h"

#include <cstring>

#include "examine/rule/count_entry.h"
#include "examine/rule/scan_paths.h"

std::size_t FindCountEntry(const unsigned char* data, std::size_t length, const unsigned char* pattern,
                           std::size_t patternLength) {
    if (length < 2 || patternLength > length - 2) return kNoMatch;
    if (patternLength == 0) return 0;
#if PELQUARO_SCAN_X86
    if (patternLength == kCountEntryPatternLength && std::memcmp(pattern, kCountEntryPattern, patternLength) == 0) {
        // The features are asked once; after that, this costs a load and a test.
        const X86Features& features = ProcessorFeatures();
#if PELQUARO_SCAN_AVX512
        if (features.avx512) return FindCountEntryAvx512(data, length);
#endif
        if (features.avx2) return FindCountEntryAvx2(data, length);
        if (features.sse2) return FindCountEntrySse2(data, length);
    }
#endif
    return FindCountEntryPortable(data, length, pattern, patternLength);
}
