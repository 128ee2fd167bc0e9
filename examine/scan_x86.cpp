// The block searches for x86. Each function carries its own target attribute
// and is only called after the CPU was asked, so the program as a whole still
// runs on processors without SSE2 or AVX2 (the 32-bit Windows build).
//
// A block is a run of candidate offsets i .. i + width - 1. It is searched
// only when all of them are <= lastStart, so its loads (at most
// patternLength - 1 + width - 1 bytes past i) end before the count bytes of
// its last candidate: inside the buffer. The offsets after the last whole
// block go to the portable search. Loads are unaligned: the keys sit at fixed
// distances from each candidate, so no one alignment suits them all.
#include "examine/scan.h"
#include "examine/scan_paths.h"

#if PELQUARO_SCAN_X86

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace {

// The count entry's two key bytes, tested first: A7 and 04, which zero runs
// and fill do not contain (ChooseSearchKeys picks the same).
constexpr std::size_t kEntryKeyFirst = 1;
constexpr std::size_t kEntryKeySecond = 3;

// How far ahead of the block being searched memory is asked for.
constexpr std::size_t kPrefetchDistance = 2048;

#define PELQUARO_AVX2 __attribute__((target("avx2"), always_inline)) inline
#define PELQUARO_SSE2 __attribute__((target("sse2"), always_inline)) inline

PELQUARO_AVX2 __m256i LoadAvx2(const unsigned char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

PELQUARO_SSE2 __m128i LoadSse2(const unsigned char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The entry's other bytes: 00 at 0, 2, 4, 5, 6, 8, 9 and 01 at 7. Written out
// so that each is one load and one or two operations.
static_assert(kCountEntryBytes[0] == 0x00 && kCountEntryBytes[1] == 0xA7 && kCountEntryBytes[2] == 0x00 &&
                  kCountEntryBytes[3] == 0x04 && kCountEntryBytes[4] == 0x00 && kCountEntryBytes[5] == 0x00 &&
                  kCountEntryBytes[6] == 0x00 && kCountEntryBytes[7] == 0x01 && kCountEntryBytes[8] == 0x00 &&
                  kCountEntryBytes[9] == 0x00,
              "the rest tests below spell out these bytes");

// Lanes set where the entry's bytes other than its keys start at block + lane.
PELQUARO_AVX2 __m256i EntryRestAvx2(const unsigned char* block) {
    const __m256i zeros = _mm256_or_si256(
        _mm256_or_si256(_mm256_or_si256(LoadAvx2(block), LoadAvx2(block + 2)),
                        _mm256_or_si256(LoadAvx2(block + 4), LoadAvx2(block + 5))),
        _mm256_or_si256(_mm256_or_si256(LoadAvx2(block + 6), LoadAvx2(block + 8)), LoadAvx2(block + 9)));
    const __m256i one = _mm256_xor_si256(LoadAvx2(block + 7), _mm256_set1_epi8(0x01));
    return _mm256_cmpeq_epi8(_mm256_or_si256(zeros, one), _mm256_setzero_si256());
}

PELQUARO_SSE2 __m128i EntryRestSse2(const unsigned char* block) {
    const __m128i zeros =
        _mm_or_si128(_mm_or_si128(_mm_or_si128(LoadSse2(block), LoadSse2(block + 2)),
                                  _mm_or_si128(LoadSse2(block + 4), LoadSse2(block + 5))),
                     _mm_or_si128(_mm_or_si128(LoadSse2(block + 6), LoadSse2(block + 8)), LoadSse2(block + 9)));
    const __m128i one = _mm_xor_si128(LoadSse2(block + 7), _mm_set1_epi8(0x01));
    return _mm_cmpeq_epi8(_mm_or_si128(zeros, one), _mm_setzero_si128());
}

// Offset in `block` of the lowest candidate in `bits` where the whole pattern
// matches, or kNoMatch.
std::size_t FirstVerified(const unsigned char* block, std::uint64_t bits, const unsigned char* pattern,
                          std::size_t patternLength) {
    while (bits != 0) {
        const std::size_t offset = static_cast<std::size_t>(__builtin_ctzll(bits));
        if (std::memcmp(block + offset, pattern, patternLength) == 0) return offset;
        bits &= bits - 1;
    }
    return kNoMatch;
}

std::size_t FindInTail(const unsigned char* data, std::size_t length, std::size_t start, const unsigned char* pattern,
                       std::size_t patternLength) {
    const std::size_t found = FindCountEntryPortable(data + start, length - start, pattern, patternLength);
    return found == kNoMatch ? kNoMatch : start + found;
}

// Lanes set where both keys of the count entry match at block + lane.
PELQUARO_AVX2 __m256i EntryKeysAvx2(const unsigned char* block, __m256i first, __m256i second) {
    return _mm256_and_si256(_mm256_cmpeq_epi8(LoadAvx2(block + kEntryKeyFirst), first),
                            _mm256_cmpeq_epi8(LoadAvx2(block + kEntryKeySecond), second));
}

// The count entry: the keys across 128 offsets at a time, and where they
// match, all the other bytes at once. No call inside the loops, so the
// constants stay in registers.
__attribute__((target("avx2"))) std::size_t FindEntryAvx2(const unsigned char* data, std::size_t length) {
    const std::size_t patternLength = sizeof kCountEntryBytes;
    const std::size_t lastStart = length - 2 - patternLength;
    const __m256i first = _mm256_set1_epi8(static_cast<char>(kCountEntryBytes[kEntryKeyFirst]));
    const __m256i second = _mm256_set1_epi8(static_cast<char>(kCountEntryBytes[kEntryKeySecond]));
    std::size_t i = 0;
    for (; i + 127 <= lastStart; i += 128) {
        const unsigned char* block = data + i;
        // The loop does more per byte than a plain copy, so the hardware alone
        // does not ask for memory early enough; a prefetch never faults, even
        // past the end of the buffer.
        _mm_prefetch(reinterpret_cast<const char*>(block + kPrefetchDistance), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(block + kPrefetchDistance + 64), _MM_HINT_T0);
        const __m256i keys[4] = {EntryKeysAvx2(block, first, second), EntryKeysAvx2(block + 32, first, second),
                                 EntryKeysAvx2(block + 64, first, second), EntryKeysAvx2(block + 96, first, second)};
        const __m256i any = _mm256_or_si256(_mm256_or_si256(keys[0], keys[1]), _mm256_or_si256(keys[2], keys[3]));
        if (_mm256_testz_si256(any, any)) continue;
        for (std::size_t quarter = 0; quarter < 4; ++quarter) {
            const __m256i both = _mm256_and_si256(keys[quarter], EntryRestAvx2(block + 32 * quarter));
            const std::uint32_t bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(both));
            if (bits != 0) return i + 32 * quarter + static_cast<std::size_t>(__builtin_ctz(bits));
        }
    }
    for (; i + 31 <= lastStart; i += 32) {
        const __m256i both = _mm256_and_si256(EntryKeysAvx2(data + i, first, second), EntryRestAvx2(data + i));
        const std::uint32_t bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(both));
        if (bits != 0) return i + static_cast<std::size_t>(__builtin_ctz(bits));
    }
    return FindInTail(data, length, i, kCountEntryBytes, patternLength);
}

// Any other pattern, 64 offsets per block: the keys, then memcmp.
__attribute__((target("avx2"))) std::size_t FindPatternAvx2(const unsigned char* data, std::size_t length,
                                                            const unsigned char* pattern,
                                                            std::size_t patternLength) {
    const std::size_t lastStart = length - 2 - patternLength;
    const SearchKeys keys = ChooseSearchKeys(pattern, patternLength);
    const __m256i first = _mm256_set1_epi8(static_cast<char>(pattern[keys.first]));
    const __m256i second = _mm256_set1_epi8(static_cast<char>(pattern[keys.second]));
    std::size_t i = 0;
    for (; i + 63 <= lastStart; i += 64) {
        const unsigned char* block = data + i;
        const __m256i low = _mm256_and_si256(_mm256_cmpeq_epi8(LoadAvx2(block + keys.first), first),
                                             _mm256_cmpeq_epi8(LoadAvx2(block + keys.second), second));
        const __m256i high = _mm256_and_si256(_mm256_cmpeq_epi8(LoadAvx2(block + 32 + keys.first), first),
                                              _mm256_cmpeq_epi8(LoadAvx2(block + 32 + keys.second), second));
        const __m256i either = _mm256_or_si256(low, high);
        if (_mm256_testz_si256(either, either)) continue;
        const std::uint64_t bits =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
        const std::size_t found = FirstVerified(block, bits, pattern, patternLength);
        if (found != kNoMatch) return i + found;
    }
    return FindInTail(data, length, i, pattern, patternLength);
}

// The same two with 16-byte vectors, 32 offsets per block.
__attribute__((target("sse2"))) std::size_t FindEntrySse2(const unsigned char* data, std::size_t length) {
    const std::size_t patternLength = sizeof kCountEntryBytes;
    const std::size_t lastStart = length - 2 - patternLength;
    const __m128i first = _mm_set1_epi8(static_cast<char>(kCountEntryBytes[kEntryKeyFirst]));
    const __m128i second = _mm_set1_epi8(static_cast<char>(kCountEntryBytes[kEntryKeySecond]));
    std::size_t i = 0;
    for (; i + 31 <= lastStart; i += 32) {
        const unsigned char* block = data + i;
        const __m128i low = _mm_and_si128(_mm_cmpeq_epi8(LoadSse2(block + kEntryKeyFirst), first),
                                          _mm_cmpeq_epi8(LoadSse2(block + kEntryKeySecond), second));
        const __m128i high = _mm_and_si128(_mm_cmpeq_epi8(LoadSse2(block + 16 + kEntryKeyFirst), first),
                                           _mm_cmpeq_epi8(LoadSse2(block + 16 + kEntryKeySecond), second));
        if (_mm_movemask_epi8(_mm_or_si128(low, high)) == 0) continue;
        const std::uint32_t bits =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(low, EntryRestSse2(block)))) |
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(high, EntryRestSse2(block + 16)))) << 16;
        if (bits != 0) return i + static_cast<std::size_t>(__builtin_ctz(bits));
    }
    return FindInTail(data, length, i, kCountEntryBytes, patternLength);
}

__attribute__((target("sse2"))) std::size_t FindPatternSse2(const unsigned char* data, std::size_t length,
                                                            const unsigned char* pattern,
                                                            std::size_t patternLength) {
    const std::size_t lastStart = length - 2 - patternLength;
    const SearchKeys keys = ChooseSearchKeys(pattern, patternLength);
    const __m128i first = _mm_set1_epi8(static_cast<char>(pattern[keys.first]));
    const __m128i second = _mm_set1_epi8(static_cast<char>(pattern[keys.second]));
    std::size_t i = 0;
    for (; i + 31 <= lastStart; i += 32) {
        const unsigned char* block = data + i;
        const __m128i low = _mm_and_si128(_mm_cmpeq_epi8(LoadSse2(block + keys.first), first),
                                          _mm_cmpeq_epi8(LoadSse2(block + keys.second), second));
        const __m128i high = _mm_and_si128(_mm_cmpeq_epi8(LoadSse2(block + 16 + keys.first), first),
                                           _mm_cmpeq_epi8(LoadSse2(block + 16 + keys.second), second));
        const std::uint32_t bits = static_cast<std::uint32_t>(_mm_movemask_epi8(low)) |
                                   static_cast<std::uint32_t>(_mm_movemask_epi8(high)) << 16;
        if (bits == 0) continue;
        const std::size_t found = FirstVerified(block, bits, pattern, patternLength);
        if (found != kNoMatch) return i + found;
    }
    return FindInTail(data, length, i, pattern, patternLength);
}

}  // namespace

std::size_t FindCountEntryAvx2(const unsigned char* data, std::size_t length, const unsigned char* pattern,
                               std::size_t patternLength) {
    if (IsCountEntryPattern(pattern, patternLength)) return FindEntryAvx2(data, length);
    return FindPatternAvx2(data, length, pattern, patternLength);
}

std::size_t FindCountEntrySse2(const unsigned char* data, std::size_t length, const unsigned char* pattern,
                               std::size_t patternLength) {
    if (IsCountEntryPattern(pattern, patternLength)) return FindEntrySse2(data, length);
    return FindPatternSse2(data, length, pattern, patternLength);
}

#endif  // PELQUARO_SCAN_X86
