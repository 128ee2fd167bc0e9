// The TIFF pieces the structured readers share: a bounds-checked byte range,
// integers in either byte order, IFD entries and where their values lie.
// Internal to examine/ (and its tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tiff {

// Directory entries one reading of a file may look at. Legitimate files need
// a few thousand; the bound keeps crafted directories that are read again
// and again (through many containers pointing at them) from costing more
// than a fixed amount of work per file.
constexpr std::uint64_t kMaxEntriesVisited = std::uint64_t{1} << 18;

// What all the spans taken from one file share: where the file starts in
// memory, how many of its first bytes are in hand, the end of the bytes a
// check needed beyond those, and the directory entries visited so far.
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

// A byte range taken from the file. Every offset and length read from the
// bytes goes through Has or Slice before anything is read. `size` is what
// the structure says the range holds; when the span belongs to a reading that
// holds only the file's first bytes, Has also asks whether the bytes are in
// hand, and a range inside the file but past them is recorded as needed
// rather than taken for damage.
struct Span {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    Reading* reading = nullptr;  // none: all `size` bytes are in hand

    bool Within(std::uint64_t offset, std::uint64_t count) const { return offset <= size && count <= size - offset; }
    // Whether [offset, offset + count) lies inside and its bytes may be read.
    bool Has(std::uint64_t offset, std::uint64_t count) const {
        return Within(offset, count) && (reading == nullptr || reading->InHand(data, offset + count));
    }
    // [offset, offset + count), or an empty span when it is not all inside.
    // Its bytes may not be in hand yet: they are read only after Has.
    Span Slice(std::uint64_t offset, std::uint64_t count) const {
        if (!Within(offset, count)) return Span();
        return Span{data + offset, static_cast<std::size_t>(count), reading};
    }
    Span From(std::uint64_t offset) const { return offset <= size ? Slice(offset, size - offset) : Span(); }
    bool Holds(std::uint64_t offset, const char* text, std::size_t count) const {
        return Has(offset, count) && std::memcmp(data + offset, text, count) == 0;
    }
};

inline std::uint16_t Get16(const unsigned char* p, bool little) {
    return static_cast<std::uint16_t>(little ? p[0] | p[1] << 8 : p[0] << 8 | p[1]);
}

inline std::uint32_t Get32(const unsigned char* p, bool little) {
    if (little) return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

inline std::uint64_t Get64(const unsigned char* p) {
    return static_cast<std::uint64_t>(Get32(p, false)) << 32 | Get32(p + 4, false);
}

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
    const unsigned char* value = nullptr;  // the 4 value-or-offset bytes
};

// An IFD inside `bytes`: its offset counts from bytes.data.
struct Ifd {
    Span bytes;
    bool little = false;
    std::uint64_t offset = 0;
};

// The entries of `ifd`, or an empty span when they do not all lie inside or
// the reading has visited as many entries as it may.
inline Span Entries(const Ifd& ifd) {
    if (!ifd.bytes.Has(ifd.offset, 2)) return Span();
    const std::uint16_t count = Get16(ifd.bytes.data + ifd.offset, ifd.little);
    const Span entries = ifd.bytes.Slice(ifd.offset + 2, std::uint64_t{count} * 12);
    if (!entries.Has(0, entries.size)) return Span();
    if (entries.reading != nullptr && !entries.reading->Visit(count)) return Span();
    return entries;
}

// The first entry with `tag`. An IFD whose entries do not all lie inside the
// bytes is damaged and yields nothing.
inline bool FindEntry(const Ifd& ifd, std::uint16_t tag, Entry* entry) {
    const Span entries = Entries(ifd);
    for (std::size_t at = 0; at + 12 <= entries.size; at += 12) {
        const unsigned char* p = entries.data + at;
        if (Get16(p, ifd.little) != tag) continue;
        entry->type = Get16(p + 2, ifd.little);
        entry->count = Get32(p + 4, ifd.little);
        entry->value = p + 8;
        return true;
    }
    return false;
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
inline Span EntryData(const Entry& entry, bool little, const OffsetBase& base) {
    const std::uint64_t length = std::uint64_t{TypeSize(entry.type)} * entry.count;
    if (length == 0) return Span();
    if (length <= 4) return Span{entry.value, static_cast<std::size_t>(length)};
    const std::uint32_t offset = Get32(entry.value, little);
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
        if (entries.size == 0 || TypeSize(Get16(entries.data + 2, order)) == 0) continue;
        *little = order;
        return true;
    }
    return false;
}

}  // namespace tiff
