#include "examine/rule/piece_search.h"

#include <cstring>
#include <new>

#include "examine/rule/scan.h"

PieceSearch::PieceSearch(std::size_t pieceBytes, const unsigned char* pattern, std::size_t patternLength)
    : pattern_(pattern), patternLength_(patternLength), carry_(patternLength + 1), pieceBytes_(pieceBytes) {
    buffer_.reset(new (std::nothrow) unsigned char[carry_ + pieceBytes_]);
    if (!buffer_ && pieceBytes_ > 4096) {
        pieceBytes_ = 4096;
        buffer_.reset(new (std::nothrow) unsigned char[carry_ + pieceBytes_]);
    }
    if (!buffer_) pieceBytes_ = 0;
}

std::optional<std::uint32_t> PieceSearch::Search(std::size_t length) {
    const std::size_t size = carried_ + length;
    const std::size_t offset = FindCountEntry(buffer_.get(), size, pattern_, patternLength_);
    if (offset != kNoMatch) return CountAfterMatch(buffer_.get(), offset, patternLength_);
    carried_ = size < carry_ ? size : carry_;
    std::memmove(buffer_.get(), buffer_.get() + size - carried_, carried_);
    return std::nullopt;
}
