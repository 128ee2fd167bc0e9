// Notes that are a TIFF of their own behind a five-letter maker name: the
// maker that keeps the count under tag 0x00A7. "Maker", NUL, four version
// bytes ("0210"), then the TIFF, whose offsets count from its own header.
//
// 0x00A7 counts every release, mechanical and electronic; bodies with an
// electronic shutter keep the mechanical shutter's releases apart in 0x0037
// (both LONG, count 1: the maker's tag tables). 0xFFFFF7FF in either is
// taken for "not available" and gives no value (a rule of this program: the
// tables name no such value).
#include "examine/makernote/makernote.h"

namespace {

constexpr std::size_t kPrefix = 10;
constexpr std::uint16_t kTagCount = 0x00A7;
constexpr std::uint16_t kTagMechanicalCount = 0x0037;
constexpr std::uint16_t kTagSerialNumber = 0x001D;
constexpr std::uint32_t kNotAvailable = 0xFFFFF7FF;

bool NoteTiff(const MakerNote& note, tiff::Tiff* tiff) {
    return HasNamedTiffHeader(note.note) && tiff::ParseTiffHeader(note.note.From(kPrefix), false, tiff);
}

// The value of IFD0's entry `tag`, LONG, count 1, unless it says "not available".
std::optional<std::uint32_t> Counter(const tiff::Tiff& tiff, std::uint16_t tag) {
    tiff::Entry entry;
    if (!tiff::FindEntryOf(tiff.At(tiff.ifd0), tag, tiff::kTypeLong, 1, &entry) || entry.Long() == kNotAvailable)
        return std::nullopt;
    return entry.Long();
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
    if (!NoteTiff(note, &tiff)) return counts;
    counts.count = Counter(tiff, kTagCount);
    counts.mechanical = Counter(tiff, kTagMechanicalCount);
    return counts;
}

void ReadNamedTiffSerial(const MakerNote& note, SerialText& serial) {
    tiff::Tiff tiff;
    if (NoteTiff(note, &tiff)) SetFactText(serial, tiff::AsciiText(tiff, tiff.ifd0, kTagSerialNumber));
}
