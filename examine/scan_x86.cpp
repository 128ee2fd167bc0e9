// The block searches for x86. Each function carries its own target attribute
// and is only called after the CPU was asked, so the program as a whole still
// runs on processors without SSE2 or AVX2 (the 32-bit Windows build).
#include "examine/scan.h"
#include "examine/scan_paths.h"

#if PELQUARO_SCAN_X86

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace {

__attribute__((target("avx2"), always_inline)) inline __m256i LoadAvx2(const unsigned char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

__attribute__((target("sse2"), always_inline)) inline __m128i LoadSse2(const unsigned char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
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

// Bit j set when the count entry's leading bytes start at block + j.
// Reads block[0 .. 31 + 9].
__attribute__((target("avx2"))) std::uint32_t CountEntryMatchesAvx2(const unsigned char* block) {
    __m256i differences = _mm256_setzero_si256();
    for (std::size_t k = 0; k < sizeof kCountEntryBytes; ++k) {
        const __m256i bytes = LoadAvx2(block + k);
        const __m256i expected = _mm256_set1_epi8(static_cast<char>(kCountEntryBytes[k]));
        differences = _mm256_or_si256(differences, _mm256_xor_si256(bytes, expected));
    }
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(differences, _mm256_setzero_si256())));
}

// Reads block[0 .. 15 + 9].
__attribute__((target("sse2"))) std::uint32_t CountEntryMatchesSse2(const unsigned char* block) {
    __m128i differences = _mm_setzero_si128();
    for (std::size_t k = 0; k < sizeof kCountEntryBytes; ++k) {
        const __m128i bytes = LoadSse2(block + k);
        const __m128i expected = _mm_set1_epi8(static_cast<char>(kCountEntryBytes[k]));
        differences = _mm_or_si128(differences, _mm_xor_si128(bytes, expected));
    }
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(differences, _mm_setzero_si128())));
}

// The offsets not covered by whole blocks: fewer than one block's worth.
std::size_t FindInTail(const unsigned char* data, std::size_t length, std::size_t start, const unsigned char* pattern,
                       std::size_t patternLength) {
    const std::size_t found = FindCountEntryPortable(data + start, length - start, pattern, patternLength);
    return found == kNoMatch ? kNoMatch : start + found;
}

}  // namespace

// A block holds the candidate offsets i .. i + 63; each block is searched only
// when all of them are <= lastStart, so its loads (up to patternLength - 1 + 63
// bytes past i) end before the count bytes of the last candidate: inside.
__attribute__((target("avx2"))) std::size_t FindCountEntryAvx2(const unsigned char* data, std::size_t length,
                                                               const unsigned char* pattern,
                                                               std::size_t patternLength) {
    const std::size_t lastStart = length - 2 - patternLength;
    const bool countEntry = IsCountEntryPattern(pattern, patternLength);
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
        std::uint64_t bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
                             static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
        if (countEntry) {
            bits &= CountEntryMatchesAvx2(block) |
                    static_cast<std::uint64_t>(CountEntryMatchesAvx2(block + 32)) << 32;
            if (bits != 0) return i + static_cast<std::size_t>(__builtin_ctzll(bits));
        } else {
            const std::size_t found = FirstVerified(block, bits, pattern, patternLength);
            if (found != kNoMatch) return i + found;
        }
    }
    return FindInTail(data, length, i, pattern, patternLength);
}

// The same with 16-byte vectors, 32 candidate offsets per block.
__attribute__((target("sse2"))) std::size_t FindCountEntrySse2(const unsigned char* data, std::size_t length,
                                                               const unsigned char* pattern,
                                                               std::size_t patternLength) {
    const std::size_t lastStart = length - 2 - patternLength;
    const bool countEntry = IsCountEntryPattern(pattern, patternLength);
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
        std::uint32_t bits = static_cast<std::uint32_t>(_mm_movemask_epi8(low)) |
                             static_cast<std::uint32_t>(_mm_movemask_epi8(high)) << 16;
        if (bits == 0) continue;
        if (countEntry) {
            bits &= CountEntryMatchesSse2(block) | CountEntryMatchesSse2(block + 16) << 16;
            if (bits != 0) return i + static_cast<std::size_t>(__builtin_ctz(bits));
        } else {
            const std::size_t found = FirstVerified(block, bits, pattern, patternLength);
            if (found != kNoMatch) return i + found;
        }
    }
    return FindInTail(data, length, i, pattern, patternLength);
}

#endif  // PELQUARO_SCAN_X86
