// The structured count reading on any bytes. Besides what the sanitizers
// catch (every read must stay inside the buffer: libFuzzer hands it a heap
// block of exactly the input's size), a count it returns must have been read
// from the buffer: its four bytes, in one byte order or the other, lie in it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "examine/exif.h"

namespace {

bool Holds(const std::uint8_t* data, std::size_t size, const std::uint8_t (&bytes)[4]) {
    for (std::size_t i = 0; i + 4 <= size; ++i) {
        if (std::memcmp(data + i, bytes, 4) == 0) return true;
    }
    return false;
}

void CheckReadFromBuffer(const char* reader, std::optional<std::uint32_t> count, const std::uint8_t* data,
                         std::size_t size) {
    if (!count) return;
    const std::uint32_t v = *count;
    const std::uint8_t big[4] = {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
    const std::uint8_t little[4] = {big[3], big[2], big[1], big[0]};
    if (Holds(data, size, big) || Holds(data, size, little)) return;
    std::fprintf(stderr, "%s returned %u, which is nowhere in the %zu bytes\n", reader, v, size);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<std::uint32_t> count = ReadStructuredCount(data, size);
    CheckReadFromBuffer("ReadStructuredCount", count, data, size);
    // A pure function: the same bytes give the same answer.
    if (ReadStructuredCount(data, size) != count) std::abort();
    CheckReadFromBuffer("ReadCountFromTiff", ReadCountFromTiff(data, size), data, size);
    return 0;
}
