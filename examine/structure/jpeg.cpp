// JPEG and the .exv metadata file: marker segments up to the start of the
// image data; every APP1 segment that begins "Exif\0\0" is a block.
#include "examine/structure/containers.h"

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
