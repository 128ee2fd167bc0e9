// Fujifilm maker notes: "FUJIFILM", then a little-endian 32-bit offset of
// the IFD counted from the note's first byte. The IFD is little-endian
// whatever the TIFF around it, and offsets in its entries count from the
// note's first byte too (the Exif tag tables of general metadata libraries;
// the bytes of an X-T3 file show both).
//
// Entry 0x1438, SHORT, count 1, is an image count documented as "may reset
// to 0 when new firmware is installed": it counts electronic releases too,
// and is given as a count that can reset. Its low 15 bits are the count (an
// X-T3 file stores 0x8007 for 7 images); what the top bit means is not
// documented, so it is left out of the number. A count of 0, or a field of
// 0xFFFF, is no count (RecordedCount); every count given carries
// kCaveatResetsOnFirmware, after the same documentation. A note without
// 0x1438 is a body's that records none; one whose IFD cannot be read, or
// whose 0x1438 has another shape, is damaged.
#include "examine/makernote/fujifilm.h"

namespace {

constexpr std::uint64_t kIfdOffsetAt = 8;
constexpr std::uint16_t kTagImageCount = 0x1438;
constexpr std::uint16_t kImageCountBits = 0x7FFF;

}  // namespace

bool HasFujifilmHeader(Span note) { return note.Holds(0, "FUJIFILM", 8); }

ShutterCounts ReadFujifilmNote(const MakerNote& note) {
    ShutterCounts counts;
    if (!HasFujifilmHeader(note.note)) return counts;
    const std::optional<std::uint32_t> ifdAt = note.note.U32(kIfdOffsetAt, true);
    const tiff::Ifd ifd{note.note, true, ifdAt.value_or(0)};
    if (!ifdAt || tiff::Entries(ifd).Missing()) {
        counts.why = NoCountReason::kDamaged;
        return counts;
    }
    tiff::Entry entry;
    if (!tiff::FindEntry(ifd, kTagImageCount, &entry)) return counts;
    if (entry.type != tiff::kTypeShort || entry.count != 1) {
        counts.why = NoCountReason::kDamaged;
        return counts;
    }
    const std::uint16_t field = *entry.value.U16(0, true);
    counts.count = RecordedCount(field == 0xFFFF ? field : field & kImageCountBits, 0xFFFF, &counts);
    counts.countResets = counts.count.has_value();
    if (counts.count) counts.caveats = kCaveatResetsOnFirmware;
    return counts;
}
