#include "examine/exif.h"

#include <cstring>

namespace {

// A byte range taken from the file. Every offset and length read from the
// bytes goes through Has or Slice before anything is read.
struct Span {
    const unsigned char* data = nullptr;
    std::size_t size = 0;

    bool Has(std::uint64_t offset, std::uint64_t count) const { return offset <= size && count <= size - offset; }
    // [offset, offset + count), or an empty span when it is not all inside.
    Span Slice(std::uint64_t offset, std::uint64_t count) const {
        if (!Has(offset, count)) return Span();
        return Span{data + offset, static_cast<std::size_t>(count)};
    }
    Span From(std::uint64_t offset) const { return offset <= size ? Slice(offset, size - offset) : Span(); }
    bool Holds(std::uint64_t offset, const char* text, std::size_t count) const {
        return Has(offset, count) && std::memcmp(data + offset, text, count) == 0;
    }
};

std::uint16_t Get16(const unsigned char* p, bool little) {
    return static_cast<std::uint16_t>(little ? p[0] | p[1] << 8 : p[0] << 8 | p[1]);
}

std::uint32_t Get32(const unsigned char* p, bool little) {
    if (little) return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

std::uint64_t Get64(const unsigned char* p) {
    return static_cast<std::uint64_t>(Get32(p, false)) << 32 | Get32(p + 4, false);
}

// ---- TIFF

constexpr std::uint16_t kTagExifIfd = 0x8769;
constexpr std::uint16_t kTagMakerNote = 0x927C;
constexpr std::uint16_t kTagCount = 0x00A7;
constexpr std::uint16_t kTypeByte = 1;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::uint16_t kTypeUndefined = 7;
constexpr std::uint16_t kTypeIfd = 13;

struct Tiff {
    Span bytes;  // offsets in the IFDs count from bytes.data
    bool little = false;
    std::uint32_t ifd0 = 0;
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

struct Entry {
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    const unsigned char* value = nullptr;  // the 4 value-or-offset bytes
};

// The first entry with `tag` in the IFD at `ifdOffset`. An IFD whose entries
// do not all lie inside the bytes is damaged and yields nothing.
bool FindEntry(const Tiff& tiff, std::uint32_t ifdOffset, std::uint16_t tag, Entry* entry) {
    if (!tiff.bytes.Has(ifdOffset, 2)) return false;
    const std::uint16_t entryCount = Get16(tiff.bytes.data + ifdOffset, tiff.little);
    const Span entries = tiff.bytes.Slice(std::uint64_t{ifdOffset} + 2, std::uint64_t{entryCount} * 12);
    if (entries.data == nullptr) return false;
    for (std::size_t i = 0; i < entryCount; ++i) {
        const unsigned char* p = entries.data + i * 12;
        if (Get16(p, tiff.little) != tag) continue;
        entry->type = Get16(p + 2, tiff.little);
        entry->count = Get32(p + 4, tiff.little);
        entry->value = p + 8;
        return true;
    }
    return false;
}

// A maker note that carries the count: a five-letter maker name, NUL, four
// version bytes, then a TIFF of its own whose offsets count from its header.
std::optional<std::uint32_t> CountFromMakerNote(Span note) {
    constexpr std::size_t kPrefix = 10;
    if (!note.Has(0, kPrefix)) return std::nullopt;
    for (std::size_t i = 0; i < 5; ++i) {
        const unsigned char c = note.data[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
    }
    if (note.data[5] != 0) return std::nullopt;
    Tiff tiff;
    if (!ParseTiffHeader(note.From(kPrefix), false, &tiff)) return std::nullopt;
    Entry entry;
    if (!FindEntry(tiff, tiff.ifd0, kTagCount, &entry)) return std::nullopt;
    if (entry.type != kTypeLong || entry.count != 1) return std::nullopt;
    return Get32(entry.value, tiff.little);
}

// The maker note is bounded by its own byte count, which must lie inside.
std::optional<std::uint32_t> CountFromExifIfd(const Tiff& tiff, std::uint32_t exifIfd) {
    Entry entry;
    if (!FindEntry(tiff, exifIfd, kTagMakerNote, &entry)) return std::nullopt;
    if (entry.type != kTypeUndefined && entry.type != kTypeByte) return std::nullopt;
    if (entry.count <= 4) return std::nullopt;  // too short to hold a header, and stored inline
    const Span note = tiff.bytes.Slice(Get32(entry.value, tiff.little), entry.count);
    if (note.data == nullptr) return std::nullopt;
    return CountFromMakerNote(note);
}

// IFD0 -> Exif IFD -> maker note -> its IFD0: a fixed road of three hops, so a
// directory that points back at itself cannot make the walk go round.
std::optional<std::uint32_t> CountFromTiff(Span bytes, bool allowRawMagic) {
    Tiff tiff;
    if (!ParseTiffHeader(bytes, allowRawMagic, &tiff)) return std::nullopt;
    Entry entry;
    if (!FindEntry(tiff, tiff.ifd0, kTagExifIfd, &entry)) return std::nullopt;
    if ((entry.type != kTypeLong && entry.type != kTypeIfd) || entry.count != 1) return std::nullopt;
    return CountFromExifIfd(tiff, Get32(entry.value, tiff.little));
}

// Exif blocks in WebP and JPEG 2000 are a TIFF, sometimes behind the JPEG
// segment's "Exif\0\0" identifier.
std::optional<std::uint32_t> CountFromExifBlock(Span block) {
    if (block.Holds(0, "Exif\0\0", 6)) block = block.From(6);
    return CountFromTiff(block, false);
}

// ---- JPEG and .exv: marker segments up to the start of the image data

std::optional<std::uint32_t> CountFromJpegSegments(Span file, std::size_t offset) {
    while (file.Has(offset, 2)) {
        if (file.data[offset] != 0xFF) return std::nullopt;  // lost the segment chain: damaged
        const unsigned char marker = file.data[offset + 1];
        if (marker == 0xFF) {  // fill byte
            ++offset;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            offset += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // image data or the end: no Exif after it
        if (!file.Has(offset + 2, 2)) return std::nullopt;
        const std::size_t segmentLength = Get16(file.data + offset + 2, false);
        if (segmentLength < 2) return std::nullopt;
        const Span body = file.Slice(offset + 4, segmentLength - 2);
        if (body.data == nullptr) return std::nullopt;
        if (marker == 0xE1 && body.Holds(0, "Exif\0\0", 6)) {
            if (const auto count = CountFromTiff(body.From(6), false)) return count;
        }
        offset += 2 + segmentLength;
    }
    return std::nullopt;
}

// ---- WebP: RIFF chunks

std::optional<std::uint32_t> CountFromWebp(Span file) {
    const std::uint64_t riffEnd = std::uint64_t{Get32(file.data + 4, true)} + 8;
    const Span riff = riffEnd < file.size ? file.Slice(0, riffEnd) : file;
    std::uint64_t offset = 12;
    while (riff.Has(offset, 8)) {
        const std::uint32_t chunkSize = Get32(riff.data + offset + 4, true);
        if (riff.Holds(offset, "EXIF", 4)) {
            const Span chunk = riff.Slice(offset + 8, chunkSize);
            return chunk.data == nullptr ? std::nullopt : CountFromExifBlock(chunk);
        }
        offset += 8 + std::uint64_t{chunkSize} + (chunkSize & 1);
    }
    return std::nullopt;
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
    if (size < header || !parent.Has(*offset, size)) return false;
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
std::optional<std::uint32_t> CountFromHeifMeta(Span file, Span meta) {
    const Span children = meta.From(4);  // full box: version and flags
    Span iinf, iloc, idat;
    if (!FindChildBox(children, "iinf", &iinf) || !FindChildBox(children, "iloc", &iloc)) return std::nullopt;
    FindChildBox(children, "idat", &idat);
    std::uint32_t itemId = 0;
    if (!FindExifItem(iinf, &itemId)) return std::nullopt;
    const Span item = LocateItem(file, iloc, idat, itemId);
    if (!item.Has(0, 4)) return std::nullopt;
    return CountFromTiff(item.From(std::uint64_t{4} + Get32(item.data, false)), false);
}

// CR3 keeps its TIFF blocks in a uuid box inside moov: CMT1 holds IFD0, CMT2
// holds the Exif IFD as its first directory.
const unsigned char kCr3MetadataUuid[16] = {0x85, 0xC0, 0xB6, 0x87, 0x82, 0x0F, 0x11, 0xE0,
                                            0x81, 0x11, 0xF4, 0xCE, 0x46, 0x2B, 0x6A, 0x48};

std::optional<std::uint32_t> CountFromCr3Moov(Span moov) {
    std::uint64_t offset = 0;
    Box box;
    while (NextBox(moov, &offset, &box)) {
        if (!IsType(box, "uuid") || !box.content.Has(0, 16) || std::memcmp(box.content.data, kCr3MetadataUuid, 16) != 0)
            continue;
        const Span children = box.content.From(16);
        Span block;
        if (FindChildBox(children, "CMT1", &block)) {
            if (const auto count = CountFromTiff(block, false)) return count;
        }
        Tiff tiff;
        if (FindChildBox(children, "CMT2", &block) && ParseTiffHeader(block, false, &tiff))
            return CountFromExifIfd(tiff, tiff.ifd0);
        return std::nullopt;
    }
    return std::nullopt;
}

// JPEG 2000 carries Exif in a uuid box with this ID, or in an 'Exif' box.
const char kJp2ExifUuid[] = "JpgTiffExif->JP2";

std::optional<std::uint32_t> CountFromBoxes(Span file) {
    std::uint64_t offset = 0;
    Box box;
    while (NextBox(file, &offset, &box)) {
        std::optional<std::uint32_t> count;
        if (IsType(box, "meta")) count = CountFromHeifMeta(file, box.content);
        else if (IsType(box, "moov")) count = CountFromCr3Moov(box.content);
        else if (IsType(box, "uuid") && box.content.Holds(0, kJp2ExifUuid, 16))
            count = CountFromExifBlock(box.content.From(16));
        else if (IsType(box, "Exif")) {
            // A bare TIFF, or (as in JPEG XL) a 4-byte offset to its header first.
            count = CountFromExifBlock(box.content);
            if (!count && box.content.Has(0, 4))
                count = CountFromTiff(box.content.From(std::uint64_t{4} + Get32(box.content.data, false)), false);
        }
        if (count) return count;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> ReadCountFromTiff(const unsigned char* data, std::size_t length) {
    return CountFromTiff(Span{data, length}, false);
}

std::optional<std::uint32_t> ReadStructuredCount(const unsigned char* data, std::size_t length) {
    const Span file{data, length};
    if (file.Holds(0, "\xFF\xD8", 2)) return CountFromJpegSegments(file, 2);
    if (file.Holds(0, "\xFF\x01" "Exiv2", 7)) return CountFromJpegSegments(file, 7);  // .exv
    if (file.Holds(0, "II", 2) || file.Holds(0, "MM", 2)) return CountFromTiff(file, true);
    if (file.Holds(0, "RIFF", 4) && file.Holds(8, "WEBP", 4)) return CountFromWebp(file);
    if (file.Holds(4, "ftyp", 4) || file.Holds(4, "jP  ", 4)) return CountFromBoxes(file);
    return std::nullopt;
}
