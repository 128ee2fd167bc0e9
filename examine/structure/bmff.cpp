// ISOBMFF boxes: HEIF/HEIC/AVIF (an Exif item), CR3 (TIFF blocks in a uuid
// box inside moov), JPEG 2000 and JPEG XL (a uuid or an Exif box).
#include "examine/structure/containers.h"

#include <cstring>

#include "examine/makernote/makernote.h"

namespace {

using tiff::Tiff;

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
// holds the Exif IFD as its first directory, CMT3 the Canon maker note as
// its first directory, offsets in each counting from its own header (the
// CR3 description of L. Clevy). Together they are one block.
const char kCr3MetadataUuid[] = "\x85\xC0\xB6\x87\x82\x0F\x11\xE0\x81\x11\xF4\xCE\x46\x2B\x6A\x48";

ShutterCounts ReadCr3MakerNote(Span cmt3, const Camera& camera, Block* block) {
    Tiff tiff;
    if (!tiff::ParseTiffHeader(cmt3, false, &tiff)) {
        ShutterCounts damaged;
        damaged.why = NoCountReason::kDamaged;
        return damaged;
    }
    MakerNote note{cmt3.From(tiff.ifd0), tiff.little, tiff.Base(), camera.make, camera.model};
    note.inCr3 = true;
    note.at = tiff.ifd0;
    return ReadMakerNote(note, true, &block->camera);
}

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
            if (tiff::ParseTiffHeader(cmt, false, &ifd0)) camera = ReadCamera(ifd0);
        }
        Tiff tiff;
        if (FindChildBox(children, "CMT2", &cmt) && tiff::ParseTiffHeader(cmt, false, &tiff))
            block.counts = ReadExifIfd(tiff, tiff.ifd0, camera, &block);
        if (!block.counts.Any() && FindChildBox(children, "CMT3", &cmt)) block.counts = ReadCr3MakerNote(cmt, camera, &block);
        return block;
    }
    return Block();
}

// JPEG 2000 carries Exif in a uuid box with this ID, or in an 'Exif' box.
const char kJp2ExifUuid[] = "JpgTiffExif->JP2";

}  // namespace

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
