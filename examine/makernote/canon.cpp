// Canon maker notes: no header, the IFD at once, in the byte order of the
// TIFF that holds it, value offsets counting from that TIFF. Which bodies
// record a count, and where, goes by the Model (IFD0 0x0110):
//   Canon EOS-1D, Canon EOS-1DS: file information (0x0093, 16-bit values),
//     bytes 2-5 as a 32-bit number; documented for big-endian notes only,
//     which is how these bodies write them.
//   Canon EOS-1D Mark II, EOS-1Ds Mark II, EOS-1D Mark II N: the same bytes
//     read in the note's byte order as two 16-bit halves, the first of them
//     the high half.
//   Canon EOS-1Ds Mark III: camera information (0x000D, bytes), a 32-bit
//     number at 0x176 in the note's byte order, one less than the count.
//   Mirrorless bodies and a compact: camera information (0x000D), a 32-bit
//     number in the note's byte order at a place that depends on the body,
//     counting electronic and mechanical releases alike:
//       0x0AF1  Canon EOS R5, Canon EOS R6 (documented)
//       0x0D29  Canon EOS R6m2 (documented), Canon EOS R8, Canon EOS R50
//               (the same layout by this program's decision, after a
//               user's report of R8 files)
//       Canon PowerShot G5 X Mark II: two places are documented, 0x0293
//               and 0x0A95; which holds in which file is not, and is taken
//               to be 0x0293 in JPEG (and any Exif note), 0x0A95 in CR3. A
//               DNG's copy of the note of the file it was made from does not
//               say which that file was: no count.
//     The block's offsets are bytes from its start whatever type it is
//     written as: UNDEFINED in these bodies' files, LONG in compacts'.
// The 1D Mark III uses the 1Ds Mark III layout, but its field is documented
// as valid only for some copies of the body, so it gives no count. The R6
// Mark III's block is documented to hold a 16-bit image count (0x086D), not
// a shutter count, and it is reported to be set back when a card is
// formatted: no count. Other bodies record none that is documented, and a
// file number is never taken for a count.
#include "examine/makernote/makernote.h"

namespace {

using tiff::Entry;

constexpr std::uint16_t kTagSerialNumber = 0x000C;
constexpr std::uint16_t kTagCameraInfo = 0x000D;
constexpr std::uint16_t kTagFileInfo = 0x0093;
constexpr std::uint64_t kCameraInfoCountAt = 0x176;

// The bytes of entry `tag`, whose values are `valueSize` bytes wide.
Span EntryBytes(const MakerNote& note, std::uint16_t tag, unsigned valueSize) {
    Entry entry;
    if (!tiff::FindEntry(tiff::Ifd{note.note, note.little, 0}, tag, &entry)) return Span();
    if (tiff::TypeSize(entry.type) != valueSize) return Span();
    return tiff::EntryData(entry, note.base);
}

struct CameraInfoCount {
    const char* model;
    std::uint64_t offset;        // in a note of an Exif IFD
    std::uint64_t offsetInCr3;   // in a CR3 file's CMT3 box
};

constexpr CameraInfoCount kCameraInfoCounts[] = {
    {"Canon EOS R5", 0x0AF1, 0x0AF1},
    {"Canon EOS R6", 0x0AF1, 0x0AF1},
    {"Canon EOS R6m2", 0x0D29, 0x0D29},
    {"Canon EOS R8", 0x0D29, 0x0D29},
    {"Canon EOS R50", 0x0D29, 0x0D29},
    {"Canon PowerShot G5 X Mark II", 0x0293, 0x0A95},
};

// The camera information's bytes, typed as bytes or as 32-bit values.
Span CameraInfoBlock(const MakerNote& note) {
    Entry entry;
    if (!tiff::FindEntry(tiff::Ifd{note.note, note.little, 0}, kTagCameraInfo, &entry)) return Span();
    if (entry.type != tiff::kTypeUndefined && entry.type != tiff::kTypeByte && entry.type != tiff::kTypeLong)
        return Span();
    return tiff::EntryData(entry, note.base);
}

std::optional<std::uint32_t> CameraInfoCountOf(const MakerNote& note) {
    for (const CameraInfoCount& layout : kCameraInfoCounts) {
        if (note.model != layout.model) continue;
        if (note.ofOriginalFile && layout.offset != layout.offsetInCr3) return std::nullopt;
        return CameraInfoBlock(note).U32(note.inCr3 ? layout.offsetInCr3 : layout.offset, note.little);
    }
    return std::nullopt;
}

// The file information's 16-bit values at bytes 2 and 4, the first the high
// half: the block is an array of 16-bit values, so which half comes first
// does not depend on the byte order each value is written in (in a
// big-endian note this is bytes 2-5 as one 32-bit number).
std::optional<std::uint32_t> FileInfoHalves(const MakerNote& note) {
    const Span info = EntryBytes(note, kTagFileInfo, 2);
    const std::optional<std::uint16_t> high = info.U16(2, note.little), low = info.U16(4, note.little);
    if (!high || !low) return std::nullopt;
    return std::uint32_t{*high} << 16 | *low;
}

}  // namespace

ShutterCounts ReadCanonNote(const MakerNote& note) {
    if (note.make.substr(0, 5) != "Canon") return ShutterCounts();
    ShutterCounts counts;
    const std::string_view model = note.model;
    if (model == "Canon EOS-1D" || model == "Canon EOS-1DS") {
        if (!note.little) counts.count = FileInfoHalves(note);
    } else if (model == "Canon EOS-1D Mark II" || model == "Canon EOS-1Ds Mark II" || model == "Canon EOS-1D Mark II N") {
        counts.count = FileInfoHalves(note);
    } else if (model == "Canon EOS-1Ds Mark III") {
        const std::optional<std::uint32_t> before = EntryBytes(note, kTagCameraInfo, 1).U32(kCameraInfoCountAt, note.little);
        if (before && *before != UINT32_MAX) counts.count = *before + 1;
    } else {
        counts.count = CameraInfoCountOf(note);
    }
    return counts;
}

void ReadCanonSerial(const MakerNote& note, SerialText& serial) {
    if (note.make.substr(0, 5) != "Canon") return;
    Entry entry;
    if (!tiff::FindEntryOf(tiff::Ifd{note.note, note.little, 0}, kTagSerialNumber, tiff::kTypeLong, 1, &entry)) return;
    unsigned char digits[11];
    std::uint32_t value = entry.Long();
    std::size_t at = sizeof digits - 1;
    digits[at] = 0;
    do {
        digits[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    SetFactText(serial, Span{reinterpret_cast<const unsigned char*>(digits + at), sizeof digits - 1 - at});
}
