// Notes that are a TIFF of their own behind a five-letter maker name: the
// maker that keeps the count under tag 0x00A7. "Maker", NUL, four version
// bytes ("0210"), then the TIFF, whose offsets count from its own header.
//
// 0x00A7 counts every release, mechanical and electronic; bodies with an
// electronic shutter keep the mechanical shutter's releases apart in 0x0037
// (both LONG, count 1: the maker's tag tables), so a count beside a 0x0037
// entry includes the electronic shutter's releases (kCaveatIncludesElectronic).
// The maker's support article "How many pictures has my camera taken? How
// many will it take?" says the count "may be reset by a firmware update or
// cleared due to a replacement of parts when serviced": every count it gives
// carries kCaveatMayResetInService.
// 0 and 0xFFFFFFFF in either are no value (RecordedCount), and so is
// 0xFFFFF7FF, taken for "not available" (a rule of this program: the tables
// name no such value), said as a field never written. A note without 0x00A7
// is a body's that records none; one whose 0x00A7 is not a LONG of one value,
// or whose directory cannot be read, is damaged.
#include "examine/makernote/named_tiff.h"

namespace {

constexpr std::size_t kPrefix = 10;
constexpr std::uint16_t kTagCount = 0x00A7;
constexpr std::uint16_t kTagMechanicalCount = 0x0037;
constexpr std::uint16_t kTagSerialNumber = 0x001D;
constexpr std::uint32_t kNotAvailable = 0xFFFFF7FF;

bool NoteTiff(const MakerNote& note, tiff::Tiff* tiff) {
    return HasNamedTiffHeader(note.note) && tiff::ParseTiffHeader(note.note.From(kPrefix), false, tiff);
}

// The value of IFD0's entry `tag`, LONG, count 1, unless it records none;
// why there is none into `counts` (kDamaged for an entry of another shape).
std::optional<std::uint32_t> Counter(const tiff::Tiff& tiff, std::uint16_t tag, ShutterCounts* counts) {
    tiff::Entry entry;
    if (!tiff::FindEntry(tiff.At(tiff.ifd0), tag, &entry)) return std::nullopt;
    if (entry.type != tiff::kTypeLong || entry.count != 1) {
        counts->why = NoCountReason::kDamaged;
        return std::nullopt;
    }
    if (entry.Long() == kNotAvailable) {
        counts->why = NoCountReason::kRecordedUnset;
        return std::nullopt;
    }
    return RecordedCount(entry.Long(), 0xFFFFFFFF, counts);
}

}  // namespace

// The TIFF's byte order and magic number must follow: other makers' notes
// also begin with five letters and a NUL ("RICOH\0", "SANYO\0").
bool HasNamedTiffHeader(Span note) {
    if (!note.Has(0, kPrefix + 4)) return false;
    for (std::size_t i = 0; i < 5; ++i) {
        const unsigned char c = *note.U8(i);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return note.U8(5) == 0 && (note.Holds(kPrefix, "II*\0", 4) || note.Holds(kPrefix, "MM\0*", 4));
}

ShutterCounts ReadNamedTiffNote(const MakerNote& note) {
    tiff::Tiff tiff;
    ShutterCounts counts;
    if (!HasNamedTiffHeader(note.note)) return counts;
    if (!NoteTiff(note, &tiff) || tiff::Entries(tiff.At(tiff.ifd0)).Missing()) {
        counts.why = NoCountReason::kDamaged;
        return counts;
    }
    // Why the count gives none is the word that counts, not the mechanical count's.
    ShutterCounts mechanical;
    counts.mechanical = Counter(tiff, kTagMechanicalCount, &mechanical);
    counts.count = Counter(tiff, kTagCount, &counts);
    tiff::Entry entry;
    if (counts.count && tiff::FindEntry(tiff.At(tiff.ifd0), kTagMechanicalCount, &entry))
        counts.caveats |= kCaveatIncludesElectronic;
    if (counts.Any()) counts.caveats |= kCaveatMayResetInService;
    if (counts.Any()) counts.why = NoCountReason::kNone;  // the mechanical count is given
    return counts;
}

void ReadNamedTiffFacts(const MakerNote& note, CameraFacts* facts) {
    tiff::Tiff tiff;
    if (NoteTiff(note, &tiff)) SetFactText(facts->serial, tiff::AsciiText(tiff, tiff.ifd0, kTagSerialNumber));
}
