// FindCountEntry against the byte-by-byte reference on any bytes and any
// pattern. The input's last byte chooses how the rest is used:
//   bits 0-5  where the buffer starts, modulo 64 (the vector searches load
//             aligned blocks around it: the bytes before it are poisoned)
//   bit 7     set: the count entry pattern; clear: the byte before the last
//             gives a pattern length n, and the n bytes before that are the
//             pattern (clamped to what there is)
// and everything in front of the pattern is the buffer searched.
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "examine/rule/count_entry.h"
#include "examine/rule/scan.h"
#include "examine/rule/scan_paths.h"

namespace {

void Check(std::size_t got, std::size_t expected, const char* name, std::size_t length, std::size_t patternLength) {
    if (got == expected) return;
    std::fprintf(stderr, "%s found %zu, the reference %zu (length %zu, pattern length %zu)\n", name, got, expected,
                 length, patternLength);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t control = input[size - 1];
    std::size_t rest = size - 1;
    const std::size_t shift = control & 63;
    const unsigned char* pattern = kCountEntryPattern;
    std::size_t patternLength = kCountEntryPatternLength;
    if ((control & 0x80) == 0) {
        if (rest == 0) return 0;
        patternLength = input[--rest];
        if (patternLength > rest) patternLength = rest;
        rest -= patternLength;
        pattern = input + rest;
    }
    const std::size_t length = rest;

    // The buffer alone on the heap, `shift` bytes past a 64-byte boundary:
    // reads past its end and before its start (to ASan's 8-byte granules)
    // hit poisoned bytes.
    const std::size_t blockSize = (shift + length) / 64 * 64 + 64;
    std::uint8_t* block = static_cast<std::uint8_t*>(std::aligned_alloc(64, blockSize));
    std::uint8_t* data = block + shift;
    std::memcpy(data, input, length);
    ASAN_POISON_MEMORY_REGION(block, shift);
    ASAN_POISON_MEMORY_REGION(data + length, blockSize - shift - length);

    const std::size_t expected = FindCountEntryReference(data, length, pattern, patternLength);
    Check(FindCountEntry(data, length, pattern, patternLength), expected, "FindCountEntry", length, patternLength);
    // Every search FindCountEntry may pick, whatever this processor makes it pick.
    Check(FindCountEntryPortable(data, length, pattern, patternLength), expected, "portable", length, patternLength);
#if PELQUARO_SCAN_X86
    const bool countEntry = patternLength == kCountEntryPatternLength &&
                            std::memcmp(pattern, kCountEntryPattern, kCountEntryPatternLength) == 0;
    if (countEntry && length >= kCountEntryPatternLength + 2) {
        const X86Features& features = ProcessorFeatures();
        if (features.sse2) Check(FindCountEntrySse2(data, length), expected, "sse2", length, patternLength);
        if (features.avx2) Check(FindCountEntryAvx2(data, length), expected, "avx2", length, patternLength);
#if PELQUARO_SCAN_AVX512
        if (features.avx512) Check(FindCountEntryAvx512(data, length), expected, "avx512", length, patternLength);
#endif
    }
#endif

    ASAN_UNPOISON_MEMORY_REGION(block, blockSize);
    std::free(block);
    return 0;
}
