#include "examine/structure/exif_block.h"

#include "examine/makernote/makernote.h"

namespace {

using tiff::Entry;
using tiff::Tiff;

constexpr std::uint16_t kTagExifIfd = 0x8769;
constexpr std::uint16_t kTagMakerNote = 0x927C;
constexpr std::uint16_t kTagDngPrivateData = 0xC634;
constexpr std::uint16_t kTagDateTimeOriginal = 0x9003;
constexpr std::uint16_t kTagOffsetTimeOriginal = 0x9011;
constexpr std::uint16_t kTagBodySerialNumber = 0xA431;

// IFD0's Make or Model; when IFD0 has no such entry, IFD1's: a file whose
// IFD0 lost its Model (edited) may still name the body in IFD1, the
// thumbnail's directory. What the file states there is its camera.
Span CameraText(const Tiff& tiff, std::uint16_t tag) {
    Entry entry;
    if (!tiff::FindEntry(tiff.At(tiff.ifd0), tag, &entry)) {
        const std::optional<std::uint32_t> ifd1 = tiff::NextIfdOffset(tiff.At(tiff.ifd0));
        if (!ifd1 || !tiff::FindEntry(tiff.At(*ifd1), tag, &entry)) return Span();
    }
    return entry.type == tiff::kTypeAscii ? tiff::EntryData(entry, tiff.Base()) : Span();
}

// The text as the maker note readers compare it: up to its first NUL, no trailing spaces.
std::string_view Trimmed(Span text) {
    std::string_view value = text.Chars().value_or(std::string_view());
    value = value.substr(0, value.find('\0'));
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    return value;
}

// DNG keeps the maker note of the raw file it was made from in IFD0's
// private data: "Adobe\0", "MakN", a 4-byte big-endian length, then the
// note's byte order ("II"/"MM"), its offset in the original file (to which
// the offsets inside it still count) and the note. Cameras that write DNG
// themselves may put their own note there instead, known by its header
// ("PENTAX \0" ...).
ShutterCounts ReadDngPrivateData(const Tiff& tiff, const Camera& camera, Block* block) {
    Entry entry;
    if (!tiff::FindBytesEntry(tiff.At(tiff.ifd0), kTagDngPrivateData, 0, UINT32_MAX, &entry)) return ShutterCounts();
    const Span data = tiff::EntryData(entry, tiff.Base());
    if (!data.Holds(0, "Adobe\0MakN", 10)) {
        const MakerNote own{data, tiff.little, tiff::OffsetBase{data, 0}, camera.make, camera.model};
        return ReadMakerNote(own, false, &block->camera);
    }
    const std::optional<std::uint32_t> length = data.U32(10, false);
    if (!length) return ShutterCounts();
    const Span original = data.Slice(14, *length);
    const bool little = original.Holds(0, "II", 2);
    if (!little && !original.Holds(0, "MM", 2)) return ShutterCounts();
    const std::optional<std::uint32_t> origin = original.U32(2, false);
    if (!origin) return ShutterCounts();
    const Span note = original.From(6);
    MakerNote copied{note, little, tiff::OffsetBase{note, *origin}, camera.make, camera.model};
    copied.ofOriginalFile = true;
    return ReadMakerNote(copied, true, &block->camera);
}

}  // namespace

Camera ReadCamera(const Tiff& tiff) {
    return Camera{Trimmed(CameraText(tiff, tiff::kTagMake)), Trimmed(CameraText(tiff, tiff::kTagModel))};
}

// The Exif IFD's serial number and date taken first: within a block, the
// first value found for each fact wins. The maker note is bounded by its own
// byte count, which must lie inside.
ShutterCounts ReadExifIfd(const Tiff& tiff, std::uint32_t exifIfd, const Camera& camera, Block* block) {
    SetFactText(block->camera.serial, tiff::AsciiText(tiff, exifIfd, kTagBodySerialNumber));
    SetTaken(tiff::AsciiText(tiff, exifIfd, kTagDateTimeOriginal), tiff::AsciiText(tiff, exifIfd, kTagOffsetTimeOriginal),
             &block->camera);
    Entry entry;
    // A note of four bytes or less is too short to hold a header, and stored inline.
    if (!tiff::FindBytesEntry(tiff.At(exifIfd), kTagMakerNote, 5, UINT32_MAX, &entry)) return ShutterCounts();
    const Span note = tiff.bytes.Slice(entry.Long(), entry.count);
    if (note.Missing()) return ShutterCounts();
    return ReadMakerNote(MakerNote{note, tiff.little, tiff.Base(), camera.make, camera.model}, true, &block->camera);
}

// IFD0 -> Exif IFD -> maker note (or IFD0 -> DNG private data): a fixed road
// of a few hops, so a directory that points back at itself cannot make the
// walk go round.
Block ReadTiffBlock(Span bytes, bool allowRawMagic) {
    Block block;
    Tiff tiff;
    if (!tiff::ParseTiffHeader(bytes, allowRawMagic, &tiff)) return block;
    const Span make = CameraText(tiff, tiff::kTagMake), model = CameraText(tiff, tiff::kTagModel);
    const Camera camera{Trimmed(make), Trimmed(model)};
    SetFactText(block.camera.make, make);
    SetFactText(block.camera.model, model);
    Entry entry;
    if (tiff::FindEntry(tiff.At(tiff.ifd0), kTagExifIfd, &entry) &&
        (entry.type == tiff::kTypeLong || entry.type == tiff::kTypeIfd) && entry.count == 1) {
        block.counts = ReadExifIfd(tiff, entry.Long(), camera, &block);
        if (block.counts.Any()) return block;
    }
    // The private data's counts, unless it holds none: then the Exif note's
    // word on why it gave none stands.
    const ShutterCounts privateData = ReadDngPrivateData(tiff, camera, &block);
    if (privateData != ShutterCounts()) block.counts = privateData;
    return block;
}

Block ReadExifBlock(Span bytes) {
    if (bytes.Holds(0, "Exif\0\0", 6)) bytes = bytes.From(6);
    return ReadTiffBlock(bytes, false);
}
