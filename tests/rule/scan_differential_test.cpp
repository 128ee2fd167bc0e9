// Every search FindCountEntry can use, held against the byte-by-byte reference:
// at every start alignment, with matches and near misses across block ends, on
// lengths that cut the count bytes, and on seeded random buffers and patterns.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "examine/rule/count_entry.h"
#include "examine/rule/scan.h"
#include "examine/rule/scan_paths.h"
#include "tests/support/test_bytes.h"

namespace {

using Finder = std::size_t (*)(const unsigned char*, std::size_t, const unsigned char*, std::size_t);

struct SearchPath {
    const char* name;
    Finder find;
    bool countEntryOnly;  // kCountEntryPattern only, in at least kCountEntryPatternLength + 2 bytes
};

// The block searches, called as the others are; they are only given the count entry.
template <std::size_t (*search)(const unsigned char*, std::size_t)>
std::size_t CountEntryOnly(const unsigned char* data, std::size_t length, const unsigned char*, std::size_t) {
    return search(data, length);
}

// The searches this processor can run, each called directly whatever
// FindCountEntry would pick here.
std::vector<SearchPath> AvailablePaths() {
    std::vector<SearchPath> paths = {{"FindCountEntry", FindCountEntry, false},
                                     {"portable", FindCountEntryPortable, false}};
#if PELQUARO_SCAN_X86
    const X86Features& features = ProcessorFeatures();
    if (features.sse2) paths.push_back({"sse2", CountEntryOnly<FindCountEntrySse2>, true});
    if (features.avx2) paths.push_back({"avx2", CountEntryOnly<FindCountEntryAvx2>, true});
#if PELQUARO_SCAN_AVX512
    if (features.avx512) paths.push_back({"avx512", CountEntryOnly<FindCountEntryAvx512>, true});
#endif
#endif
    return paths;
}

const std::vector<SearchPath>& Paths() {
    static const std::vector<SearchPath> paths = AvailablePaths();
    return paths;
}

bool IsCountEntry(const unsigned char* pattern, std::size_t patternLength) {
    return patternLength == kCountEntryPatternLength && std::memcmp(pattern, kCountEntryPattern, patternLength) == 0;
}

std::string Describe(std::size_t offset) { return offset == kNoMatch ? "none" : std::to_string(offset); }

// Whether every path finds what the reference finds; the reference's answer in
// *found. The paths search an exact-size copy at the same offset from a
// 64-byte boundary as far as the allocator allows, so that under
// AddressSanitizer a read past the end is caught.
::testing::AssertionResult AllAgree(const unsigned char* original, std::size_t length, const unsigned char* pattern,
                                    std::size_t patternLength, std::size_t* found = nullptr) {
    const std::size_t offset = reinterpret_cast<std::uintptr_t>(original) % 64;
    std::vector<unsigned char> copy(offset + length);
    if (length > 0) std::memcpy(copy.data() + offset, original, length);
    const unsigned char* data = copy.data() + offset;
    const std::size_t expected = FindCountEntryReference(data, length, pattern, patternLength);
    if (found != nullptr) *found = expected;
    for (const SearchPath& path : Paths()) {
        if (path.countEntryOnly && (!IsCountEntry(pattern, patternLength) || patternLength + 2 > length)) continue;
        const std::size_t got = path.find(data, length, pattern, patternLength);
        if (got != expected) {
            return ::testing::AssertionFailure() << path.name << " found " << Describe(got) << ", reference "
                                                 << Describe(expected) << " (length " << length << ", pattern length "
                                                 << patternLength << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

const unsigned char* Bytes(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// The entry with its last pattern byte wrong: passes every cheap first test.
const std::string kNearMiss("\x00\xA7\x00\x04\x00\x00\x00\x01\x00\x55", 10);

std::string Repeated(const std::string& unit, std::size_t length) {
    std::string text;
    while (text.size() < length) text += unit;
    text.resize(length);
    return text;
}

// Every length up to 200, which takes each search from its first block
// (for the AVX-512 one, the unaligned block before a 64-byte boundary) through
// its whole blocks to its tail; then a few longer ones, with more whole blocks.
std::vector<std::size_t> LengthsAcrossBlockEnds() {
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= 200; ++length) lengths.push_back(length);
    lengths.insert(lengths.end(), {255, 256, 257, 300, 523});
    return lengths;
}

TEST(ScanDifferential, EntryAtEveryOffsetAlignmentAndLength) {
    const std::vector<std::size_t> lengths = LengthsAcrossBlockEnds();
    const std::size_t longest = lengths.back();
    const struct {
        const char* name;
        std::string filler;
    } fillers[] = {
        {"near misses in the last byte", Repeated(kNearMiss, longest)},
        {"near misses in the count field",
         Repeated(std::string("\x00\xA7\x00\x04\x00\x00\x00\x02\x00\x00", 10), longest)},
        {"zeros", std::string(longest, '\0')},
    };
    const std::string entry = CountEntry(0x1234);
    std::string backing(64 + longest, '\0');
    for (const auto& filler : fillers) {
        for (const std::size_t length : lengths) {
            // Every start alignment of a cache line.
            for (std::size_t start = 0; start < 64; ++start) {
                // kNoMatch: no entry planted; otherwise its offset.
                for (std::size_t at = 0; at <= length; ++at) {
                    const bool planted = at < length;
                    backing.replace(start, length, filler.filler, 0, length);
                    if (planted) backing.replace(start + at, std::min(entry.size(), length - at), entry, 0,
                                                 std::min(entry.size(), length - at));
                    const unsigned char* data = Bytes(backing) + start;
                    std::size_t found = kNoMatch;
                    ASSERT_TRUE(AllAgree(data, length, kCountEntryPattern, kCountEntryPatternLength, &found))
                        << filler.name << ", start " << start << ", entry at " << at;
                    // The fillers hold no entry, but a planted one can complete
                    // a near miss just before it: then that one comes first.
                    const bool fits = planted && at + 12 <= length;
                    ASSERT_TRUE(fits ? found <= at : found == kNoMatch || (planted && found < at))
                        << filler.name << ", start " << start << ", entry at " << at << ", found " << found;
                }
            }
        }
    }
}

// Buffers drawn mostly from the entry's own bytes, so that candidates, near
// misses and overlapping partial entries are frequent.
std::string RandomBuffer(std::mt19937& random, std::size_t length) {
    static const unsigned char kAlphabet[] = {0x00, 0x00, 0x00, 0xA7, 0x04, 0x01, 0x55, 0xFF};
    std::string text(length, '\0');
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_int_distribution<int> anyByte(0, 255);
    for (char& byte : text) {
        const int choice = pick(random);
        byte = static_cast<char>(choice < 8 ? kAlphabet[choice] : anyByte(random));
    }
    return text;
}

TEST(ScanDifferential, RandomBuffersWithPlantedEntriesAndNearMisses) {
    std::mt19937 random(20261215);
    const std::string entry = CountEntry(0x1234);
    std::size_t matches = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::size_t length = std::uniform_int_distribution<std::size_t>(0, round < 2500 ? 300 : 5000)(random);
        const std::size_t start = std::uniform_int_distribution<std::size_t>(0, 63)(random);
        std::string backing = std::string(start, '\0') + RandomBuffer(random, length);
        // Up to three entries, each possibly with one byte changed (a near miss).
        const int plants = std::uniform_int_distribution<int>(0, 3)(random);
        for (int p = 0; p < plants && length > 0; ++p) {
            std::string planted = entry;
            if (random() % 2 == 0) planted[random() % 10] ^= static_cast<char>(1 + random() % 255);
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, length - 1)(random);
            const std::size_t fits = std::min(planted.size(), length - at);
            backing.replace(start + at, fits, planted, 0, fits);
        }
        std::size_t found = kNoMatch;
        ASSERT_TRUE(AllAgree(Bytes(backing) + start, length, kCountEntryPattern, kCountEntryPatternLength, &found))
            << "round " << round;
        if (found != kNoMatch) ++matches;
    }
    // The rounds must exercise both outcomes to mean anything.
    EXPECT_GT(matches, 500u);
    EXPECT_LT(matches, 2500u);
}

TEST(ScanDifferential, OtherPatternsAndLengths) {
    std::mt19937 random(7);
    std::size_t matches = 0;
    for (int round = 0; round < 4000; ++round) {
        const std::size_t patternLength = std::uniform_int_distribution<std::size_t>(0, 24)(random);
        std::string pattern = RandomBuffer(random, patternLength);
        const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 400)(random);
        const std::size_t start = std::uniform_int_distribution<std::size_t>(0, 63)(random);
        std::string backing = std::string(start, '\0') + RandomBuffer(random, length);
        if (length > 0 && random() % 2 == 0) {
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, length - 1)(random);
            const std::size_t fits = std::min(pattern.size(), length - at);
            backing.replace(start + at, fits, pattern, 0, fits);
        }
        std::size_t found = kNoMatch;
        ASSERT_TRUE(AllAgree(Bytes(backing) + start, length, Bytes(pattern), patternLength, &found))
            << "round " << round;
        if (found != kNoMatch && patternLength > 3) ++matches;
    }
    EXPECT_GT(matches, 500u);
}

}  // namespace
