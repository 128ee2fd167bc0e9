// Why a file gives no count, and what a count it gives counts: decided here,
// once, from the block a file's reading comes from, for every front end
// (structure.h gives the order of the reasons). The reasons the maker note
// gives (the readers') come first, as they say exactly why the field that
// holds the count gives none; then a maker that records none, since no
// other file of its bodies would have a count either; then a note that
// cannot be read, a note read that holds none, and last the missing note,
// where an editor's hand, when the file shows one, says who dropped it.
#include <cstring>

#include "examine/makernote/bodies.h"
#include "examine/structure/exif_block.h"
#include "examine/tiff/hand.h"

namespace {

// Whether IFD0's modify date is later than the date taken.
bool ModifiedLater(const Block& block) {
    char taken[15];
    return block.modified[0] != 0 && DateDigits(block.camera.taken, taken) && std::strcmp(block.modified, taken) > 0;
}

}  // namespace

Judgement::Judgement(const Block& chosen)
    : chosen_(chosen),
      modifiedLater_(ModifiedLater(chosen)),
      makerRecordsNone_(!chosen.counts.Any() && MakerRecordsNone(chosen.camera.make)) {
    // XMP is read only where it could tell what the Exif leaves open, so
    // that a camera's own file is read no further than its Exif: where
    // IFD0's Software names no program, and either the count is there and
    // the modify date says another program wrote the file (XMP may name it),
    // or the note is missing (XMP's creator tool may show an editor's hand).
    if (chosen.softwareNamesProgram) wantsXmp_ = false;
    else if (chosen.counts.Any()) wantsXmp_ = modifiedLater_;
    else wantsXmp_ = chosen.counts.why == NoCountReason::kNoMakerNote && !makerRecordsNone_;
}

StructuredReading Judgement::Reading(Span creatorTool) const {
    const Block& chosen = chosen_;
    StructuredReading reading;
    reading.counts = chosen.counts;
    reading.camera = chosen.camera;
    const std::string_view tool = creatorTool.Chars().value_or(std::string_view());
    const bool toolNamesProgram = !tool.empty() && !NamesBodyFirmware(tool, chosen.camera.make, chosen.camera.model);
    const bool edited = chosen.softwareNamesProgram || modifiedLater_ || toolNamesProgram;
    const auto nameEditor = [&] {
        if (chosen.program[0] != 0) std::memcpy(reading.editedWith, chosen.program, sizeof chosen.program);
        else if (toolNamesProgram) SetFactText(reading.editedWith, creatorTool);
    };
    ShutterCounts& counts = reading.counts;
    if (counts.Any()) {
        counts.why = NoCountReason::kNone;
        if (edited) counts.caveats |= kCaveatEdited;
        if (counts.caveats & (kCaveatEdited | kCaveatDngCopy)) nameEditor();
        if (counts.caveats & kCaveatDngCopy)
            std::memcpy(reading.originalFile, chosen.originalFile, sizeof chosen.originalFile);
        return reading;
    }
    counts.caveats = 0;
    switch (counts.why) {
    case NoCountReason::kCipherKeysDoubtful:
    case NoCountReason::kRecordedZero:
    case NoCountReason::kRecordedUnset: break;
    default:
        if (makerRecordsNone_) {
            counts.why = NoCountReason::kMakerRecordsNone;
        } else if (counts.why == NoCountReason::kBodyRecordsNone) {
            reading.usbCounter = UsbCounterOf(chosen.camera.make, chosen.camera.model);
        } else if (counts.why != NoCountReason::kDamaged) {
            counts.why = edited ? NoCountReason::kEdited : NoCountReason::kNoMakerNote;
            if (edited) nameEditor();
        }
    }
    return reading;
}
