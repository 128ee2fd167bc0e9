// Fujifilm's RAF raw files: a header of big-endian fields after the magic
// "FUJIFILMCCD-RAW ", among them the offset (at 84) and length (at 88) of an
// embedded JPEG preview, whose Exif segment holds the camera's Exif and its
// maker note (the RAF descriptions of libopenraw and of the file format
// wikis). That JPEG is the file's only block.
#include "examine/structure/containers.h"

namespace {

constexpr std::uint64_t kJpegOffsetAt = 84;
constexpr std::uint64_t kJpegLengthAt = 88;

}  // namespace

bool HasRafMagic(Span file) { return file.Holds(0, "FUJIFILMCCD-RAW ", 16); }

void ReadRaf(Span file, BlockChoice* choice) {
    const std::optional<std::uint32_t> offset = file.U32(kJpegOffsetAt, false);
    const std::optional<std::uint32_t> length = file.U32(kJpegLengthAt, false);
    if (!offset || !length) return;
    const Span jpeg = file.Slice(*offset, *length);
    if (jpeg.Holds(0, "\xFF\xD8", 2)) ReadJpegSegments(jpeg, 2, choice);
}
