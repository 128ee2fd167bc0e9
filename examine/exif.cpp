#include "examine/exif.h"

#include <cstring>

#include "examine/makernote.h"
#include "examine/tiff.h"

namespace {

using tiff::Entry;
using tiff::Ifd;
using tiff::Span;

// ---- TIFF

constexpr std::uint16_t kTagMake = 0x010F;
constexpr std::uint16_t kTagModel = 0x0110;
constexpr std::uint16_t kTagExifIfd = 0x8769;
constexpr std::uint16_t kTagMakerNote = 0x927C;
constexpr std::uint16_t kTagDngPrivateData = 0xC634;
constexpr std::uint16_t kTagCount = 0x00A7;
constexpr std::uint16_t kTagDateTimeOriginal = 0x9003;
constexpr std::uint16_t kTagOffsetTimeOriginal = 0x9011;
constexpr std::uint16_t kTagBodySerialNumber = 0xA431;
constexpr std::uint16_t kTagNamedNoteSerial = 0x001D;

struct Tiff {
    Span bytes;  // offsets in the IFDs count from the start of bytes
    bool little = false;
    std::uint32_t ifd0 = 0;

    Ifd At(std::uint64_t offset) const { return Ifd{bytes, little, offset}; }
    tiff::OffsetBase Base() const { return tiff::OffsetBase{bytes, 0}; }
};

// Raw formats that are TIFF inside but carry their own magic number instead
// of 42: ORF ("RO", "RS") and RW2 (0x55). Only accepted for a whole file.
bool IsRawMagic(std::uint16_t magic) { return magic == 0x4F52 || magic == 0x5352 || magic == 0x0055; }

bool ParseTiffHeader(Span bytes, bool allowRawMagic, Tiff* tiff) {
    if (!bytes.Has(0, 8)) return false;
    if (bytes.Holds(0, "II", 2)) tiff->little = true;
    else if (bytes.Holds(0, "MM", 2)) tiff->little = false;
    else return false;
    const std::uint16_t magic = *bytes.U16(2, tiff->little);
    if (magic != 42 && !(allowRawMagic && IsRawMagic(magic))) return false;
    tiff->bytes = bytes;
    tiff->ifd0 = *bytes.U32(4, tiff->little);
    return true;
}

// An ASCII value of the IFD at `ifdOffset`, as stored.
Span AsciiText(const Tiff& tiff, std::uint64_t ifdOffset, std::uint16_t tag) {
    Entry entry;
    if (!tiff::FindEntry(tiff.At(ifdOffset), tag, &entry) || entry.type != tiff::kTypeAscii) return Span();
    return tiff::EntryData(entry, tiff.Base());
}

// Make and Model from IFD0, as stored but for trailing NULs and spaces: the
// maker note readers go by them.
struct Camera {
    std::string_view make;
    std::string_view model;
};

std::string_view AsciiValue(const Tiff& tiff, std::uint16_t tag) {
    std::string_view text = AsciiText(tiff, tiff.ifd0, tag).Chars().value_or(std::string_view());
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

Camera ReadCamera(const Tiff& tiff) { return Camera{AsciiValue(tiff, kTagMake), AsciiValue(tiff, kTagModel)}; }

// ---- The camera's facts: within one block, the first value found for each wins.

constexpr bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr int DaysInMonth(int year, int month) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// "YYYY:MM:DD HH:MM:SS", with an optional "+HH:MM" offset, as ISO 8601.
// Blank or zero dates ("0000:00:00 00:00:00", spaces) and dates or times
// that do not exist (31 April, 25:00) are none.
void SetTaken(Span dateText, Span offsetText, CameraFacts* facts) {
    if (facts->taken[0] != 0) return;
    const std::optional<std::string_view> date = dateText.Chars();
    if (!date || date->size() < 19) return;
    const std::string_view d = *date;
    for (std::size_t i = 0; i < 19; ++i) {
        const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (separator ? d[i] != (i == 10 ? ' ' : ':') : (d[i] < '0' || d[i] > '9')) return;
    }
    const auto number = [d](std::size_t at) { return (d[at] - '0') * 10 + (d[at + 1] - '0'); };
    const int year = number(0) * 100 + number(2), month = number(5), day = number(8);
    if (year == 0 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || number(11) > 23 ||
        number(14) > 59 || number(17) > 59)
        return;
    char* out = facts->taken;
    std::memcpy(out, d.data(), 19);
    out[4] = out[7] = '-';
    out[10] = 'T';
    const std::optional<std::string_view> offset = offsetText.Chars();
    if (!offset || offset->size() < 6) return;
    const std::string_view o = *offset;
    if ((o[0] != '+' && o[0] != '-') || o[3] != ':') return;
    for (const std::size_t i : {1, 2, 4, 5})
        if (o[i] < '0' || o[i] > '9') return;
    if ((o[1] - '0') * 10 + (o[2] - '0') <= 14 && (o[4] - '0') * 10 + (o[5] - '0') <= 59) std::memcpy(out + 19, o.data(), 6);
}

// The Exif IFD's body serial number and date taken.
void ReadExifFacts(const Tiff& tiff, std::uint64_t exifIfd, CameraFacts* facts) {
    SetFactText(facts->serial, AsciiText(tiff, exifIfd, kTagBodySerialNumber));
    SetTaken(AsciiText(tiff, exifIfd, kTagDateTimeOriginal), AsciiText(tiff, exifIfd, kTagOffsetTimeOriginal), facts);
}

// A maker note that carries the count under 0x00A7: a five-letter maker
// name, NUL, four version bytes, then a TIFF of its own whose offsets count
// from its header.
std::optional<std::uint32_t> CountFromNamedTiffNote(Span note, CameraFacts* facts) {
    constexpr std::size_t kPrefix = 10;
    if (!note.Has(0, kPrefix)) return std::nullopt;
    for (std::size_t i = 0; i < 5; ++i) {
        const unsigned char c = *note.U8(i);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
    }
    if (note.U8(5) != 0) return std::nullopt;
    Tiff tiff;
    if (!ParseTiffHeader(note.From(kPrefix), false, &tiff)) return std::nullopt;
    SetFactText(facts->serial, AsciiText(tiff, tiff.ifd0, kTagNamedNoteSerial));
    Entry entry;
    if (!tiff::FindEntryOf(tiff.At(tiff.ifd0), kTagCount, tiff::kTypeLong, 1, &entry)) return std::nullopt;
    return entry.Long();
}

// Each reader answers only for notes of its own family.
ShutterCounts CountsFromNote(const MakerNote& note, CameraFacts* facts) {
    if (const auto count = CountFromNamedTiffNote(note.note, facts)) return ShutterCounts{count, std::nullopt};
    ReadCanonSerial(note, facts->serial);
    ReadPentaxSerial(note, facts->serial);
    for (ShutterCounts (*read)(const MakerNote&) : {ReadPentaxNote, ReadSonyNote, ReadCanonNote}) {
        const ShutterCounts counts = read(note);
        if (counts.Any()) return counts;
    }
    return ShutterCounts();
}

// What one Exif block says: the counts and the camera's facts, from the same
// TIFF (its IFD0, Exif IFD, maker note and DNG private data).
struct Block {
    ShutterCounts counts;
    CameraFacts camera;
};

// The maker note is bounded by its own byte count, which must lie inside.
ShutterCounts CountsFromExifIfd(const Tiff& tiff, std::uint32_t exifIfd, const Camera& camera, Block* block) {
    ReadExifFacts(tiff, exifIfd, &block->camera);
    Entry entry;
    if (!tiff::FindEntry(tiff.At(exifIfd), kTagMakerNote, &entry)) return ShutterCounts();
    if (entry.type != tiff::kTypeUndefined && entry.type != tiff::kTypeByte) return ShutterCounts();
    if (entry.count <= 4) return ShutterCounts();  // too short to hold a header, and stored inline
    const Span note = tiff.bytes.Slice(entry.Long(), entry.count);
    if (note.Missing()) return ShutterCounts();
    return CountsFromNote(MakerNote{note, tiff.little, tiff.Base(), camera.make, camera.model}, &block->camera);
}

// DNG keeps the maker note of the raw file it was made from in IFD0's
// private data: "Adobe\0", "MakN", a 4-byte big-endian length, then the
// note's byte order ("II"/"MM"), its offset in the original file (to which
// the offsets inside it still count) and the note. Cameras that write DNG
// themselves may put their own note there instead ("PENTAX \0" ...).
ShutterCounts CountsFromDngPrivateData(const Tiff& tiff, const Camera& camera, Block* block) {
    Entry entry;
    if (!tiff::FindEntry(tiff.At(tiff.ifd0), kTagDngPrivateData, &entry)) return ShutterCounts();
    if (entry.type != tiff::kTypeByte && entry.type != tiff::kTypeUndefined) return ShutterCounts();
    const Span data = tiff::EntryData(entry, tiff.Base());
    if (!data.Holds(0, "Adobe\0MakN", 10)) {
        const MakerNote note{data, tiff.little, tiff::OffsetBase{data, 0}, camera.make, camera.model};
        ReadPentaxSerial(note, block->camera.serial);
        return ReadPentaxNote(note);
    }
    const std::optional<std::uint32_t> length = data.U32(10, false);
    if (!length) return ShutterCounts();
    const Span original = data.Slice(14, *length);
    const bool little = original.Holds(0, "II", 2);
    if (!little && !original.Holds(0, "MM", 2)) return ShutterCounts();
    const std::optional<std::uint32_t> origin = original.U32(2, false);
    if (!origin) return ShutterCounts();
    const Span note = original.From(6);
    return CountsFromNote(MakerNote{note, little, tiff::OffsetBase{note, *origin}, camera.make, camera.model},
                          &block->camera);
}

// IFD0 -> Exif IFD -> maker note (or IFD0 -> DNG private data): a fixed road
// of a few hops, so a directory that points back at itself cannot make the
// walk go round.
Block ReadTiffBlock(Span bytes, bool allowRawMagic) {
    Block block;
    Tiff tiff;
    if (!ParseTiffHeader(bytes, allowRawMagic, &tiff)) return block;
    const Camera camera = ReadCamera(tiff);
    SetFactText(block.camera.make, AsciiText(tiff, tiff.ifd0, kTagMake));
    SetFactText(block.camera.model, AsciiText(tiff, tiff.ifd0, kTagModel));
    Entry entry;
    if (tiff::FindEntry(tiff.At(tiff.ifd0), kTagExifIfd, &entry) &&
        (entry.type == tiff::kTypeLong || entry.type == tiff::kTypeIfd) && entry.count == 1) {
        block.counts = CountsFromExifIfd(tiff, entry.Long(), camera, &block);
        if (block.counts.Any()) return block;
    }
    block.counts = CountsFromDngPrivateData(tiff, camera, &block);
    return block;
}

// Exif blocks in WebP and JPEG 2000 are a TIFF, sometimes behind the JPEG
// segment's "Exif\0\0" identifier.
Block ReadExifBlock(Span bytes) {
    if (bytes.Holds(0, "Exif\0\0", 6)) bytes = bytes.From(6);
    return ReadTiffBlock(bytes, false);
}

// The one block a file's reading comes from (exif.h, ReadStructure).
class BlockChoice {
public:
    // Offers the next block; true when the choice is made and no later
    // block needs to be read.
    bool Offer(const Block& block) {
        if (Made()) return true;
        if (block.counts.Any() || (!chosen_ && SaysAnything(block.camera))) chosen_ = block;
        return Made();
    }
    bool Made() const { return chosen_ && chosen_->counts.Any(); }
    Block Chosen() const { return chosen_ ? *chosen_ : Block(); }

private:
    static bool SaysAnything(const CameraFacts& camera) {
        return camera.make[0] != 0 || camera.model[0] != 0 || camera.serial[0] != 0 || camera.taken[0] != 0;
    }
    std::optional<Block> chosen_;
};

// ---- JPEG and .exv: marker segments up to the start of the image data

void ReadJpegSegments(Span file, std::uint64_t offset, BlockChoice* choice) {
    while (file.Has(offset, 2)) {
        if (file.U8(offset) != 0xFF) return;  // lost the segment chain: damaged
        const std::uint8_t marker = *file.U8(offset + 1);
        if (marker == 0xFF) {  // fill byte
            ++offset;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            offset += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return;  // image data or the end: no Exif after it
        const std::optional<std::uint16_t> segmentLength = file.U16(offset + 2, false);
        if (!segmentLength || *segmentLength < 2) return;
        const Span body = file.Slice(offset + 4, *segmentLength - 2);
        if (body.Missing()) return;
        if (marker == 0xE1 && body.Holds(0, "Exif\0\0", 6) && choice->Offer(ReadTiffBlock(body.From(6), false))) return;
        offset += 2 + std::uint64_t{*segmentLength};
    }
}

// ---- WebP: RIFF chunks

void ReadWebp(Span file, BlockChoice* choice) {
    const std::uint64_t riffEnd = std::uint64_t{file.U32(4, true).value_or(0)} + 8;
    const Span riff = riffEnd < file.size() ? file.Slice(0, riffEnd) : file;
    std::uint64_t offset = 12;
    while (riff.Has(offset, 8)) {
        const std::uint32_t chunkSize = *riff.U32(offset + 4, true);
        if (riff.Holds(offset, "EXIF", 4)) {
            const Span chunk = riff.Slice(offset + 8, chunkSize);
            if (!chunk.Missing()) choice->Offer(ReadExifBlock(chunk));
            return;
        }
        offset += 8 + std::uint64_t{chunkSize} + (chunkSize & 1);
    }
}

// ---- ISOBMFF boxes: HEIF/AVIF, CR3, JPEG 2000

struct Box {
    char type[4];
    Span content;
};

bool IsType(const Box& box, const char* type) { return std::memcmp(box.type, type, 4) == 0; }

// Reads the box at *offset inside `parent` and moves *offset past it. False
// at the end or when the box does not fit: the rest of `parent` is not trusted.
bool NextBox(Span parent, std::uint64_t* offset, Box* box) {
    if (!parent.Has(*offset, 8)) return false;
    std::uint64_t size = *parent.U32(*offset, false);
    std::uint64_t header = 8;
    if (size == 1) {
        const std::optional<std::uint64_t> size64 = parent.U64(*offset + 8);
        if (!size64) return false;
        size = *size64;
        header = 16;
    } else if (size == 0) {
        size = parent.size() - *offset;  // to the end of the enclosing box
    }
    if (size < header || !parent.Within(*offset, size)) return false;
    for (int i = 0; i < 4; ++i) box->type[i] = static_cast<char>(*parent.U8(*offset + 4 + i));
    box->content = parent.Slice(*offset + header, size - header);
    *offset += size;
    return true;
}

bool FindChildBox(Span parent, const char* type, Span* content) {
    std::uint64_t offset = 0;
    Box box;
    while (NextBox(parent, &offset, &box)) {
        if (IsType(box, type)) {
            *content = box.content;
            return true;
        }
    }
    return false;
}

// Reads a big-endian field of 0, 4 or 8 bytes (iloc's sizes) and moves past it.
bool ReadSized(Span bytes, std::uint64_t* offset, unsigned size, std::uint64_t* value) {
    if (size == 0) {
        *value = 0;
        return true;
    }
    std::optional<std::uint64_t> field;
    if (size == 4) field = bytes.U32(*offset, false);
    else if (size == 8) field = bytes.U64(*offset);
    if (!field) return false;
    *value = *field;
    *offset += size;
    return true;
}

// Reads a big-endian field of 2 or 4 bytes and moves past it.
bool ReadField(Span bytes, std::uint64_t* offset, unsigned size, std::uint32_t* value) {
    std::optional<std::uint32_t> field;
    if (size == 2) field = bytes.U16(*offset, false);
    else field = bytes.U32(*offset, false);
    if (!field) return false;
    *value = *field;
    *offset += size;
    return true;
}

// The item ID of the first item of type 'Exif' listed in an iinf box.
bool FindExifItem(Span iinf, std::uint32_t* itemId) {
    if (!iinf.Has(0, 4)) return false;
    const std::uint64_t entriesStart = iinf.U8(0) == 0 ? 6 : 8;  // full box header, then the entry count
    std::uint64_t offset = entriesStart;
    Box box;
    while (NextBox(iinf, &offset, &box)) {
        if (!IsType(box, "infe") || !box.content.Has(0, 4)) continue;
        const unsigned version = *box.content.U8(0);
        if (version < 2) continue;  // no item type before version 2
        const unsigned idSize = version == 2 ? 2 : 4;
        std::uint64_t field = 4;
        std::uint32_t id = 0, protection = 0;
        if (!ReadField(box.content, &field, idSize, &id) || !ReadField(box.content, &field, 2, &protection)) continue;
        if (box.content.Holds(field, "Exif", 4)) {
            *itemId = id;
            return true;
        }
    }
    return false;
}

// The bytes of item `itemId` as its iloc entry places them: in the file or in
// the meta box's idat. Only items of a single extent are read.
Span LocateItem(Span file, Span iloc, Span idat, std::uint32_t itemId) {
    if (!iloc.Has(0, 6)) return Span();
    const unsigned version = *iloc.U8(0);
    if (version > 2) return Span();
    const unsigned sizes = *iloc.U8(4), moreSizes = *iloc.U8(5);
    const unsigned offsetSize = sizes >> 4, lengthSize = sizes & 15;
    const unsigned baseOffsetSize = moreSizes >> 4;
    const unsigned indexSize = version == 0 ? 0 : moreSizes & 15;
    std::uint64_t offset = 6;
    std::uint32_t itemCount = 0;
    if (!ReadField(iloc, &offset, version < 2 ? 2 : 4, &itemCount)) return Span();
    // Every item takes bytes, so a made-up item count ends at the box's end.
    for (std::uint32_t item = 0; item < itemCount; ++item) {
        std::uint32_t id = 0, method = 0, dataReference = 0, extentCount = 0;
        std::uint64_t baseOffset = 0;
        if (!ReadField(iloc, &offset, version < 2 ? 2 : 4, &id)) return Span();
        if (version != 0 && !ReadField(iloc, &offset, 2, &method)) return Span();
        method &= 15;
        if (!ReadField(iloc, &offset, 2, &dataReference) || !ReadSized(iloc, &offset, baseOffsetSize, &baseOffset) ||
            !ReadField(iloc, &offset, 2, &extentCount))
            return Span();
        std::uint64_t extentOffset = 0, extentLength = 0;
        // Extents whose fields are all 0 bytes wide take no bytes: walking a
        // made-up count of them would cost time and read nothing.
        const bool extentsTakeBytes = indexSize + offsetSize + lengthSize != 0;
        for (std::uint32_t extent = 0; extentsTakeBytes && extent < extentCount; ++extent) {
            std::uint64_t index = 0;
            if (!ReadSized(iloc, &offset, indexSize, &index) || !ReadSized(iloc, &offset, offsetSize, &extentOffset) ||
                !ReadSized(iloc, &offset, lengthSize, &extentLength))
                return Span();
        }
        if (id != itemId) continue;
        if (extentCount != 1 || dataReference != 0 || baseOffset > UINT64_MAX - extentOffset) return Span();
        Span source;
        if (method == 0) source = file;
        else if (method == 1) source = idat;
        else return Span();
        const std::uint64_t start = baseOffset + extentOffset;
        if (extentLength == 0) return source.From(start);  // to the end
        return source.Slice(start, extentLength);
    }
    return Span();
}

// HEIF's Exif item: a 4-byte offset to the TIFF header, counted from the end
// of those 4 bytes, then the Exif block.
Block ReadHeifMeta(Span file, Span meta) {
    const Span children = meta.From(4);  // full box: version and flags
    Span iinf, iloc, idat;
    if (!FindChildBox(children, "iinf", &iinf) || !FindChildBox(children, "iloc", &iloc)) return Block();
    FindChildBox(children, "idat", &idat);
    std::uint32_t itemId = 0;
    if (!FindExifItem(iinf, &itemId)) return Block();
    const Span item = LocateItem(file, iloc, idat, itemId);
    const std::optional<std::uint32_t> headerAt = item.U32(0, false);
    if (!headerAt) return Block();
    return ReadTiffBlock(item.From(std::uint64_t{4} + *headerAt), false);
}

// CR3 keeps its TIFF blocks in a uuid box inside moov: CMT1 holds IFD0, CMT2
// holds the Exif IFD as its first directory. Together they are one block.
const char kCr3MetadataUuid[] = "\x85\xC0\xB6\x87\x82\x0F\x11\xE0\x81\x11\xF4\xCE\x46\x2B\x6A\x48";

Block ReadCr3Moov(Span moov) {
    std::uint64_t offset = 0;
    Box box;
    while (NextBox(moov, &offset, &box)) {
        if (!IsType(box, "uuid") || !box.content.Holds(0, kCr3MetadataUuid, 16)) continue;
        const Span children = box.content.From(16);
        Span cmt;
        Block block;
        Camera camera;
        if (FindChildBox(children, "CMT1", &cmt)) {
            Tiff ifd0;
            block = ReadTiffBlock(cmt, false);
            if (block.counts.Any()) return block;
            if (ParseTiffHeader(cmt, false, &ifd0)) camera = ReadCamera(ifd0);
        }
        Tiff tiff;
        if (FindChildBox(children, "CMT2", &cmt) && ParseTiffHeader(cmt, false, &tiff))
            block.counts = CountsFromExifIfd(tiff, tiff.ifd0, camera, &block);
        return block;
    }
    return Block();
}

// JPEG 2000 carries Exif in a uuid box with this ID, or in an 'Exif' box.
const char kJp2ExifUuid[] = "JpgTiffExif->JP2";

// A file holds one meta box and one moov box: only the first of each is
// read, since the items of every further meta box could all point at the
// same large directories and have them read once per box.
void ReadBoxes(Span file, BlockChoice* choice) {
    std::uint64_t offset = 0;
    Box box;
    bool metaRead = false, moovRead = false;
    while (NextBox(file, &offset, &box)) {
        if (IsType(box, "meta") && !metaRead) {
            metaRead = true;
            if (choice->Offer(ReadHeifMeta(file, box.content))) return;
        } else if (IsType(box, "moov") && !moovRead) {
            moovRead = true;
            if (choice->Offer(ReadCr3Moov(box.content))) return;
        } else if (IsType(box, "uuid") && box.content.Holds(0, kJp2ExifUuid, 16)) {
            if (choice->Offer(ReadExifBlock(box.content.From(16)))) return;
        } else if (IsType(box, "Exif")) {
            // A bare TIFF, or (as in JPEG XL) a 4-byte offset to its header first.
            if (choice->Offer(ReadExifBlock(box.content))) return;
            const std::optional<std::uint32_t> headerAt = box.content.U32(0, false);
            if (headerAt && choice->Offer(ReadTiffBlock(box.content.From(std::uint64_t{4} + *headerAt), false))) return;
        }
    }
}

StructuredReading ReadFile(Span file) {
    StructuredReading reading;
    reading.knownContainer = true;
    BlockChoice choice;
    if (file.Holds(0, "\xFF\xD8", 2)) ReadJpegSegments(file, 2, &choice);
    else if (file.Holds(0, "\xFF\x01" "Exiv2", 7)) ReadJpegSegments(file, 7, &choice);  // .exv
    else if (Tiff tiff; ParseTiffHeader(file, true, &tiff)) choice.Offer(ReadTiffBlock(file, true));
    else if (file.Holds(0, "RIFF", 4) && file.Holds(8, "WEBP", 4)) ReadWebp(file, &choice);
    else if (file.Holds(4, "ftyp", 4) || file.Holds(4, "jP  ", 4)) ReadBoxes(file, &choice);
    else reading.knownContainer = false;
    const Block chosen = choice.Chosen();
    reading.counts = chosen.counts;
    reading.camera = chosen.camera;
    return reading;
}

}  // namespace

bool CameraFacts::operator==(const CameraFacts& other) const {
    return std::strcmp(make, other.make) == 0 && std::strcmp(model, other.model) == 0 &&
           std::strcmp(serial, other.serial) == 0 && std::strcmp(taken, other.taken) == 0;
}

std::optional<std::uint32_t> ReadCountFromTiff(const unsigned char* data, std::size_t length) {
    tiff::Reading reading{data, length};
    return ReadTiffBlock(Span{data, length, &reading}, false).counts.count;
}

StructurePass ReadStructurePass(const unsigned char* data, std::size_t loaded, std::uint64_t fileSize) {
    // Past SIZE_MAX (in a 32-bit process) nothing can be addressed: the
    // structure is read as if the file ended there.
    const std::size_t size = fileSize < SIZE_MAX ? static_cast<std::size_t>(fileSize) : SIZE_MAX;
    tiff::Reading reading{data, loaded < size ? loaded : size};
    StructurePass pass;
    pass.reading = ReadFile(Span{data, size, &reading});
    pass.needEnd = reading.needEnd;
    pass.entriesVisited = reading.entriesVisited;
    if (pass.needEnd != 0) {  // a guess from part of the bytes
        const bool known = pass.reading.knownContainer;
        pass.reading = StructuredReading();
        pass.reading.knownContainer = known;
    }
    return pass;
}

StructuredReading ReadStructure(const unsigned char* data, std::size_t length) {
    return ReadStructurePass(data, length, length).reading;
}

ShutterCounts ReadStructuredCounts(const unsigned char* data, std::size_t length) {
    return ReadStructure(data, length).counts;
}

std::uint64_t NextStructurePrefix(std::uint64_t needEnd, std::uint64_t fileSize) {
    const std::uint64_t wanted = needEnd < kStructureBlock ? kStructureBlock : needEnd;
    const std::uint64_t rounded = wanted + (kStructureBlock - 1 - (wanted - 1) % kStructureBlock);
    return rounded < fileSize ? rounded : fileSize;
}

std::optional<std::uint32_t> ReadStructuredCount(const unsigned char* data, std::size_t length) {
    return ReadStructuredCounts(data, length).count;
}
