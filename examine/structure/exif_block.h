// Exif blocks: a TIFF whose IFD0 names the camera and leads to the Exif IFD,
// its maker note and a DNG's private data. Every container keeps its Exif in
// one or more such blocks; a file's reading is one block's (BlockChoice).
// Internal to the structured reading.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/span.h"
#include "examine/structure/structure.h"
#include "examine/tiff/facts.h"
#include "examine/tiff/tiff.h"

// What one Exif block says: the counts and the camera's facts, from the same
// TIFF (its IFD0, Exif IFD, maker note and DNG private data), and what its
// IFD0 shows of the program that wrote it (hand.h). Without a count,
// counts.why is the block's word on why: kNoMakerNote where it holds no
// note, kDamaged where the road to the note cannot be read, else the note's
// (ReadMakerNote).
struct Block {
    Block() { counts.why = NoCountReason::kNoMakerNote; }

    ShutterCounts counts;
    CameraFacts camera;
    bool softwareNamesProgram = false;  // IFD0's Software names a program, not the body's firmware
    char program[64] = {};              // that Software, where it is printable text
    char modified[15] = {};             // IFD0's modify date (0x0132), as DateDigits gives it
    char originalFile[64] = {};         // IFD0's 0xC68B: the raw file a DNG was made from
    Span xmp;                           // IFD0's XMP packet (0x02BC), where it has one: not read yet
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
// that says anything about the camera. With none of either, a block that
// says only why: kDamaged where the container's walk to its blocks met
// damage (Damaged), else kNoMakerNote (a block that names no camera, one
// whose TIFF cannot be read among them: every container offers such a
// block, or none, alike).
class BlockChoice {
public:
    // Offers the next block; true when the choice is made and no later
    // block needs to be read.
    bool Offer(const Block& block) {
        if (Made()) return true;
        if (block.counts.Any() || (!chosen_ && block.camera.SaysAnything())) chosen_ = block;
        return Made();
    }
    // The container's walk to its blocks met damage.
    void Damaged() { damaged_ = true; }
    bool Made() const { return chosen_ && chosen_->counts.Any(); }
    Block Chosen() const {
        if (chosen_) return *chosen_;
        Block none;
        if (damaged_) none.counts.why = NoCountReason::kDamaged;
        return none;
    }

private:
    std::optional<Block> chosen_;
    bool damaged_ = false;
};

// The judgement of a file's chosen block (judgement.cpp): whether its XMP is
// wanted, and the reading the block gives (structure.h says how it
// decides), with `creatorTool` the file's XMP creator tool where WantsXmp
// asked for it (an empty span otherwise). What both ask of the block is
// worked out once, when the judgement is made.
class Judgement {
public:
    explicit Judgement(const Block& chosen);
    bool WantsXmp() const { return wantsXmp_; }
    StructuredReading Reading(Span creatorTool) const;

private:
    const Block& chosen_;
    bool modifiedLater_;     // IFD0's modify date is later than the date taken
    bool makerRecordsNone_;  // without a count: the Make names a maker that records none
    bool wantsXmp_;
};
