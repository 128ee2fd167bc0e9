#include "examine/structure/structure.h"

#include "examine/structure/containers.h"

namespace {

StructuredReading ReadFile(Span file) {
    StructuredReading reading;
    reading.knownContainer = true;
    BlockChoice choice;
    if (file.Holds(0, "\xFF\xD8", 2)) ReadJpegSegments(file, 2, &choice);
    else if (file.Holds(0, "\xFF\x01" "Exiv2", 7)) ReadJpegSegments(file, 7, &choice);  // .exv
    else if (tiff::Tiff tiff; tiff::ParseTiffHeader(file, true, &tiff)) choice.Offer(ReadTiffBlock(file, true));
    else if (file.Holds(0, "RIFF", 4) && file.Holds(8, "WEBP", 4)) ReadWebp(file, &choice);
    else if (file.Holds(4, "ftyp", 4) || file.Holds(4, "jP  ", 4)) ReadBoxes(file, &choice);
    else if (HasRafMagic(file)) ReadRaf(file, &choice);
    else if (HasPngSignature(file)) ReadPng(file, &choice);
    else if (HasPgfMagic(file)) ReadPgf(file, &choice);
    else reading.knownContainer = false;
    const Block chosen = choice.Chosen();
    reading.counts = chosen.counts;
    reading.camera = chosen.camera;
    return reading;
}

}  // namespace

StructurePass ReadStructurePass(const unsigned char* data, std::size_t loaded, std::uint64_t fileSize) {
    // Past SIZE_MAX (in a 32-bit process) nothing can be addressed: the
    // structure is read as if the file ended there.
    const std::size_t size = fileSize < SIZE_MAX ? static_cast<std::size_t>(fileSize) : SIZE_MAX;
    BytesInHand inHand{data, loaded < size ? loaded : size};
    StructurePass pass;
    pass.reading = ReadFile(Span{data, size, &inHand});
    pass.needEnd = inHand.needEnd;
    pass.entriesVisited = inHand.entriesVisited;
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

std::uint64_t NextStructurePrefix(std::uint64_t needEnd, std::uint64_t fileSize) {
    const std::uint64_t wanted = needEnd < kStructureBlock ? kStructureBlock : needEnd;
    const std::uint64_t rounded = wanted + (kStructureBlock - 1 - (wanted - 1) % kStructureBlock);
    return rounded < fileSize ? rounded : fileSize;
}
