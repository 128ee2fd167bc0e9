#include "examine/examination/file_reading.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "examine/access/fault_guard.h"
#include "examine/rule/piece_search.h"
#include "examine/rule/scan.h"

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
// of zero bytes only is searched everywhere, and so is a file of one piece or
// less.
template <typename Search>
std::optional<std::uint32_t> SearchDataWindows(int descriptor, std::uint64_t length, const unsigned char* pattern,
                                               std::size_t patternLength, Search search) {
    std::size_t first = patternLength, last = 0;
    for (std::size_t i = 0; i < patternLength; ++i) {
        if (pattern[i] == 0) continue;
        first = std::min(first, i);
        last = i;
    }
    // Asking where a small file's holes are costs more than searching them.
    if (first == patternLength || length <= kPieceBytes) return search(Range{0, length});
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

std::optional<std::uint32_t> FindCountByRule(const OpenedFile& file, const unsigned char* pattern,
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
        auto read = [&] {
            count = SearchDataWindows(file.descriptor(), file.viewSize(), pattern, patternLength, searchView);
        };
        if (!ReadGuarded(file.data(), file.viewSize(), read)) return std::nullopt;
        return count;
    }
    // No view: pieces read in turn, in order. No larger than the file (most
    // files examined this way are small, and read in one piece: for them the
    // advice to read ahead would change nothing).
#ifdef POSIX_FADV_SEQUENTIAL  // macOS has no posix_fadvise
    if (file.fileSize() > kPieceBytes) posix_fadvise(file.descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    PieceSearch search(static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, file.fileSize())), pattern,
                       patternLength);
    if (search.pieceBytes() == 0) throw std::bad_alloc();
    auto searchPieces = [&](Range window) -> std::optional<std::uint32_t> {
        search.Restart();
        for (std::uint64_t at = window.begin; at < window.end;) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(search.pieceBytes(), window.end - at));
            ssize_t got;
            do {
                got = pread(file.descriptor(), search.Space(), want, static_cast<off_t>(at));
            } while (got < 0 && errno == EINTR);
            if (got <= 0) return std::nullopt;  // shortened meanwhile, or unreadable: no count in bytes gone
            t_searched += static_cast<std::uint64_t>(got);
            if (const std::optional<std::uint32_t> count = search.Search(static_cast<std::size_t>(got))) return count;
            at += static_cast<std::uint64_t>(got);
        }
        return std::nullopt;
    };
    return SearchDataWindows(file.descriptor(), file.fileSize(), pattern, patternLength, searchPieces);
}
