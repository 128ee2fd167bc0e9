// The ways FindCountEntry can search, exposed so that tests can hold every one
// of them against FindCountEntryReference on this machine. Each expects
// patternLength >= 1 and patternLength + 2 <= length (FindCountEntry checks).
#pragma once

#include <cstddef>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define PELQUARO_SCAN_X86 1
#else
#define PELQUARO_SCAN_X86 0
#endif

// The count entry's leading bytes. The vector searches check all of them at
// once when asked for this pattern; any other pattern is verified with memcmp.
inline constexpr unsigned char kCountEntryBytes[10] = {0x00, 0xA7, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};

bool IsCountEntryPattern(const unsigned char* pattern, std::size_t patternLength);

// Two offsets into the pattern whose bytes are compared first across whole
// blocks. Bytes other than 00 and FF are preferred: zero runs and fill are
// common in image files, so those bytes would let too many candidates through.
struct SearchKeys {
    std::size_t first;
    std::size_t second;
};
SearchKeys ChooseSearchKeys(const unsigned char* pattern, std::size_t patternLength);

// memchr for one key byte, memcmp at each hit. Runs anywhere.
std::size_t FindCountEntryPortable(const unsigned char* data, std::size_t length, const unsigned char* pattern,
                                   std::size_t patternLength);

#if PELQUARO_SCAN_X86
// Only call these when __builtin_cpu_supports says the CPU has the extension.
std::size_t FindCountEntrySse2(const unsigned char* data, std::size_t length, const unsigned char* pattern,
                               std::size_t patternLength);
std::size_t FindCountEntryAvx2(const unsigned char* data, std::size_t length, const unsigned char* pattern,
                               std::size_t patternLength);
#endif
