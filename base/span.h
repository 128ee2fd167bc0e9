// Span: a byte range taken from a file of which only some bytes may be in
// hand, read only through accessors that check each range first. The
// structured readers see a file through it and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

// Directory entries one reading of a file may look at. Legitimate files need
// a few thousand; the bound keeps crafted directories that are read again
// and again (through many containers pointing at them) from costing more
// than a fixed amount of work per file.
constexpr std::uint64_t kMaxEntriesVisited = std::uint64_t{1} << 18;

// What all the spans taken from one file share: where the file starts in
// memory, how many of its first bytes are in hand, the end of the bytes a
// read needed beyond those, and the directory entries visited so far.
struct BytesInHand {
    const unsigned char* start = nullptr;  // the file's byte 0
    std::uint64_t loaded = 0;              // the file's bytes [0, loaded) are in hand
    std::uint64_t needEnd = 0;             // past `loaded`, or 0: the bytes [0, needEnd) would answer more
    std::uint64_t entriesVisited = 0;

    // Whether the file's bytes up to `end` counted from `data` are in hand;
    // when not, records that they are needed.
    bool InHand(const unsigned char* data, std::uint64_t end) {
        // Unsigned differences: exact for any offset inside the file, even
        // where a span lies past the bytes in hand.
        const std::uint64_t fileEnd =
            std::uint64_t{reinterpret_cast<std::uintptr_t>(data) - reinterpret_cast<std::uintptr_t>(start)} + end;
        if (fileEnd <= loaded) return true;
        if (fileEnd > needEnd) needEnd = fileEnd;
        return false;
    }

    // Counts `count` more entries to be read; false, and none counted, when
    // they would pass the bound.
    bool Visit(std::uint64_t count) {
        if (count > kMaxEntriesVisited - entriesVisited) return false;
        entriesVisited += count;
        return true;
    }
};

namespace span_bytes {

inline std::uint16_t Get16(const unsigned char* p, bool little) {
    return static_cast<std::uint16_t>(little ? p[0] | p[1] << 8 : p[0] << 8 | p[1]);
}

inline std::uint32_t Get32(const unsigned char* p, bool little) {
    if (little) return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

}  // namespace span_bytes

// A byte range taken from the file. Its bytes can only be read through the
// accessors below, each of which checks first that the bytes lie inside the
// range and are in hand: a reader cannot touch a byte it was not given.
// `size` is what the structure says the range holds; when the span belongs
// to a reading that holds only the file's first bytes, a range inside the
// file but past them is recorded as needed (and not read) rather than taken
// for damage.
class Span {
public:
    Span() = default;
    // Bytes that are all in hand: a whole file, or a buffer of the reader's own.
    Span(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    // The first `loaded` of a file's `size` bytes, as `reading` records them.
    Span(const unsigned char* data, std::size_t size, BytesInHand* reading) : data_(data), size_(size), reading_(reading) {}

    std::size_t size() const { return size_; }
    // Whether there is no range at all (as opposed to one of no bytes).
    bool Missing() const { return data_ == nullptr; }

    // Whether [offset, offset + count) lies inside, whether or not its bytes are in hand.
    bool Within(std::uint64_t offset, std::uint64_t count) const { return offset <= size_ && count <= size_ - offset; }
    // Whether [offset, offset + count) lies inside and its bytes are in hand.
    bool Has(std::uint64_t offset, std::uint64_t count) const {
        return Within(offset, count) && (reading_ == nullptr || reading_->InHand(data_, offset + count));
    }
    // [offset, offset + count), or an empty span when it is not all inside.
    Span Slice(std::uint64_t offset, std::uint64_t count) const {
        if (data_ == nullptr || !Within(offset, count)) return Span();
        return Span{data_ + offset, static_cast<std::size_t>(count), reading_};
    }
    Span From(std::uint64_t offset) const { return offset <= size_ ? Slice(offset, size_ - offset) : Span(); }

    // Whether the bytes at `offset` are `text`'s `count` bytes.
    bool Holds(std::uint64_t offset, const char* text, std::size_t count) const {
        return Has(offset, count) && std::memcmp(data_ + offset, text, count) == 0;
    }
    std::optional<std::uint8_t> U8(std::uint64_t offset) const {
        if (!Has(offset, 1)) return std::nullopt;
        return data_[offset];
    }
    std::optional<std::uint16_t> U16(std::uint64_t offset, bool little) const {
        if (!Has(offset, 2)) return std::nullopt;
        return span_bytes::Get16(data_ + offset, little);
    }
    std::optional<std::uint32_t> U32(std::uint64_t offset, bool little) const {
        if (!Has(offset, 4)) return std::nullopt;
        return span_bytes::Get32(data_ + offset, little);
    }
    // Big-endian, as ISOBMFF writes them.
    std::optional<std::uint64_t> U64(std::uint64_t offset) const {
        if (!Has(offset, 8)) return std::nullopt;
        return std::uint64_t{span_bytes::Get32(data_ + offset, false)} << 32 | span_bytes::Get32(data_ + offset + 4, false);
    }
    // Counts `count` more directory entries against the reading's bound.
    bool Visit(std::uint64_t count) const { return reading_ == nullptr || reading_->Visit(count); }
    // The directory entries the reading has counted so far (0 for bytes read without one).
    std::uint64_t EntriesVisited() const { return reading_ == nullptr ? 0 : reading_->entriesVisited; }

    // All of the span's bytes, when they are in hand.
    std::optional<std::string_view> Chars() const {
        if (data_ == nullptr || !Has(0, size_)) return std::nullopt;
        return std::string_view(reinterpret_cast<const char*>(data_), size_);
    }

private:
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    BytesInHand* reading_ = nullptr;  // none: all `size_` bytes are in hand
};
