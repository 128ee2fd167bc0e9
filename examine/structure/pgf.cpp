// PGF (Progressive Graphics File), as libPGF's PGFtypes.h documents its
// header: "PGF", a version byte of flags, the header's size hSize (little-
// endian, 32 bits from Version 6 on, 16 bits before), then the 16-byte
// PGFHeader (its mode at 12), the post-header (a colour table of 256 RGBQUAD
// in indexed mode, then the user data) up to hSize counted from the
// PGFHeader, then the image levels. libPGF leaves the user data's content to
// its writer; ExifTool's PGF documentation and Exiv2, which writes it, keep
// the metadata there as a small PNG image, whose Exif is read as any PNG's
// (png.cpp). Exiv2 writes an indexed image's colour table as 256 RGB
// triples (768 bytes), not 1024: in indexed mode, the PNG is taken from
// either place.
#include "examine/structure/containers.h"

namespace {

constexpr std::uint8_t kVersion2 = 0x02;  // the PGFHeader of major version 2, which every later version keeps
constexpr std::uint8_t kVersion6 = 0x20;  // hSize of 32 bits
constexpr std::uint64_t kHeaderBytes = 16;
constexpr std::uint8_t kModeIndexed = 2;
constexpr std::uint64_t kColourTableBytes = 256 * 4;
constexpr std::uint64_t kExiv2ColourTableBytes = 256 * 3;

}  // namespace

// The version byte's flags of every libPGF version: Version2 on, no bit
// outside those libPGF defines (bits 1 to 6).
bool HasPgfMagic(Span file) {
    const std::optional<std::uint8_t> version = file.U8(3);
    return file.Holds(0, "PGF", 3) && version && (*version & kVersion2) != 0 && (*version & 0x81) == 0;
}

void ReadPgf(Span file, BlockChoice* choice) {
    const bool wideSize = (*file.U8(3) & kVersion6) != 0;
    const std::uint64_t headerAt = wideSize ? 8 : 6;
    std::optional<std::uint32_t> headerSize = file.U32(4, true);
    if (!wideSize) headerSize = file.U16(4, true);
    if (!headerSize || *headerSize < kHeaderBytes) return;
    const Span header = file.Slice(headerAt, *headerSize);
    const std::optional<std::uint8_t> mode = header.U8(12);
    if (!mode) return;
    for (const std::uint64_t table : {kColourTableBytes, kExiv2ColourTableBytes}) {
        const Span userData = header.From(kHeaderBytes + (*mode == kModeIndexed ? table : 0));
        if (HasPngSignature(userData)) return ReadPng(userData, choice);
        if (*mode != kModeIndexed) return;
    }
}
