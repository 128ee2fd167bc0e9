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
//
// Counts of the camera information, which count electronic releases too,
// carry kCaveatIncludesElectronic. A listed body's note without its block,
// or too short for the field, is damaged (so is a DNG's copy of a G5 X Mark
// II's note, whose field's place cannot be told); a field of 0 or all ones
// is no count (RecordedCount; the 1Ds Mark III's field, one less than the
// count, is unset at all ones).
//
// Where the note was moved: many Canon notes end in a footer of their own,
// "II*\0" (or "MM\0*") and the 32-bit offset, in the note's byte order, at
// which the note lay when its offsets were written (the bytes of the
// samples' EOS-1D Mark III, PowerShot S70 and G1 X Mark II JPEGs and of a
// 350D's CR2 show it, each naming the offset the note lies at). A footer
// that names another offset says the note was moved: its offsets are read
// as counting from there (kCaveatNoteMoved), the note's own record of where
// they point. A note without a footer whose offsets point before its own
// directory (OffsetsPointBeforeTheirIfd) was moved too, by how much it does
// not say: it cannot be read. The firmware is entry 0x0007 (ASCII,
// "Firmware Version 1.1.1": the Canon tag tables of general metadata
// libraries).
#include "examine/makernote/canon.h"

namespace {

using tiff::Entry;

constexpr std::uint16_t kTagFirmware = 0x0007;
constexpr std::uint16_t kTagSerialNumber = 0x000C;
constexpr std::uint16_t kTagCameraInfo = 0x000D;
constexpr std::uint16_t kTagFileInfo = 0x0093;
constexpr std::uint64_t kCameraInfoCountAt = 0x176;
constexpr std::size_t kFooterLength = 8;

tiff::Ifd NoteIfd(const MakerNote& note) { return tiff::Ifd{note.note, note.little, 0}; }

// Where the note's value offsets point: `note.base` as written, or as the
// footer names the note's place when it was moved; false when the offsets
// cannot be trusted to point anywhere.
bool ValueBase(const MakerNote& note, tiff::OffsetBase* base, bool* moved) {
    *moved = false;
    *base = note.base;
    const std::uint64_t footerAt = note.note.size() >= kFooterLength ? note.note.size() - kFooterLength : 0;
    if (note.note.size() >= kFooterLength && note.note.Holds(footerAt, note.little ? "II*\0" : "MM\0*", 4)) {
        const std::uint32_t lay = *note.note.U32(footerAt + 4, note.little);
        if (lay == note.at) return true;
        *moved = true;
        *base = tiff::OffsetBase{note.note, lay};
        return true;
    }
    return !OffsetsPointBeforeTheirIfd(note, NoteIfd(note));
}

// The bytes of entry `tag`, whose values are `valueSize` bytes wide.
Span EntryBytes(const MakerNote& note, const tiff::OffsetBase& base, std::uint16_t tag, unsigned valueSize) {
    Entry entry;
    if (!tiff::FindEntry(NoteIfd(note), tag, &entry)) return Span();
    if (tiff::TypeSize(entry.type) != valueSize) return Span();
    return tiff::EntryData(entry, base);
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
Span CameraInfoBlock(const MakerNote& note, const tiff::OffsetBase& base) {
    Entry entry;
    if (!tiff::FindEntry(NoteIfd(note), kTagCameraInfo, &entry)) return Span();
    if (entry.type != tiff::kTypeUndefined && entry.type != tiff::kTypeByte && entry.type != tiff::kTypeLong)
        return Span();
    return tiff::EntryData(entry, base);
}

const CameraInfoCount* CameraInfoLayoutOf(std::string_view model) {
    for (const CameraInfoCount& layout : kCameraInfoCounts)
        if (model == layout.model) return &layout;
    return nullptr;
}

// The file information's 16-bit values at bytes 2 and 4, the first the high
// half: the block is an array of 16-bit values, so which half comes first
// does not depend on the byte order each value is written in (in a
// big-endian note this is bytes 2-5 as one 32-bit number).
std::optional<std::uint32_t> FileInfoHalves(const MakerNote& note, const tiff::OffsetBase& base) {
    const Span info = EntryBytes(note, base, kTagFileInfo, 2);
    const std::optional<std::uint16_t> high = info.U16(2, note.little), low = info.U16(4, note.little);
    if (!high || !low) return std::nullopt;
    return std::uint32_t{*high} << 16 | *low;
}

bool IsFileInfoBody(std::string_view model) {
    return model == "Canon EOS-1D Mark II" || model == "Canon EOS-1Ds Mark II" || model == "Canon EOS-1D Mark II N";
}

// The field of a listed body, as recorded: the count, or why there is none.
void TakeField(std::optional<std::uint32_t> field, ShutterCounts* counts) {
    if (!field) counts->why = NoCountReason::kDamaged;
    else counts->count = RecordedCount(*field, 0xFFFFFFFF, counts);
}

}  // namespace

ShutterCounts ReadCanonNote(const MakerNote& note) {
    ShutterCounts counts;
    if (note.make.substr(0, 5) != "Canon") return counts;
    if (tiff::Entries(NoteIfd(note)).Missing()) {
        counts.why = NoCountReason::kDamaged;
        return counts;
    }
    const std::string_view model = note.model;
    const CameraInfoCount* layout = CameraInfoLayoutOf(model);
    const bool bigEndianFileInfo = (model == "Canon EOS-1D" || model == "Canon EOS-1DS") && !note.little;
    if (!bigEndianFileInfo && !IsFileInfoBody(model) && model != "Canon EOS-1Ds Mark III" && layout == nullptr)
        return counts;
    tiff::OffsetBase base;
    bool moved = false;
    if (!ValueBase(note, &base, &moved)) {
        counts.why = NoCountReason::kDamaged;
        return counts;
    }
    if (bigEndianFileInfo || IsFileInfoBody(model)) {
        TakeField(FileInfoHalves(note, base), &counts);
    } else if (model == "Canon EOS-1Ds Mark III") {
        const std::optional<std::uint32_t> before =
            EntryBytes(note, base, kTagCameraInfo, 1).U32(kCameraInfoCountAt, note.little);
        if (!before) counts.why = NoCountReason::kDamaged;
        else if (*before == UINT32_MAX) counts.why = NoCountReason::kRecordedUnset;
        else counts.count = *before + 1;
    } else if (note.ofOriginalFile && layout->offset != layout->offsetInCr3) {
        counts.why = NoCountReason::kDamaged;
    } else {
        TakeField(CameraInfoBlock(note, base).U32(note.inCr3 ? layout->offsetInCr3 : layout->offset, note.little),
                  &counts);
        if (counts.count) counts.caveats |= kCaveatIncludesElectronic;
    }
    if (counts.count && moved) counts.caveats |= kCaveatNoteMoved;
    return counts;
}

void ReadCanonFacts(const MakerNote& note, CameraFacts* facts) {
    if (note.make.substr(0, 5) != "Canon") return;
    Entry entry;
    if (tiff::FindEntryOf(NoteIfd(note), kTagSerialNumber, tiff::kTypeLong, 1, &entry)) {
        unsigned char digits[11];
        std::uint32_t value = entry.Long();
        std::size_t at = sizeof digits - 1;
        digits[at] = 0;
        do {
            digits[--at] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        SetFactText(facts->serial, Span{reinterpret_cast<const unsigned char*>(digits + at), sizeof digits - 1 - at});
    }
    tiff::OffsetBase base;
    bool moved = false;
    if (tiff::FindEntry(NoteIfd(note), kTagFirmware, &entry) && entry.type == tiff::kTypeAscii &&
        ValueBase(note, &base, &moved))
        SetFactText(facts->firmware, tiff::EntryData(entry, base));
}
