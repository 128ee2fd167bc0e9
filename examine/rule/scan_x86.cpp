// The block searches for the count entry on x86. Each function carries its
// own target attribute and is only called after the processor was asked, so
// the program as a whole still runs on processors without SSE2, AVX2 or
// AVX-512 (the 32-bit Windows build).
//
// A block is a run of candidate offsets i .. i + width - 1. It is searched
// only when all of them are <= lastStart, so its loads (at most
// kCountEntryPatternLength - 1 + width - 1 bytes past i) end before the count
// bytes of its last candidate: inside the buffer. The offsets after the last
// whole block go to the portable search. Loads are unaligned: the entry's
// bytes sit at fixed distances from each candidate, so no one alignment suits
// them all.
#include "examine/rule/count_entry.h"
#include "examine/rule/scan.h"
#include "examine/rule/scan_paths.h"

#if PELQUARO_SCAN_X86

#include <cpuid.h>
#include <immintrin.h>

#include <cstdint>
#include <utility>

namespace {

// XCR0: the register state the operating system saves across task switches.
// Only readable where the processor reports OSXSAVE.
std::uint64_t SavedRegisterState() {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return static_cast<std::uint64_t>(high) << 32 | low;
}

X86Features AskProcessor() {
    X86Features features = {false, false, false};
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return features;
    features.sse2 = (edx & bit_SSE2) != 0;
    if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return features;
    const std::uint64_t saved = SavedRegisterState();
    constexpr std::uint64_t kVectorState = 0x06;   // XMM registers, upper halves of YMM
    constexpr std::uint64_t kAvx512State = 0xE0;   // opmask, upper halves of ZMM, ZMM16-31
    if ((saved & kVectorState) != kVectorState) return features;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return features;
    features.avx2 = (ebx & bit_AVX2) != 0;
    features.avx512 =
        (saved & kAvx512State) == kAvx512State && (ebx & bit_AVX512F) != 0 && (ebx & bit_AVX512BW) != 0;
    return features;
}

// The offset of the entry's nth byte other than 00 and FF.
constexpr std::size_t EntryKey(int n) {
    for (std::size_t i = 0; i < kCountEntryPatternLength; ++i) {
        if (kCountEntryPattern[i] != 0x00 && kCountEntryPattern[i] != 0xFF && n-- == 0) return i;
    }
    return 0;
}

// The two bytes compared first across whole blocks: zero runs and fill, which
// are common in image files, do not contain them (A7 and 04).
constexpr std::size_t kEntryKeyFirst = EntryKey(0);
constexpr std::size_t kEntryKeySecond = EntryKey(1);
constexpr bool IsKey(std::size_t offset) { return offset == kEntryKeyFirst || offset == kEntryKeySecond; }
constexpr char EntryByte(std::size_t offset) { return static_cast<char>(kCountEntryPattern[offset]); }
using EntryOffsets = std::make_index_sequence<kCountEntryPatternLength>;

// How far ahead of the block being searched memory is asked for.
constexpr std::size_t kPrefetchDistance = 2048;

#define PELQUARO_SSE2 __attribute__((target("sse2"), always_inline)) inline
#define PELQUARO_AVX2 __attribute__((target("avx2"), always_inline)) inline
#define PELQUARO_AVX512 __attribute__((target("avx512f,avx512bw"), always_inline)) inline

std::size_t FindInTail(const unsigned char* data, std::size_t length, std::size_t start) {
    const std::size_t found =
        FindCountEntryPortable(data + start, length - start, kCountEntryPattern, kCountEntryPatternLength);
    return found == kNoMatch ? kNoMatch : start + found;
}

// The bytes of the entry other than its keys, checked at every lane at once:
// each loaded, XORed with what it should be (the compiler drops an XOR with
// 00) and all ORed together, which leaves zero where they all match.

PELQUARO_SSE2 __m128i LoadSse2(const unsigned char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

template <std::size_t... offset>
PELQUARO_SSE2 __m128i EntryRestSse2(const unsigned char* block, std::index_sequence<offset...>) {
    const __m128i none = _mm_setzero_si128();
    const __m128i difference =
        (none | ... |
         (IsKey(offset) ? none : _mm_xor_si128(LoadSse2(block + offset), _mm_set1_epi8(EntryByte(offset)))));
    return _mm_cmpeq_epi8(difference, none);
}

PELQUARO_AVX2 __m256i LoadAvx2(const unsigned char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

template <std::size_t... offset>
PELQUARO_AVX2 __m256i EntryRestAvx2(const unsigned char* block, std::index_sequence<offset...>) {
    const __m256i none = _mm256_setzero_si256();
    const __m256i difference =
        (none | ... |
         (IsKey(offset) ? none : _mm256_xor_si256(LoadAvx2(block + offset), _mm256_set1_epi8(EntryByte(offset)))));
    return _mm256_cmpeq_epi8(difference, none);
}

// Lanes set where both keys match at block + lane.
PELQUARO_AVX2 __m256i EntryKeysAvx2(const unsigned char* block, __m256i first, __m256i second) {
    return _mm256_and_si256(_mm256_cmpeq_epi8(LoadAvx2(block + kEntryKeyFirst), first),
                            _mm256_cmpeq_epi8(LoadAvx2(block + kEntryKeySecond), second));
}

#if PELQUARO_SCAN_AVX512
// Here 64 offsets are searched at a time, the results in mask registers.
// Each byte of the entry is one vector: an unaligned load, as above, in the
// blocks at the ends of the buffer; in between, shifted out of two aligned
// loads, since loads that straddle two cache lines are slow when the lines
// come from memory.

PELQUARO_AVX512 __m512i LoadAvx512(const unsigned char* at) { return _mm512_loadu_si512(at); }

// Bits set where the whole entry starts at block + bit.
template <std::size_t... offset>
PELQUARO_AVX512 __mmask64 EntryAtAvx512(const unsigned char* block, std::index_sequence<offset...>) {
    const __m512i none = _mm512_setzero_si512();
    const __m512i difference = (none | ... | _mm512_xor_si512(LoadAvx512(block + offset),
                                                             _mm512_set1_epi8(EntryByte(offset))));
    return _mm512_testn_epi8_mask(difference, difference);
}

// Two aligned blocks' bytes, from which those at any offset below 16 from the
// first are shifted out (vpalignr shifts within each 16-byte lane).
struct AlignedPair {
    __m512i here;
    __m512i middle;  // the 64 bytes from here + 16
};

template <std::size_t offset>
PELQUARO_AVX512 __m512i Shifted(const AlignedPair& pair) {
    static_assert(offset < 16, "shifted within 16-byte lanes");
    return _mm512_alignr_epi8(pair.middle, pair.here, offset);
}

// Bits set where both keys match.
PELQUARO_AVX512 __mmask64 EntryKeysAlignedAvx512(const AlignedPair& pair, __m512i first, __m512i second) {
    return _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(Shifted<kEntryKeyFirst>(pair), first),
                                       Shifted<kEntryKeySecond>(pair), second);
}

// Of the `candidates`, the bits of those where the rest of the entry matches.
template <std::size_t... offset>
PELQUARO_AVX512 __mmask64 EntryRestAlignedAvx512(__mmask64 candidates, const AlignedPair& pair,
                                                 std::index_sequence<offset...>) {
    const __m512i none = _mm512_setzero_si512();
    const __m512i difference =
        (none | ... | (IsKey(offset) ? none : _mm512_xor_si512(Shifted<offset>(pair),
                                                               _mm512_set1_epi8(EntryByte(offset)))));
    return _mm512_mask_testn_epi8_mask(candidates, difference, difference);
}
#endif

}  // namespace

const X86Features& ProcessorFeatures() {
    static const X86Features features = AskProcessor();
    return features;
}

// 32 offsets per block: the keys, and where they match, the rest.
__attribute__((target("sse2"))) std::size_t FindCountEntrySse2(const unsigned char* data, std::size_t length) {
    const std::size_t lastStart = length - 2 - kCountEntryPatternLength;
    const __m128i first = _mm_set1_epi8(EntryByte(kEntryKeyFirst));
    const __m128i second = _mm_set1_epi8(EntryByte(kEntryKeySecond));
    std::size_t i = 0;
    for (; i + 31 <= lastStart; i += 32) {
        const unsigned char* block = data + i;
        const __m128i low = _mm_and_si128(_mm_cmpeq_epi8(LoadSse2(block + kEntryKeyFirst), first),
                                          _mm_cmpeq_epi8(LoadSse2(block + kEntryKeySecond), second));
        const __m128i high = _mm_and_si128(_mm_cmpeq_epi8(LoadSse2(block + 16 + kEntryKeyFirst), first),
                                           _mm_cmpeq_epi8(LoadSse2(block + 16 + kEntryKeySecond), second));
        if (_mm_movemask_epi8(_mm_or_si128(low, high)) == 0) continue;
        const std::uint32_t bits =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(low, EntryRestSse2(block, EntryOffsets())))) |
            static_cast<std::uint32_t>(
                _mm_movemask_epi8(_mm_and_si128(high, EntryRestSse2(block + 16, EntryOffsets()))))
                << 16;
        if (bits != 0) return i + static_cast<std::size_t>(__builtin_ctz(bits));
    }
    return FindInTail(data, length, i);
}

// 128 offsets per block. No call inside the loops, so the constants stay in
// registers.
__attribute__((target("avx2"))) std::size_t FindCountEntryAvx2(const unsigned char* data, std::size_t length) {
    const std::size_t lastStart = length - 2 - kCountEntryPatternLength;
    const __m256i first = _mm256_set1_epi8(EntryByte(kEntryKeyFirst));
    const __m256i second = _mm256_set1_epi8(EntryByte(kEntryKeySecond));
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
            const __m256i both = _mm256_and_si256(keys[quarter], EntryRestAvx2(block + 32 * quarter, EntryOffsets()));
            const std::uint32_t bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(both));
            if (bits != 0) return i + 32 * quarter + static_cast<std::size_t>(__builtin_ctz(bits));
        }
    }
    for (; i + 31 <= lastStart; i += 32) {
        const __m256i both =
            _mm256_and_si256(EntryKeysAvx2(data + i, first, second), EntryRestAvx2(data + i, EntryOffsets()));
        const std::uint32_t bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(both));
        if (bits != 0) return i + static_cast<std::size_t>(__builtin_ctz(bits));
    }
    return FindInTail(data, length, i);
}

#if PELQUARO_SCAN_AVX512
__attribute__((target("avx512f,avx512bw"))) std::size_t FindCountEntryAvx512(const unsigned char* data,
                                                                              std::size_t length) {
    const std::size_t lastStart = length - 2 - kCountEntryPatternLength;
    constexpr std::size_t kWidth = 64;
    std::size_t i = 0;
    // Up to the first 64-byte boundary: one block of unaligned loads, which
    // may search a few offsets again after it.
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(data) % kWidth;
    if (misalignment != 0) {
        if (lastStart < kWidth - 1) return FindInTail(data, length, 0);
        const __mmask64 bits = EntryAtAvx512(data, EntryOffsets());
        if (bits != 0) return static_cast<std::size_t>(__builtin_ctzll(bits));
        i = kWidth - misalignment;
    }
    // Aligned loads, each of which must lie inside the buffer.
    const __m512i first = _mm512_set1_epi8(EntryByte(kEntryKeyFirst));
    const __m512i second = _mm512_set1_epi8(EntryByte(kEntryKeySecond));
    if (i + 2 * kWidth <= length) {
        __m512i here = _mm512_load_si512(data + i);
        for (; i + 2 * kWidth <= length; i += kWidth) {
            const __m512i following = _mm512_load_si512(data + i + kWidth);
            // (The masked form: the plain one makes GCC 12 warn of an uninitialized
            // register inside the intrinsic.)
            const AlignedPair pair = {here, _mm512_maskz_alignr_epi32(0xFFFF, following, here, 4)};
            here = following;
            const __mmask64 keys = EntryKeysAlignedAvx512(pair, first, second);
            if (keys == 0) continue;
            const __mmask64 bits = EntryRestAlignedAvx512(keys, pair, EntryOffsets());
            if (bits != 0) return i + static_cast<std::size_t>(__builtin_ctzll(bits));
        }
    }
    for (; i + kWidth - 1 <= lastStart; i += kWidth) {
        const __mmask64 bits = EntryAtAvx512(data + i, EntryOffsets());
        if (bits != 0) return i + static_cast<std::size_t>(__builtin_ctzll(bits));
    }
    return FindInTail(data, length, i);
}
#endif

#endif  // PELQUARO_SCAN_X86
