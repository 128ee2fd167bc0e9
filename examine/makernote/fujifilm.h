// Fujifilm: "FUJIFILM", then the IFD's offset from the note's start. The
// count is an image count (0x1438) that the body may set back to 0
// (fujifilm.cpp).
#pragma once

#include "base/span.h"
#include "examine/makernote/makernote.h"
#include "examine/tiff/facts.h"

bool HasFujifilmHeader(Span note);
ShutterCounts ReadFujifilmNote(const MakerNote& note);

// Its row of kMakerNoteReaders (readers.cpp).
inline constexpr MakerNoteReader kFujifilmNotes = {"Fujifilm", HasFujifilmHeader, "", ReadFujifilmNote, nullptr};
