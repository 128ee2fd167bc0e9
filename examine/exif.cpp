#include "examine/exif.h"

#include <cstring>

#include "examine/makernote.h"
#include "examine/tiff.h"

namespace {

using tiff::Entry;
using tiff::Get16;
using tiff::Get32;
using tiff::Get64;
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
    Span bytes;  // offsets in the IFDs count from bytes.data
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
    const std::uint16_t magic = Get16(bytes.data + 2, tiff->little);
    if (magic != 42 && !(allowRawMagic && IsRawMagic(magic))) return false;
    tiff->bytes = bytes;
    tiff->ifd0 = Get32(bytes.data + 4, tiff->little);
    return true;
}

// Make and Model from IFD0, which the maker note readers go by.
struct Camera {
    std::string_view make;
    std::string_view model;
};

// An ASCII value of the IFD at `ifdOffset`, as stored.
Span AsciiText(const Tiff& tiff, std::uint64_t ifdOffset, std::uint16_t tag) {
    Entry entry;
    if (!tiff::FindEntry(tiff.At(ifdOffset), tag, &entry) || entry.type != tiff::kTypeAscii) return Span();
    const Span text = tiff::EntryData(entry, tiff.little, tiff.Base());
    return text.Has(0, text.size) ? text : Span();
}

std::string_view AsciiValue(const Tiff& tiff, std::uint16_t tag) {
    const Span text = AsciiText(tiff, tiff.ifd0, tag);
    std::size_t length = 0;
    while (length < text.size && text.data[length] != 0) ++length;
    while (length > 0 && text.data[length - 1] == ' ') --length;
    return std::string_view(reinterpret_cast<const char*>(text.data), length);
}

Camera ReadCamera(const Tiff& tiff) { return Camera{AsciiValue(tiff, kTagMake), AsciiValue(tiff, kTagModel)}; }

// ---- The camera's facts: the first value found for each wins.

// "YYYY:MM:DD HH:MM:SS", with an optional "+HH:MM" offset, as ISO 8601.
// Blank or zero dates ("0000:00:00 00:00:00", spaces) are none.
void SetTaken(Span date, Span offset, CameraFacts* facts) {
    if (facts->taken[0] != 0 || !date.Has(0, 19)) return;
    const unsigned char* d = date.data;
    for (std::size_t i = 0; i < 19; ++i) {
        const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (separator ? d[i] != (i == 10 ? ' ' : ':') : (d[i] < '0' || d[i] > '9')) return;
    }
    const auto number = [d](std::size_t at) { return (d[at] - '0') * 10 + (d[at + 1] - '0'); };
    const int month = number(5), day = number(8);
    if (number(0) == 0 && number(2) == 0) return;
    if (month < 1 || month > 12 || day < 1 || day > 31 || number(11) > 23 || number(14) > 59 || number(17) > 60)
        return;
    char* out = facts->taken;
    std::memcpy(out, d, 19);
    out[4] = out[7] = '-';
    out[10] = 'T';
    const unsigned char* o = offset.data;
    if (offset.Has(0, 6) && (o[0] == '+' || o[0] == '-') && o[3] == ':') {
        bool digits = true;
        for (const std::size_t i : {1, 2, 4, 5}) digits = digits && o[i] >= '0' && o[i] <= '9';
        if (digits && (o[1] - '0') * 10 + (o[2] - '0') <= 14 && (o[4] - '0') * 10 + (o[5] - '0') <= 59)
            std::memcpy(out + 19, o, 6);
    }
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
        const unsigned char c = note.data[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
    }
    if (note.data[5] != 0) return std::nullopt;
    Tiff tiff;
    if (!ParseTiffHeader(note.From(kPrefix), false, &tiff)) return std::nullopt;
    SetFactText(facts->serial, AsciiText(tiff, tiff.ifd0, kTagNamedNoteSerial));
    Entry entry;
    if (!tiff::FindEntry(tiff.At(tiff.ifd0), kTagCount, &entry)) return std::nullopt;
    if (entry.type != tiff::kTypeLong || entry.count != 1) return std::nullopt;
    return Get32(entry.value, tiff.little);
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

// The maker note is bounded by its own byte count, which must lie inside.
ShutterCounts CountsFromExifIfd(const Tiff& tiff, std::uint32_t exifIfd, const Camera& camera, CameraFacts* facts) {
    ReadExifFacts(tiff, exifIfd, facts);
    Entry entry;
    if (!tiff::FindEntry(tiff.At(exifIfd), kTagMakerNote, &entry)) return ShutterCounts();
    if (entry.type != tiff::kTypeUndefined && entry.type != tiff::kTypeByte) return ShutterCounts();
    if (entry.count <= 4) return ShutterCounts();  // too short to hold a header, and stored inline
    const Span note = tiff.bytes.Slice(Get32(entry.value, tiff.little), entry.count);
    if (note.data == nullptr) return ShutterCounts();
    return CountsFromNote(MakerNote{note, tiff.little, tiff.Base(), camera.make, camera.model}, facts);
}

// DNG keeps the maker note of the raw file it was made from in IFD0's
// private data: "Adobe\0", "MakN", a 4-byte big-endian length, then the
// note's byte order ("II"/"MM"), its offset in the original file (to which
// the offsets inside it still count) and the note. Cameras that write DNG
// themselves may put their own note there instead ("PENTAX \0" ...).
ShutterCounts CountsFromDngPrivateData(const Tiff& tiff, const Camera& camera, CameraFacts* facts) {
    Entry entry;
    if (!tiff::FindEntry(tiff.At(tiff.ifd0), kTagDngPrivateData, &entry)) return ShutterCounts();
    if (entry.type != tiff::kTypeByte && entry.type != tiff::kTypeUndefined) return ShutterCounts();
    const Span data = tiff::EntryData(entry, tiff.little, tiff.Base());
    if (!data.Holds(0, "Adobe\0MakN", 10)) {
        const MakerNote note{data, tiff.little, tiff::OffsetBase{data, 0}, camera.make, camera.model};
        ReadPentaxSerial(note, facts->serial);
        return ReadPentaxNote(note);
    }
    if (!data.Has(10, 4)) return ShutterCounts();
    const Span block = data.Slice(14, Get32(data.data + 10, false));
    if (!block.Has(0, 6) || !(block.Holds(0, "II", 2) || block.Holds(0, "MM", 2))) return ShutterCounts();
    const Span note = block.From(6);
    const tiff::OffsetBase base{note, Get32(block.data + 2, false)};
    return CountsFromNote(MakerNote{note, block.Holds(0, "II", 2), base, camera.make, camera.model}, facts);
}

// IFD0 -> Exif IFD -> maker note (or IFD0 -> DNG private data): a fixed road
// of a few hops, so a directory that points back at itself cannot make the
// walk go round.
ShutterCounts CountsFromTiff(Span bytes, bool allowRawMagic, CameraFacts* facts) {
    Tiff tiff;
    if (!ParseTiffHeader(bytes, allowRawMagic, &tiff)) return ShutterCounts();
    const Camera camera = ReadCamera(tiff);
    SetFactText(facts->make, AsciiText(tiff, tiff.ifd0, kTagMake));
    SetFactText(facts->model, AsciiText(tiff, tiff.ifd0, kTagModel));
    Entry entry;
    if (tiff::FindEntry(tiff.At(tiff.ifd0), kTagExifIfd, &entry) &&
        (entry.type == tiff::kTypeLong || entry.type == tiff::kTypeIfd) && entry.count == 1) {
        const ShutterCounts counts = CountsFromExifIfd(tiff, Get32(entry.value, tiff.little), camera, facts);
        if (counts.Any()) return counts;
    }
    return CountsFromDngPrivateData(tiff, camera, facts);
}

// Exif blocks in WebP and JPEG 2000 are a TIFF, sometimes behind the JPEG
// segment's "Exif\0\0" identifier.
ShutterCounts CountsFromExifBlock(Span block, CameraFacts* facts) {
    if (block.Holds(0, "Exif\0\0", 6)) block = block.From(6);
    return CountsFromTiff(block, false, facts);
}

// ---- JPEG and .exv: marker segments up to the start of the image data

ShutterCounts CountsFromJpegSegments(Span file, std::size_t offset, CameraFacts* facts) {
    while (file.Has(offset, 2)) {
        if (file.data[offset] != 0xFF) return ShutterCounts();  // lost the segment chain: damaged
        const unsigned char marker = file.data[offset + 1];
        if (marker == 0xFF) {  // fill byte
            ++offset;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            offset += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return ShutterCounts();  // image data or the end: no Exif after it
        if (!file.Has(offset + 2, 2)) return ShutterCounts();
        const std::size_t segmentLength = Get16(file.data + offset + 2, false);
        if (segmentLength < 2) return ShutterCounts();
        const Span body = file.Slice(offset + 4, segmentLength - 2);
        if (body.data == nullptr) return ShutterCounts();
        if (marker == 0xE1 && body.Holds(0, "Exif\0\0", 6)) {
            const ShutterCounts counts = CountsFromTiff(body.From(6), false, facts);
            if (counts.Any()) return counts;
        }
        offset += 2 + segmentLength;
    }
    return ShutterCounts();
}

// ---- WebP: RIFF chunks

ShutterCounts CountsFromWebp(Span file, CameraFacts* facts) {
    const std::uint64_t riffEnd = std::uint64_t{Get32(file.data + 4, true)} + 8;
    const Span riff = riffEnd < file.size ? file.Slice(0, riffEnd) : file;
    std::uint64_t offset = 12;
    while (riff.Has(offset, 8)) {
        const std::uint32_t chunkSize = Get32(riff.data + offset + 4, true);
        if (riff.Holds(offset, "EXIF", 4)) {
            const Span chunk = riff.Slice(offset + 8, chunkSize);
            return chunk.data == nullptr ? ShutterCounts() : CountsFromExifBlock(chunk, facts);
        }
        offset += 8 + std::uint64_t{chunkSize} + (chunkSize & 1);
    }
    return ShutterCounts();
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
    const unsigned char* p = parent.data + *offset;
    std::uint64_t size = Get32(p, false);
    std::uint64_t header = 8;
    if (size == 1) {
        if (!parent.Has(*offset, 16)) return false;
        size = Get64(p + 8);
        header = 16;
    } else if (size == 0) {
        size = parent.size - *offset;  // to the end of the enclosing box
    }
    if (size < header || !parent.Within(*offset, size)) return false;
    std::memcpy(box->type, p + 4, 4);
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
    if (size != 0 && size != 4 && size != 8) return false;
    if (!bytes.Has(*offset, size)) return false;
    const unsigned char* p = bytes.data + *offset;
    *value = size == 0 ? 0 : size == 4 ? Get32(p, false) : Get64(p);
    *offset += size;
    return true;
}

bool ReadField(Span bytes, std::uint64_t* offset, unsigned size, std::uint32_t* value) {
    if (!bytes.Has(*offset, size)) return false;
    const unsigned char* p = bytes.data + *offset;
    *value = size == 2 ? Get16(p, false) : Get32(p, false);
    *offset += size;
    return true;
}

// The item ID of the first item of type 'Exif' listed in an iinf box.
bool FindExifItem(Span iinf, std::uint32_t* itemId) {
    if (!iinf.Has(0, 4)) return false;
    const std::uint64_t entriesStart = iinf.data[0] == 0 ? 6 : 8;  // full box header, then the entry count
    std::uint64_t offset = entriesStart;
    Box box;
    while (NextBox(iinf, &offset, &box)) {
        if (!IsType(box, "infe") || !box.content.Has(0, 4)) continue;
        const unsigned version = box.content.data[0];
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
    const unsigned version = iloc.data[0];
    if (version > 2) return Span();
    const unsigned offsetSize = iloc.data[4] >> 4, lengthSize = iloc.data[4] & 15;
    const unsigned baseOffsetSize = iloc.data[5] >> 4;
    const unsigned indexSize = version == 0 ? 0 : iloc.data[5] & 15;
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
ShutterCounts CountsFromHeifMeta(Span file, Span meta, CameraFacts* facts) {
    const Span children = meta.From(4);  // full box: version and flags
    Span iinf, iloc, idat;
    if (!FindChildBox(children, "iinf", &iinf) || !FindChildBox(children, "iloc", &iloc)) return ShutterCounts();
    FindChildBox(children, "idat", &idat);
    std::uint32_t itemId = 0;
    if (!FindExifItem(iinf, &itemId)) return ShutterCounts();
    const Span item = LocateItem(file, iloc, idat, itemId);
    if (!item.Has(0, 4)) return ShutterCounts();
    return CountsFromTiff(item.From(std::uint64_t{4} + Get32(item.data, false)), false, facts);
}

// CR3 keeps its TIFF blocks in a uuid box inside moov: CMT1 holds IFD0, CMT2
// holds the Exif IFD as its first directory.
const unsigned char kCr3MetadataUuid[16] = {0x85, 0xC0, 0xB6, 0x87, 0x82, 0x0F, 0x11, 0xE0,
                                            0x81, 0x11, 0xF4, 0xCE, 0x46, 0x2B, 0x6A, 0x48};

ShutterCounts CountsFromCr3Moov(Span moov, CameraFacts* facts) {
    std::uint64_t offset = 0;
    Box box;
    while (NextBox(moov, &offset, &box)) {
        if (!IsType(box, "uuid") || !box.content.Has(0, 16) || std::memcmp(box.content.data, kCr3MetadataUuid, 16) != 0)
            continue;
        const Span children = box.content.From(16);
        Span block;
        Tiff ifd0;
        Camera camera;
        if (FindChildBox(children, "CMT1", &block) && ParseTiffHeader(block, false, &ifd0)) {
            const ShutterCounts counts = CountsFromTiff(block, false, facts);
            if (counts.Any()) return counts;
            camera = ReadCamera(ifd0);
        }
        Tiff tiff;
        if (FindChildBox(children, "CMT2", &block) && ParseTiffHeader(block, false, &tiff))
            return CountsFromExifIfd(tiff, tiff.ifd0, camera, facts);
        return ShutterCounts();
    }
    return ShutterCounts();
}

// JPEG 2000 carries Exif in a uuid box with this ID, or in an 'Exif' box.
const char kJp2ExifUuid[] = "JpgTiffExif->JP2";

// A file holds one meta box and one moov box: only the first of each is
// read, since the items of every further meta box could all point at the
// same large directories and have them read once per box.
ShutterCounts CountsFromBoxes(Span file, CameraFacts* facts) {
    std::uint64_t offset = 0;
    Box box;
    bool metaRead = false, moovRead = false;
    while (NextBox(file, &offset, &box)) {
        ShutterCounts counts;
        if (IsType(box, "meta") && !metaRead) {
            metaRead = true;
            counts = CountsFromHeifMeta(file, box.content, facts);
        } else if (IsType(box, "moov") && !moovRead) {
            moovRead = true;
            counts = CountsFromCr3Moov(box.content, facts);
        }
        else if (IsType(box, "uuid") && box.content.Holds(0, kJp2ExifUuid, 16))
            counts = CountsFromExifBlock(box.content.From(16), facts);
        else if (IsType(box, "Exif")) {
            // A bare TIFF, or (as in JPEG XL) a 4-byte offset to its header first.
            counts = CountsFromExifBlock(box.content, facts);
            if (!counts.Any() && box.content.Has(0, 4))
                counts = CountsFromTiff(box.content.From(std::uint64_t{4} + Get32(box.content.data, false)), false, facts);
        }
        if (counts.Any()) return counts;
    }
    return ShutterCounts();
}

}  // namespace

std::optional<std::uint32_t> ReadCountFromTiff(const unsigned char* data, std::size_t length) {
    tiff::Reading reading{data, length};
    CameraFacts facts;
    return CountsFromTiff(Span{data, length, &reading}, false, &facts).count;
}

namespace {

StructuredReading ReadFile(Span file) {
    StructuredReading reading;
    reading.knownContainer = true;
    CameraFacts* facts = &reading.camera;
    if (file.Holds(0, "\xFF\xD8", 2)) reading.counts = CountsFromJpegSegments(file, 2, facts);
    else if (file.Holds(0, "\xFF\x01" "Exiv2", 7)) reading.counts = CountsFromJpegSegments(file, 7, facts);  // .exv
    else if (Tiff tiff; ParseTiffHeader(file, true, &tiff)) reading.counts = CountsFromTiff(file, true, facts);
    else if (file.Holds(0, "RIFF", 4) && file.Holds(8, "WEBP", 4)) reading.counts = CountsFromWebp(file, facts);
    else if (file.Holds(4, "ftyp", 4) || file.Holds(4, "jP  ", 4)) reading.counts = CountsFromBoxes(file, facts);
    else reading.knownContainer = false;
    return reading;
}

}  // namespace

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
