// The searches FindCountEntry chooses between, exposed so that tests can hold
// each one that this machine can run against FindCountEntryReference.
#pragma once

#include <cstddef>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define PELQUARO_SCAN_X86 1
#else
#define PELQUARO_SCAN_X86 0
#endif

// AVX-512 in 64-bit builds only: 32-bit code has eight vector registers,
// too few for its loop, and the 32-bit program's processors mostly lack it.
#if PELQUARO_SCAN_X86 && defined(__x86_64__)
#define PELQUARO_SCAN_AVX512 1
#else
#define PELQUARO_SCAN_AVX512 0
#endif

// memchr for one key byte of `pattern`, memcmp at each hit. Runs anywhere, on
// any pattern and any length.
std::size_t FindCountEntryPortable(const unsigned char* data, std::size_t length, const unsigned char* pattern,
                                   std::size_t patternLength);

#if PELQUARO_SCAN_X86
// What the processor has and the operating system saves across task
// switches. Asked once.
struct X86Features {
    bool sse2;
    bool avx2;
    bool avx512;  // AVX-512F and AVX-512BW
};
const X86Features& ProcessorFeatures();

// Block searches for kCountEntryPattern only, in buffers of at least
// kCountEntryPatternLength + 2 bytes. Call each only where ProcessorFeatures
// says the processor can run it.
std::size_t FindCountEntrySse2(const unsigned char* data, std::size_t length);
std::size_t FindCountEntryAvx2(const unsigned char* data, std::size_t length);
#if PELQUARO_SCAN_AVX512
std::size_t FindCountEntryAvx512(const unsigned char* data, std::size_t length);
#endif
#endif
