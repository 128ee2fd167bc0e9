#include "examine/structure/structure.h"

#include <cstring>

#include "examine/structure/containers.h"
#include "examine/tiff/hand.h"

namespace {

// Formats known by their signature in the first 16 bytes whose structure
// the reader does not walk, as a person names them (the byte rule answers
// them).
struct Signature {
    std::uint64_t at;
    const char* bytes;
    std::size_t length;
    const char* format;
};

constexpr Signature kFormatsNotRead[] = {
    {6, "HEAPCCDR", 8, "a Canon CRW raw file"},
    {0, "\0MRM", 4, "a Minolta MRW raw file"},
    {0, "FOVb", 4, "a Sigma X3F raw file"},
    {0, "GIF87a", 6, "a GIF image"},
    {0, "GIF89a", 6, "a GIF image"},
    {0, "8BPS", 4, "a Photoshop document"},
    {8, "AVI LIST", 8, "an AVI movie"},  // after "RIFF" and its size
    {4, "moov", 4, "a QuickTime movie"},
    {4, "mdat", 4, "a QuickTime movie"},
    {4, "wide", 4, "a QuickTime movie"},
};

const char* FormatNotRead(Span file) {
    for (const Signature& signature : kFormatsNotRead)
        if (file.Holds(signature.at, signature.bytes, signature.length)) return signature.format;
    return nullptr;
}

// The major brands of ISOBMFF movies (QuickTime, MP4, 3GPP): files the box
// reader walks, whose Exif, if they had any, it does not know where to find.
constexpr const char* kMovieBrands[] = {"qt  ", "isom", "iso2", "mp41", "mp42", "avc1",
                                        "M4V ", "3gp4", "3gp5", "3gp6", "3g2a"};

bool IsMovie(Span file) {
    for (const char* brand : kMovieBrands)
        if (file.Holds(8, brand, 4)) return true;
    return false;
}

StructuredReading ReadFile(Span file) {
    BlockChoice choice;
    std::uint64_t jpegSegments = 0;
    bool known = true;
    if (file.Holds(0, "\xFF\xD8", 2)) jpegSegments = 2;
    else if (file.Holds(0,
                        "\xFF\x01"
                        "Exiv2",
                        7))
        jpegSegments = 7;  // .exv
    if (jpegSegments != 0) ReadJpegSegments(file, jpegSegments, &choice);
    else if (tiff::Tiff tiff; tiff::ParseTiffHeader(file, true, &tiff)) choice.Offer(ReadTiffBlock(file, true));
    else if (file.Holds(0, "RIFF", 4) && file.Holds(8, "WEBP", 4)) ReadWebp(file, &choice);
    else if (file.Holds(4, "ftyp", 4) || file.Holds(4, "jP  ", 4)) ReadBoxes(file, &choice);
    else if (HasRafMagic(file)) ReadRaf(file, &choice);
    else if (HasPngSignature(file)) ReadPng(file, &choice);
    else if (HasPgfMagic(file)) ReadPgf(file, &choice);
    else known = false;
    const Block chosen = choice.Chosen();
    const Judgement judgement(chosen);
    // A JPEG keeps its XMP packet apart from its Exif; other containers in the block's IFD0.
    Span creatorTool;
    if (judgement.WantsXmp())
        creatorTool = XmpCreatorTool(jpegSegments != 0 ? JpegXmp(file, jpegSegments) : chosen.xmp);
    StructuredReading reading = judgement.Reading(creatorTool);
    reading.knownContainer = known;
    if (!known) {
        reading.format = FormatNotRead(file);
        reading.counts.why = reading.format != nullptr ? NoCountReason::kFormatNotRead : NoCountReason::kNotAPhoto;
    } else if (file.Holds(4, "ftyp", 4) && IsMovie(file) && !reading.counts.Any() && !reading.camera.SaysAnything()) {
        reading.format = "a QuickTime or MP4 movie";
        reading.counts.why = NoCountReason::kFormatNotRead;
    }
    return reading;
}

}  // namespace

bool StructuredReading::operator==(const StructuredReading& other) const {
    const bool sameFormat = format == other.format ||
                            (format != nullptr && other.format != nullptr && std::strcmp(format, other.format) == 0);
    return knownContainer == other.knownContainer && sameFormat && counts == other.counts && camera == other.camera &&
           std::strcmp(editedWith, other.editedWith) == 0 && std::strcmp(originalFile, other.originalFile) == 0 &&
           usbCounter == other.usbCounter;
}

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

std::uint64_t NextStructurePrefix(std::uint64_t needEnd, std::uint64_t fileSize, StructureReads reads) {
    const std::uint64_t wanted = needEnd < reads.first ? reads.first : needEnd;
    const std::uint64_t rounded = wanted + (reads.block - 1 - (wanted - 1) % reads.block);
    return rounded < fileSize ? rounded : fileSize;
}
