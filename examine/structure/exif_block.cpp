#include "examine/structure/exif_block.h"

#include <cstring>

#include "examine/makernote/makernote.h"
#include "examine/tiff/hand.h"

namespace {

using tiff::Entry;
using tiff::Tiff;

constexpr std::uint16_t kTagExifIfd = 0x8769;
constexpr std::uint16_t kTagMakerNote = 0x927C;
constexpr std::uint16_t kTagDngPrivateData = 0xC634;
constexpr std::uint16_t kTagDateTimeOriginal = 0x9003;
constexpr std::uint16_t kTagOffsetTimeOriginal = 0x9011;
constexpr std::uint16_t kTagBodySerialNumber = 0xA431;
constexpr std::uint16_t kTagSoftware = 0x0131;
constexpr std::uint16_t kTagModifyDate = 0x0132;
constexpr std::uint16_t kTagXmp = 0x02BC;
constexpr std::uint16_t kTagOriginalRawFileName = 0xC68B;

// IFD0's entries a block reads, found in one walk of its entries.
struct Ifd0 {
    enum Index { kMake, kModel, kSoftware, kModifyDate, kXmp, kExifIfd, kDngPrivateData, kOriginalRawFileName, kCount };
    static constexpr std::uint16_t kTags[kCount] =
        {tiff::kTagMake, tiff::kTagModel, kTagSoftware,       kTagModifyDate,
         kTagXmp,        kTagExifIfd,     kTagDngPrivateData, kTagOriginalRawFileName};
    Entry entries[kCount];
    bool found[kCount];

    // False when IFD0's entries cannot be read.
    bool Read(const Tiff& tiff) { return tiff::FindEntries(tiff.At(tiff.ifd0), kTags, entries, found); }
    const Entry* Get(Index index) const { return found[index] ? &entries[index] : nullptr; }
    // An ASCII value, as stored.
    Span Text(const Tiff& tiff, Index index) const {
        const Entry* entry = Get(index);
        return entry != nullptr && entry->type == tiff::kTypeAscii ? tiff::EntryData(*entry, tiff.Base()) : Span();
    }
};

// IFD0's Make or Model (`index`); when IFD0 has no such entry, IFD1's: a
// file whose IFD0 lost its Model (edited) may still name the body in IFD1,
// the thumbnail's directory. What the file states there is its camera.
Span CameraText(const Tiff& tiff, const Ifd0& ifd0, Ifd0::Index index) {
    Entry entry;
    if (const Entry* inIfd0 = ifd0.Get(index)) {
        entry = *inIfd0;
    } else {
        const std::optional<std::uint32_t> ifd1 = tiff::NextIfdOffset(tiff.At(tiff.ifd0));
        if (!ifd1 || !tiff::FindEntry(tiff.At(*ifd1), Ifd0::kTags[index], &entry)) return Span();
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

// How much a reason for no count says, for the choice between the Exif
// note's and the DNG private data's: a note that was read and holds a
// field says more than one that holds none, which says more than one that
// cannot be read, which says more than none at all.
int Weight(NoCountReason why) {
    switch (why) {
    case NoCountReason::kCipherKeysDoubtful:
    case NoCountReason::kRecordedZero:
    case NoCountReason::kRecordedUnset: return 3;
    case NoCountReason::kBodyRecordsNone: return 2;
    case NoCountReason::kDamaged: return 1;
    default: return 0;
    }
}

// DNG keeps the maker note of the raw file it was made from in IFD0's
// private data: "Adobe\0", "MakN", a 4-byte big-endian length, then the
// note's byte order ("II"/"MM"), its offset in the original file (to which
// the offsets inside it still count) and the note. Cameras that write DNG
// themselves may put their own note there instead, known by its header
// ("PENTAX \0" ...). A count from the copy says so (kCaveatDngCopy).
ShutterCounts ReadDngPrivateData(const Tiff& tiff, const Ifd0& ifd0, const Camera& camera, Block* block) {
    ShutterCounts none;
    none.why = NoCountReason::kNoMakerNote;
    const Entry* entry = ifd0.Get(Ifd0::kDngPrivateData);
    if (entry == nullptr || (entry->type != tiff::kTypeByte && entry->type != tiff::kTypeUndefined)) return none;
    const Span data = tiff::EntryData(*entry, tiff.Base());
    if (!data.Holds(0, "Adobe\0MakN", 10)) {
        const MakerNote own{data, tiff.little, tiff::OffsetBase{data, 0}, camera.make, camera.model};
        return ReadMakerNote(own, false, &block->camera);
    }
    ShutterCounts damaged;
    damaged.why = NoCountReason::kDamaged;
    const std::optional<std::uint32_t> length = data.U32(10, false);
    if (!length) return damaged;
    const Span original = data.Slice(14, *length);
    const bool little = original.Holds(0, "II", 2);
    if (!little && !original.Holds(0, "MM", 2)) return damaged;
    const std::optional<std::uint32_t> origin = original.U32(2, false);
    if (!origin) return damaged;
    const Span note = original.From(6);
    MakerNote copied{note, little, tiff::OffsetBase{note, *origin}, camera.make, camera.model};
    copied.ofOriginalFile = true;
    copied.at = *origin;
    ShutterCounts counts = ReadMakerNote(copied, true, &block->camera);
    if (counts.Any()) counts.caveats |= kCaveatDngCopy;
    return counts;
}

// IFD0's Software: the body's firmware, or the program that wrote the file.
void ReadSoftware(const Tiff& tiff, const Ifd0& ifd0, const Camera& camera, Block* block) {
    const Span software = ifd0.Text(tiff, Ifd0::kSoftware);
    const std::optional<std::string_view> text = software.Chars();
    if (!text || text->substr(0, text->find('\0')).find_first_not_of(' ') == std::string_view::npos) return;
    if (NamesBodyFirmware(*text, camera.make, camera.model)) {
        SetFactText(block->camera.firmware, software);
    } else {
        block->softwareNamesProgram = true;
        SetFactText(block->program, software);
    }
}

// The DNG's original raw file name, ASCII or BYTE as the DNG specification allows.
void ReadOriginalFileName(const Tiff& tiff, const Ifd0& ifd0, Block* block) {
    const Entry* entry = ifd0.Get(Ifd0::kOriginalRawFileName);
    if (entry != nullptr && (entry->type == tiff::kTypeAscii || entry->type == tiff::kTypeByte))
        SetFactText(block->originalFile, tiff::EntryData(*entry, tiff.Base()));
}

}  // namespace

Camera ReadCamera(const Tiff& tiff) {
    Ifd0 ifd0;
    if (!ifd0.Read(tiff)) return Camera();
    return Camera{Trimmed(CameraText(tiff, ifd0, Ifd0::kMake)), Trimmed(CameraText(tiff, ifd0, Ifd0::kModel))};
}

// The Exif IFD's serial number and date taken first: within a block, the
// first value found for each fact wins. The maker note is bounded by its own
// byte count, which must lie inside. Without a count, why: kNoMakerNote for
// no note (or one of four bytes or less, too short to hold a header: what an
// editor leaves of one it emptied), kDamaged for an Exif IFD or note that
// cannot be read, else the note's word.
ShutterCounts ReadExifIfd(const Tiff& tiff, std::uint32_t exifIfd, const Camera& camera, Block* block) {
    ShutterCounts counts;
    counts.why = NoCountReason::kDamaged;
    enum Index { kSerial, kTaken, kOffset, kNote, kCount };
    static constexpr std::uint16_t kTags[kCount] = {kTagBodySerialNumber, kTagDateTimeOriginal, kTagOffsetTimeOriginal,
                                                    kTagMakerNote};
    Entry entries[kCount];
    bool has[kCount];
    if (!tiff::FindEntries(tiff.At(exifIfd), kTags, entries, has)) return counts;
    const auto ascii = [&](Index index) {
        return has[index] && entries[index].type == tiff::kTypeAscii ? tiff::EntryData(entries[index], tiff.Base())
                                                                     : Span();
    };
    SetFactText(block->camera.serial, ascii(kSerial));
    SetTaken(ascii(kTaken), ascii(kOffset), &block->camera);
    if (!has[kNote]) {
        counts.why = NoCountReason::kNoMakerNote;
        return counts;
    }
    const Entry& entry = entries[kNote];
    if (entry.type != tiff::kTypeUndefined && entry.type != tiff::kTypeByte) return counts;
    if (entry.count < 5) {
        counts.why = NoCountReason::kNoMakerNote;
        return counts;
    }
    const Span note = tiff.bytes.Slice(entry.Long(), entry.count);
    if (note.Missing()) return counts;
    MakerNote found{note, tiff.little, tiff.Base(), camera.make, camera.model};
    found.at = entry.Long();
    return ReadMakerNote(found, true, &block->camera);
}

// IFD0 -> Exif IFD -> maker note (or IFD0 -> DNG private data): a fixed road
// of a few hops, so a directory that points back at itself cannot make the
// walk go round.
Block ReadTiffBlock(Span bytes, bool allowRawMagic) {
    Block block;
    Tiff tiff;
    Ifd0 ifd0;
    if (!tiff::ParseTiffHeader(bytes, allowRawMagic, &tiff) || !ifd0.Read(tiff)) {
        block.counts.why = NoCountReason::kDamaged;
        return block;
    }
    const Span make = CameraText(tiff, ifd0, Ifd0::kMake), model = CameraText(tiff, ifd0, Ifd0::kModel);
    const Camera camera{Trimmed(make), Trimmed(model)};
    SetFactText(block.camera.make, make);
    SetFactText(block.camera.model, model);
    ReadSoftware(tiff, ifd0, camera, &block);
    char modified[sizeof block.modified];
    const std::optional<std::string_view> modifyDate = ifd0.Text(tiff, Ifd0::kModifyDate).Chars();
    if (modifyDate && DateDigits(*modifyDate, modified)) std::memcpy(block.modified, modified, sizeof modified);
    ReadOriginalFileName(tiff, ifd0, &block);
    if (const Entry* xmp = ifd0.Get(Ifd0::kXmp)) {
        if (xmp->type == tiff::kTypeByte || xmp->type == tiff::kTypeUndefined || xmp->type == tiff::kTypeAscii)
            block.xmp = tiff::EntryData(*xmp, tiff.Base());
    }
    const Entry* exif = ifd0.Get(Ifd0::kExifIfd);
    if (exif != nullptr && (exif->type == tiff::kTypeLong || exif->type == tiff::kTypeIfd) && exif->count == 1) {
        block.counts = ReadExifIfd(tiff, exif->Long(), camera, &block);
        if (block.counts.Any()) return block;
    }
    // The private data's counts, unless it holds none: then the Exif note's
    // word on why it gave none stands, unless the private data's says more.
    const ShutterCounts privateData = ReadDngPrivateData(tiff, ifd0, camera, &block);
    if (privateData.Any() || Weight(privateData.why) > Weight(block.counts.why)) block.counts = privateData;
    return block;
}

Block ReadExifBlock(Span bytes) {
    if (bytes.Holds(0, "Exif\0\0", 6)) bytes = bytes.From(6);
    return ReadTiffBlock(bytes, false);
}
