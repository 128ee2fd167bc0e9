// The TIFF pieces the structured readers share: a bounds-checked byte range,
// integers in either byte order, IFD entries and where their values lie.
// Internal to examine/ (and its tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace tiff {

// Directory entries one reading of a file may look at. Legitimate files need
// a few thousand; the bound keeps crafted directories that are read again
// and again (through many containers pointing at them) from costing more
// than a fixed amount of work per file.
constexpr std::uint64_t kMaxEntriesVisited = std::uint64_t{1} << 18;

// What all the spans taken from one file share: where the file starts in
// memory, how many of its first bytes are in hand, the end of the bytes a
// read needed beyond those, and the directory entries visited so far.
struct Reading {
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

inline std::uint16_t Get16(const unsigned char* p, bool little) {
    return static_cast<std::uint16_t>(little ? p[0] | p[1] << 8 : p[0] << 8 | p[1]);
}

inline std::uint32_t Get32(const unsigned char* p, bool little) {
    if (little) return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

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
    Span(const unsigned char* data, std::size_t size, Reading* reading) : data_(data), size_(size), reading_(reading) {}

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
        return Get16(data_ + offset, little);
    }
    std::optional<std::uint32_t> U32(std::uint64_t offset, bool little) const {
        if (!Has(offset, 4)) return std::nullopt;
        return Get32(data_ + offset, little);
    }
    // Big-endian, as ISOBMFF writes them.
    std::optional<std::uint64_t> U64(std::uint64_t offset) const {
        if (!Has(offset, 8)) return std::nullopt;
        return std::uint64_t{Get32(data_ + offset, false)} << 32 | Get32(data_ + offset + 4, false);
    }
    // Counts `count` more directory entries against the reading's bound.
    bool Visit(std::uint64_t count) const { return reading_ == nullptr || reading_->Visit(count); }

    // All of the span's bytes, when they are in hand.
    std::optional<std::string_view> Chars() const {
        if (data_ == nullptr || !Has(0, size_)) return std::nullopt;
        return std::string_view(reinterpret_cast<const char*>(data_), size_);
    }

private:
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    Reading* reading_ = nullptr;  // none: all `size_` bytes are in hand
};

constexpr std::uint16_t kTypeByte = 1;
constexpr std::uint16_t kTypeAscii = 2;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::uint16_t kTypeUndefined = 7;
constexpr std::uint16_t kTypeSignedShort = 8;
constexpr std::uint16_t kTypeIfd = 13;

// Bytes per value of a TIFF type; 0 for a type this reader does not know.
inline unsigned TypeSize(std::uint16_t type) {
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
    }
}

struct Entry {
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    Span value;  // the 4 value-or-offset bytes, in hand
    bool little = false;

    // The value of a LONG (or IFD) entry of one value; also the offset of a
    // value that does not fit in four bytes.
    std::uint32_t Long() const { return value.U32(0, little).value_or(0); }
};

// An IFD inside `bytes`: its offset counts from the start of `bytes`.
struct Ifd {
    Span bytes;
    bool little = false;
    std::uint64_t offset = 0;
};

// The entries of `ifd`, or an empty span when they do not all lie inside and
// in hand or the reading has visited as many entries as it may.
inline Span Entries(const Ifd& ifd) {
    const std::optional<std::uint16_t> count = ifd.bytes.U16(ifd.offset, ifd.little);
    if (!count) return Span();
    const Span entries = ifd.bytes.Slice(ifd.offset + 2, std::uint64_t{*count} * 12);
    if (!entries.Has(0, entries.size()) || !entries.Visit(*count)) return Span();
    return entries;
}

// The first entry with `tag`. An IFD whose entries do not all lie inside the
// bytes is damaged and yields nothing.
inline bool FindEntry(const Ifd& ifd, std::uint16_t tag, Entry* entry) {
    const Span entries = Entries(ifd);
    for (std::size_t at = 0; at + 12 <= entries.size(); at += 12) {
        if (entries.U16(at, ifd.little) != tag) continue;
        entry->type = *entries.U16(at + 2, ifd.little);
        entry->count = *entries.U32(at + 4, ifd.little);
        entry->value = entries.Slice(at + 8, 4);
        entry->little = ifd.little;
        return true;
    }
    return false;
}

// The first entry with `tag` when it is of `type` and holds `count` values.
inline bool FindEntryOf(const Ifd& ifd, std::uint16_t tag, std::uint16_t type, std::uint32_t count, Entry* entry) {
    return FindEntry(ifd, tag, entry) && entry->type == type && entry->count == count;
}

// Where offsets in an IFD's entries point: an offset v addresses
// bytes[v - origin]. Usually the TIFF that holds the IFD, with origin 0.
struct OffsetBase {
    Span bytes;
    std::uint64_t origin = 0;
};

// The bytes of an entry's value: inside the entry when they fit in four,
// else where its offset points. Empty when the type is unknown or the value
// does not lie inside.
inline Span EntryData(const Entry& entry, const OffsetBase& base) {
    const std::uint64_t length = std::uint64_t{TypeSize(entry.type)} * entry.count;
    if (length == 0) return Span();
    if (length <= 4) return entry.value.Slice(0, length);
    const std::uint32_t offset = entry.Long();
    if (offset < base.origin) return Span();
    return base.bytes.Slice(offset - base.origin, length);
}

// Maker notes do not always say their byte order: the order is the one in
// which an IFD at `offset` reads as one, with a nonzero entry count, every
// entry inside the bytes and a first entry of a known type. `preferLittle`
// decides when both orders read as an IFD.
inline bool FindIfdOrder(Span bytes, std::uint64_t offset, bool preferLittle, bool* little) {
    for (const bool order : {preferLittle, !preferLittle}) {
        const Span entries = Entries(Ifd{bytes, order, offset});
        if (entries.size() == 0 || TypeSize(entries.U16(2, order).value_or(0)) == 0) continue;
        *little = order;
        return true;
    }
    return false;
}

}  // namespace tiff
