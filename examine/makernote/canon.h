// Canon: no header, an IFD in the TIFF's byte order. The count is in the
// file information (0x0093) of the 1D, 1Ds, 1D Mark II (N) and 1Ds Mark II,
// and in the camera information (0x000D) of the 1Ds Mark III and of some
// mirrorless bodies and compacts (canon.cpp).
#pragma once

#include "examine/makernote/makernote.h"
#include "examine/tiff/facts.h"

ShutterCounts ReadCanonNote(const MakerNote& note);
void ReadCanonFacts(const MakerNote& note, CameraFacts* facts);

// Its row of kMakerNoteReaders (readers.cpp): Canon's by IFD0's Make.
inline constexpr MakerNoteReader kCanonNotes = {"Canon", nullptr, "Canon", ReadCanonNote, ReadCanonFacts};
