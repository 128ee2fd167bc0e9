// Sony: "SONY DSC \0\0\0" or "SONY CAM \0\0\0" (or none) before the IFD. The
// count lies in the enciphered block 0x9050 (sony.cpp), or in older bodies
// in the plain block 0x0020 (sony_plain.cpp), at a place that depends on the
// model.
#pragma once

#include "base/span.h"
#include "examine/makernote/makernote.h"
#include "examine/tiff/facts.h"

bool HasSonyHeader(Span note);
ShutterCounts ReadSonyNote(const MakerNote& note);

// Its row of kMakerNoteReaders (readers.cpp): a note without its header is
// Sony's by IFD0's Make.
inline constexpr MakerNoteReader kSonyNotes = {"Sony", HasSonyHeader, "SONY", ReadSonyNote, nullptr};
