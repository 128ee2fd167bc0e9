// WebP: RIFF chunks; the first EXIF chunk is the block.
#include "examine/structure/containers.h"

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
