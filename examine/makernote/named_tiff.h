// The 0x00A7 maker's family: a TIFF of its own behind a five-letter maker
// name, a NUL and four version bytes (the TIFF's header tells the family),
// offsets counting from that TIFF's header: the count is its IFD0 entry
// 0x00A7, LONG, count 1, read in that TIFF's byte order as a full 32-bit
// value; the mechanical count its entry 0x0037, alike; the serial number its
// entry 0x001D (named_tiff.cpp).
#pragma once

#include "base/span.h"
#include "examine/makernote/makernote.h"
#include "examine/tiff/facts.h"

bool HasNamedTiffHeader(Span note);
ShutterCounts ReadNamedTiffNote(const MakerNote& note);
void ReadNamedTiffFacts(const MakerNote& note, CameraFacts* facts);

// Its row of kMakerNoteReaders (readers.cpp).
inline constexpr MakerNoteReader kNamedTiffNotes = {"named TIFF", HasNamedTiffHeader, "", ReadNamedTiffNote,
                                                    ReadNamedTiffFacts};
