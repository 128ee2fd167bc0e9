#include "examine/file_search.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "examine/exif.h"
#include "examine/fault_guard.h"
#include "examine/scan.h"

namespace {

thread_local std::uint64_t t_searched = 0;
thread_local std::uint64_t t_structureBytes = 0;

// Pieces read when the file has no view.
constexpr std::size_t kPieceBytes = std::size_t(1) << 20;

// Reads the file's bytes [offset, offset + length) into `buffer`; false when
// they cannot all be read (the file was shortened meanwhile, or unreadable).
bool ReadFully(int descriptor, std::uint64_t offset, unsigned char* buffer, std::size_t length) {
    while (length > 0) {
        const ssize_t got = pread(descriptor, buffer, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        buffer += got;
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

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

std::uint64_t StructureBytesBroughtIn() { return t_structureBytes; }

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
    posix_fadvise(file.descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // No larger than the file (most files examined this way are small), and
    // not cleared first: only the bytes read are searched.
    std::size_t pieceBytes = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, file.length()));
    std::unique_ptr<unsigned char[]> piece(new (std::nothrow) unsigned char[pieceBytes]);
    if (!piece) {
        pieceBytes = std::min<std::size_t>(pieceBytes, 4096);
        piece.reset(new unsigned char[pieceBytes]);
    }
    const std::size_t overlap = patternLength + 1;
    auto searchPieces = [&](Range window) -> std::optional<std::uint32_t> {
        for (std::uint64_t at = window.begin; at < window.end;) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(pieceBytes, window.end - at));
            ssize_t got;
            do {
                got = pread(file.descriptor(), piece.get(), want, static_cast<off_t>(at));
            } while (got < 0 && errno == EINTR);
            if (got <= 0) return std::nullopt;  // shortened meanwhile, or unreadable: no count in bytes gone
            const std::size_t size = static_cast<std::size_t>(got);
            t_searched += size;
            const unsigned char* bytes = piece.get();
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
    // Another program may shorten a mapped file meanwhile: the bytes gone
    // fault when read, and hold no count.
    auto readView = [](const unsigned char* data, std::size_t size) -> std::optional<StructuredReading> {
        StructuredReading reading;
        auto read = [&] { reading = ReadStructure(data, size); };
        if (!ReadGuarded(data, size, read)) return std::nullopt;
        return reading;
    };
    if (file.data() != nullptr) {
        t_structureBytes += file.size();
        return readView(file.data(), file.size());
    }
    // No view: the first block, then what each pass says it needs, read into
    // memory. A photo keeps its structure in its first blocks; a raw file may
    // keep its maker note far on, and reading all the bytes up to it costs
    // more than mapping the file and touching its pages there.
    constexpr std::uint64_t kFarAway = 256 * 1024;
    const std::uint64_t length = file.length();
    std::vector<unsigned char> prefix;
    // Brings the file's first `end` bytes into `prefix`; false when they
    // cannot be had (no memory, or the file was shortened meanwhile).
    auto bringIn = [&](std::uint64_t end) {
        const std::size_t loaded = prefix.size();
        try {
            prefix.resize(static_cast<std::size_t>(end));
        } catch (const std::bad_alloc&) {
            return false;
        }
        t_structureBytes += prefix.size() - loaded;
        return ReadFully(file.descriptor(), loaded, prefix.data() + loaded, prefix.size() - loaded);
    };
    std::uint64_t wanted = NextStructurePrefix(0, length);
    for (int pass = 0; pass < kMaxStructurePasses && wanted - prefix.size() <= kFarAway; ++pass) {
        if (!bringIn(wanted)) return std::nullopt;
        const StructurePass result = ReadStructurePass(prefix.data(), prefix.size(), length);
        if (result.needEnd == 0) return result.reading;
        wanted = NextStructurePrefix(result.needEnd, length);
    }
    if (length <= static_cast<std::uint64_t>(SIZE_MAX)) {
        const std::size_t size = static_cast<std::size_t>(length);
        void* address = mmap(nullptr, size, PROT_READ, MAP_SHARED, file.descriptor(), 0);
        if (address != MAP_FAILED) {
            const MappedView view({address, size});
            madvise(address, size, MADV_RANDOM);
            t_structureBytes += size;
            return readView(static_cast<const unsigned char*>(address), size);
        }
    }
    // No mapping either (no address space left): the whole file, read when
    // memory allows.
    if (length > static_cast<std::uint64_t>(SIZE_MAX) || !bringIn(length)) return std::nullopt;
    return ReadStructure(prefix.data(), prefix.size());
}
