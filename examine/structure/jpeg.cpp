// JPEG and the .exv metadata file: marker segments up to the start of the
// image data; every APP1 segment that begins "Exif\0\0" is a block, and the
// first that begins "http://ns.adobe.com/xap/1.0/\0" the XMP packet.
#include "examine/structure/containers.h"

namespace {

constexpr char kXmpIdentifier[] = "http://ns.adobe.com/xap/1.0/";  // and its NUL

// Calls `segment(marker, body)` for each segment from `offset` up to the
// image data, until it returns true; false when the chain of segments is
// lost first (damaged).
template <typename Segment>
bool WalkSegments(Span file, std::uint64_t offset, const Segment& segment) {
    while (file.Has(offset, 2)) {
        if (file.U8(offset) != 0xFF) return false;  // lost the segment chain: damaged
        const std::uint8_t marker = *file.U8(offset + 1);
        if (marker == 0xFF) {  // fill byte
            ++offset;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            offset += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return true;  // image data or the end: no Exif after it
        const std::optional<std::uint16_t> segmentLength = file.U16(offset + 2, false);
        if (!segmentLength || *segmentLength < 2) return false;
        const Span body = file.Slice(offset + 4, *segmentLength - 2);
        if (body.Missing()) return false;
        if (segment(marker, body)) return true;
        offset += 2 + std::uint64_t{*segmentLength};
    }
    // The file ends, or the bytes in hand do (then the pass asks for more).
    return true;
}

}  // namespace

void ReadJpegSegments(Span file, std::uint64_t offset, BlockChoice* choice) {
    const bool whole = WalkSegments(file, offset, [choice](std::uint8_t marker, Span body) {
        return marker == 0xE1 && body.Holds(0, "Exif\0\0", 6) && choice->Offer(ReadTiffBlock(body.From(6), false));
    });
    if (!whole) choice->Damaged();
}

Span JpegXmp(Span file, std::uint64_t offset) {
    Span packet;
    WalkSegments(file, offset, [&packet](std::uint8_t marker, Span body) {
        if (marker != 0xE1 || !body.Holds(0, kXmpIdentifier, sizeof kXmpIdentifier)) return false;
        packet = body.From(sizeof kXmpIdentifier);
        return true;
    });
    return packet;
}
