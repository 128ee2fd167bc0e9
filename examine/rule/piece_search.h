// The byte rule over a file read in pieces, for whoever reads them (the
// command line's pread, the page's Blob slices). Each piece is searched with
// the last bytes of the piece before it in front, so that an entry across
// two pieces is found whole; the first match at the lowest offset is still
// the one found.
//
//     PieceSearch search(pieceBytes, pattern, patternLength);
//     for each run of data:   search.Restart();
//         for each piece:     read up to search.pieceBytes() bytes into search.Space();
//                             if (auto count = search.Search(got)) return count;
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

class PieceSearch {
public:
    // `pieceBytes` is what is read at a time; with no memory for that many, a
    // smaller piece is used, and without memory for any, pieceBytes() is 0.
    PieceSearch(std::size_t pieceBytes, const unsigned char* pattern, std::size_t patternLength);

    std::size_t pieceBytes() const { return pieceBytes_; }
    // The bytes it holds: a piece and what the piece before left.
    std::size_t heldBytes() const { return buffer_ ? carry_ + pieceBytes_ : 0; }
    // Where the next piece goes: room for pieceBytes() bytes.
    unsigned char* Space() { return buffer_.get() + carried_; }
    // Searches the `length` bytes just read into Space(), after what the
    // piece before left; the count of the first entry found, if any.
    std::optional<std::uint32_t> Search(std::size_t length);
    // The next piece does not follow the last one (a hole was skipped).
    void Restart() { carried_ = 0; }

private:
    const unsigned char* pattern_;
    std::size_t patternLength_;
    std::size_t carry_;  // bytes kept in front of the next piece: one less than an entry with its count
    std::size_t pieceBytes_;
    std::unique_ptr<unsigned char[]> buffer_;  // [carried | piece]
    std::size_t carried_ = 0;
};
