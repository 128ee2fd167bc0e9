// Exif blocks: a TIFF whose IFD0 names the camera and leads to the Exif IFD,
// its maker note and a DNG's private data. Every container keeps its Exif in
// one or more such blocks; a file's reading is one block's (BlockChoice).
// Internal to the structured reading.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/span.h"
#include "examine/tiff/facts.h"
#include "examine/tiff/tiff.h"

// What one Exif block says: the counts and the camera's facts, from the same
// TIFF (its IFD0, Exif IFD, maker note and DNG private data).
struct Block {
    ShutterCounts counts;
    CameraFacts camera;
};

// The Make and Model of IFD0 (or of IFD1 where IFD0 has none), as stored
// but for what follows a NUL and trailing spaces: the maker note readers go
// by them.
struct Camera {
    std::string_view make;
    std::string_view model;
};
Camera ReadCamera(const tiff::Tiff& tiff);

// The block of the TIFF at the start of `bytes` (IFD0 -> Exif IFD -> maker
// note, or IFD0 -> DNG private data). `allowRawMagic`: a whole raw file.
Block ReadTiffBlock(Span bytes, bool allowRawMagic);
// The same behind the JPEG segment's "Exif\0\0" identifier, where present.
Block ReadExifBlock(Span bytes);
// The Exif IFD at `exifIfd` of `tiff` and its maker note, into `block`, for
// the camera IFD0 names: CR3 keeps IFD0 and the Exif IFD in two TIFFs.
ShutterCounts ReadExifIfd(const tiff::Tiff& tiff, std::uint32_t exifIfd, const Camera& camera, Block* block);

// The one block a file's reading comes from (structure.h, ReadStructure):
// the first, in file order, that holds a count; when none does, the first
// that says anything about the camera.
class BlockChoice {
public:
    // Offers the next block; true when the choice is made and no later
    // block needs to be read.
    bool Offer(const Block& block) {
        if (Made()) return true;
        if (block.counts.Any() || (!chosen_ && block.camera.SaysAnything())) chosen_ = block;
        return Made();
    }
    bool Made() const { return chosen_ && chosen_->counts.Any(); }
    Block Chosen() const { return chosen_ ? *chosen_ : Block(); }

private:
    std::optional<Block> chosen_;
};
