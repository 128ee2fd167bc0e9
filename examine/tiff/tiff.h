// The TIFF words the structured readers share: a TIFF's header, its IFDs,
// their entries and where their values lie, all read through Span.
// Internal to examine/ (and its tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/span.h"

namespace tiff {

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

// The offset in `entries` (from Entries) of the first entry at or after
// `from` with `tag`, or entries.size() when there is none. Entries() found
// them all in hand, so their tags are compared in one checked view of their
// bytes rather than through a check per entry: directories are searched
// often, and some hold hundreds of entries.
inline std::size_t NextEntryWithTag(const Span& entries, std::size_t from, std::uint16_t tag, bool little) {
    const std::optional<std::string_view> bytes = entries.Chars();
    if (!bytes) return entries.size();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
    for (std::size_t at = from; at + 12 <= bytes->size(); at += 12) {
        if (span_bytes::Get16(data + at, little) == tag) return at;
    }
    return bytes->size();
}

// The entry at `at` in `entries`, which lies inside them.
inline void TakeEntry(const Span& entries, std::size_t at, bool little, Entry* entry) {
    entry->type = *entries.U16(at + 2, little);
    entry->count = *entries.U32(at + 4, little);
    entry->value = entries.Slice(at + 8, 4);
    entry->little = little;
}

// The first entry with `tag`. An IFD whose entries do not all lie inside the
// bytes is damaged and yields nothing.
inline bool FindEntry(const Ifd& ifd, std::uint16_t tag, Entry* entry) {
    const Span entries = Entries(ifd);
    const std::size_t at = NextEntryWithTag(entries, 0, tag, ifd.little);
    if (at + 12 > entries.size()) return false;
    TakeEntry(entries, at, ifd.little, entry);
    return true;
}

// The first entry of each of `tags` (`found[i]` whether there is one), in one
// walk of the IFD's entries; false, with none found, when its entries do not
// all lie inside and in hand.
template <std::size_t N>
inline bool FindEntries(const Ifd& ifd, const std::uint16_t (&tags)[N], Entry (&entries)[N], bool (&found)[N]) {
    for (bool& each : found) each = false;
    const Span all = Entries(ifd);
    // Entries() found them all in hand: their tags are compared in one
    // checked view, as NextEntryWithTag compares them.
    const std::optional<std::string_view> bytes = all.Chars();
    if (!bytes) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
    // A bit for each tag's low six bits: most entries are of none of the
    // tags, and are passed over on one test.
    std::uint64_t wanted = 0;
    for (const std::uint16_t tag : tags) wanted |= std::uint64_t{1} << (tag & 63);
    for (std::size_t at = 0; at + 12 <= bytes->size(); at += 12) {
        const std::uint16_t tag = span_bytes::Get16(data + at, ifd.little);
        if ((wanted >> (tag & 63) & 1) == 0) continue;
        for (std::size_t i = 0; i < N; ++i) {
            if (tags[i] != tag || found[i]) continue;
            found[i] = true;
            TakeEntry(all, at, ifd.little, &entries[i]);
        }
    }
    return true;
}

// The entry with `tag` when the IFD holds exactly one: a value that keys a
// cipher is trusted only when no second entry says otherwise.
inline bool FindSoleEntry(const Ifd& ifd, std::uint16_t tag, Entry* entry) {
    const Span entries = Entries(ifd);
    const std::size_t at = NextEntryWithTag(entries, 0, tag, ifd.little);
    if (at + 12 > entries.size()) return false;
    TakeEntry(entries, at, ifd.little, entry);
    return NextEntryWithTag(entries, at + 12, tag, ifd.little) + 12 > entries.size();
}

// The offset of the IFD after `ifd` (IFD1 after IFD0), when it names one.
inline std::optional<std::uint32_t> NextIfdOffset(const Ifd& ifd) {
    const Span entries = Entries(ifd);
    if (entries.Missing()) return std::nullopt;
    const std::optional<std::uint32_t> next = ifd.bytes.U32(ifd.offset + 2 + entries.size(), ifd.little);
    if (!next || *next == 0) return std::nullopt;
    return next;
}

// The first entry with `tag` when it is of `type` and holds `count` values.
inline bool FindEntryOf(const Ifd& ifd, std::uint16_t tag, std::uint16_t type, std::uint32_t count, Entry* entry) {
    return FindEntry(ifd, tag, entry) && entry->type == type && entry->count == count;
}

// The first entry with `tag` holding `minCount` to `maxCount` bytes, typed as
// BYTE or UNDEFINED (a block of the maker's own, a header, a cipher key).
inline bool FindBytesEntry(const Ifd& ifd, std::uint16_t tag, std::uint32_t minCount, std::uint32_t maxCount,
                           Entry* entry) {
    return FindEntry(ifd, tag, entry) && (entry->type == kTypeByte || entry->type == kTypeUndefined) &&
           entry->count >= minCount && entry->count <= maxCount;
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

// Tags of IFD0 and the Exif IFD that more than one reader looks at.
constexpr std::uint16_t kTagMake = 0x010F;
constexpr std::uint16_t kTagModel = 0x0110;

// A TIFF: its bytes (offsets in its IFDs count from their start), byte order
// and first IFD.
struct Tiff {
    Span bytes;
    bool little = false;
    std::uint32_t ifd0 = 0;

    Ifd At(std::uint64_t offset) const { return Ifd{bytes, little, offset}; }
    OffsetBase Base() const { return OffsetBase{bytes, 0}; }
};

// Reads the header at the start of `bytes`: "II" or "MM", 42, IFD0's offset.
// With `allowRawMagic`, also the raw formats that are TIFF inside but carry
// their own magic number instead of 42: ORF ("RO", "RS") and RW2 (0x55),
// accepted for a whole file only.
inline bool ParseTiffHeader(Span bytes, bool allowRawMagic, Tiff* tiff) {
    if (!bytes.Has(0, 8)) return false;
    if (bytes.Holds(0, "II", 2)) tiff->little = true;
    else if (bytes.Holds(0, "MM", 2)) tiff->little = false;
    else return false;
    const std::uint16_t magic = *bytes.U16(2, tiff->little);
    const bool rawMagic = magic == 0x4F52 || magic == 0x5352 || magic == 0x0055;
    if (magic != 42 && !(allowRawMagic && rawMagic)) return false;
    tiff->bytes = bytes;
    tiff->ifd0 = *bytes.U32(4, tiff->little);
    return true;
}

// An ASCII value of the IFD at `ifdOffset`, as stored.
inline Span AsciiText(const Tiff& tiff, std::uint64_t ifdOffset, std::uint16_t tag) {
    Entry entry;
    if (!FindEntry(tiff.At(ifdOffset), tag, &entry) || entry.type != kTypeAscii) return Span();
    return EntryData(entry, tiff.Base());
}

}  // namespace tiff
