// Notes that are a TIFF of their own behind a five-letter maker name: the
// maker that keeps the count under tag 0x00A7. "Maker", NUL, four version
// bytes ("0210"), then the TIFF, whose offsets count from its own header.
#include "examine/makernote/makernote.h"

namespace {

constexpr std::size_t kPrefix = 10;
constexpr std::uint16_t kTagCount = 0x00A7;
constexpr std::uint16_t kTagSerialNumber = 0x001D;

bool NoteTiff(const MakerNote& note, tiff::Tiff* tiff) {
    return HasNamedTiffHeader(note.note) && tiff::ParseTiffHeader(note.note.From(kPrefix), false, tiff);
}

}  // namespace

bool HasNamedTiffHeader(Span note) {
    if (!note.Has(0, kPrefix)) return false;
    for (std::size_t i = 0; i < 5; ++i) {
        const unsigned char c = *note.U8(i);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return note.U8(5) == 0;
}

ShutterCounts ReadNamedTiffNote(const MakerNote& note) {
    tiff::Tiff tiff;
    tiff::Entry entry;
    if (!NoteTiff(note, &tiff) || !tiff::FindEntryOf(tiff.At(tiff.ifd0), kTagCount, tiff::kTypeLong, 1, &entry))
        return ShutterCounts();
    return ShutterCounts{entry.Long(), std::nullopt};
}

void ReadNamedTiffSerial(const MakerNote& note, SerialText& serial) {
    tiff::Tiff tiff;
    if (NoteTiff(note, &tiff)) SetFactText(serial, tiff::AsciiText(tiff, tiff.ifd0, kTagSerialNumber));
}
