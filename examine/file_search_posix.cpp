#include "examine/file_search.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>

#include "examine/exif.h"
#include "examine/fault_guard.h"
#include "examine/scan.h"

namespace {

thread_local std::uint64_t t_searched = 0;

// Pieces read when the file has no view.
constexpr std::size_t kPieceBytes = std::size_t(1) << 20;

struct Range {
    std::uint64_t begin;
    std::uint64_t end;
};

// Where the next run of data at or after `from` begins and ends: holes read
// as zero bytes and are skipped. Without SEEK_DATA (or on a file system that
// does not answer) the rest of the file is one run.
bool NextData(int descriptor, std::uint64_t from, std::uint64_t length, Range* data) {
    if (from >= length) return false;
#ifdef SEEK_DATA
    const off_t begin = lseek(descriptor, static_cast<off_t>(from), SEEK_DATA);
    if (begin < 0) {
        if (errno == ENXIO) return false;  // only a hole from here to the end
        *data = {from, length};
        return true;
    }
    const off_t end = lseek(descriptor, begin, SEEK_HOLE);
    data->begin = static_cast<std::uint64_t>(begin);
    data->end = end < 0 ? length : std::min<std::uint64_t>(static_cast<std::uint64_t>(end), length);
    return data->begin < data->end;
#else
    (void)descriptor;
    *data = {from, length};
    return true;
#endif
}

// Searches the file in windows that cover every entry with one of the
// pattern's non-zero bytes in data: from `reachBack` bytes before a run of
// data to `reachOn` bytes past it. Windows that meet are joined, so they are
// searched in file order and the first match found is the lowest. A pattern
// of zero bytes only is searched everywhere.
template <typename Search>
std::optional<std::uint32_t> SearchDataWindows(int descriptor, std::uint64_t length, const unsigned char* pattern,
                                               std::size_t patternLength, Search search) {
    std::size_t first = patternLength, last = 0;
    for (std::size_t i = 0; i < patternLength; ++i) {
        if (pattern[i] == 0) continue;
        first = std::min(first, i);
        last = i;
    }
    if (first == patternLength) return search(Range{0, length});
    const std::uint64_t reachBack = last;
    const std::uint64_t reachOn = patternLength + 2 - 1 - first;
    Range window{0, 0};
    bool open = false;
    Range data;
    for (std::uint64_t from = 0; NextData(descriptor, from, length, &data); from = data.end) {
        const Range next{data.begin > reachBack ? data.begin - reachBack : 0, std::min(length, data.end + reachOn)};
        if (open && next.begin <= window.end) {
            window.end = next.end;
            continue;
        }
        if (open) {
            if (const std::optional<std::uint32_t> count = search(window)) return count;
        }
        window = next;
        open = true;
    }
    if (open) return search(window);
    return std::nullopt;
}

}  // namespace

std::uint64_t RuleBytesSearched() { return t_searched; }

std::optional<std::uint32_t> FindCountByRule(const MappedFile& file, const unsigned char* pattern,
                                             std::size_t patternLength) {
    if (file.data() != nullptr) {
        std::optional<std::uint32_t> count;
        auto searchView = [&](Range window) -> std::optional<std::uint32_t> {
            const std::size_t size = static_cast<std::size_t>(window.end - window.begin);
            t_searched += size;
            const unsigned char* bytes = file.data() + window.begin;
            const std::size_t offset = FindCountEntry(bytes, size, pattern, patternLength);
            if (offset == kNoMatch) return std::nullopt;
            return CountAfterMatch(bytes, offset, patternLength);
        };
        // Another program may shorten the file while it is mapped: the bytes
        // gone fault when read, and hold no count.
        auto read = [&] { count = SearchDataWindows(file.descriptor(), file.size(), pattern, patternLength, searchView); };
        if (!ReadGuarded(file.data(), file.size(), read)) return std::nullopt;
        return count;
    }
    // No view: pieces read in turn, each starting `overlap` bytes before the
    // end of the last, so that an entry across two pieces is whole in one.
    std::string piece;
    try {
        piece.resize(kPieceBytes);
    } catch (const std::bad_alloc&) {
        piece.resize(4096);
    }
    const std::size_t overlap = patternLength + 1;
    auto searchPieces = [&](Range window) -> std::optional<std::uint32_t> {
        for (std::uint64_t at = window.begin; at < window.end;) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), window.end - at));
            ssize_t got;
            do {
                got = pread(file.descriptor(), piece.data(), want, static_cast<off_t>(at));
            } while (got < 0 && errno == EINTR);
            if (got <= 0) return std::nullopt;  // shortened meanwhile, or unreadable: no count in bytes gone
            const std::size_t size = static_cast<std::size_t>(got);
            t_searched += size;
            const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
            const std::size_t offset = FindCountEntry(bytes, size, pattern, patternLength);
            if (offset != kNoMatch) return CountAfterMatch(bytes, offset, patternLength);
            if (at + size >= window.end || size <= overlap) return std::nullopt;
            at += size - overlap;
        }
        return std::nullopt;
    };
    return SearchDataWindows(file.descriptor(), file.length(), pattern, patternLength, searchPieces);
}

std::optional<StructuredReading> ReadStructureOf(const MappedFile& file) {
    if (file.data() != nullptr) {
        StructuredReading reading;
        auto read = [&] { reading = ReadStructure(file.data(), file.size()); };
        if (!ReadGuarded(file.data(), file.size(), read)) return std::nullopt;
        return reading;
    }
    // No view: the structure may lead anywhere, so the file is read whole
    // when memory allows.
    if (file.length() > static_cast<std::uint64_t>(SIZE_MAX)) return std::nullopt;
    std::string bytes;
    try {
        bytes.resize(static_cast<std::size_t>(file.length()));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = pread(file.descriptor(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return ReadStructure(reinterpret_cast<const unsigned char*>(bytes.data()), done);
}
