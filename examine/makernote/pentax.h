// Pentax: "AOC\0" or "PENTAX \0" before the IFD, or Ricoh's "RICOH\0" with
// the Pentax layout. The count (0x005D) is enciphered with the note's date
// (0x0006) and time (0x0007) (pentax.cpp).
#pragma once

#include "base/span.h"
#include "examine/makernote/makernote.h"
#include "examine/tiff/facts.h"

bool HasPentaxHeader(Span note);
ShutterCounts ReadPentaxNote(const MakerNote& note);
void ReadPentaxFacts(const MakerNote& note, CameraFacts* facts);

// Its row of kMakerNoteReaders (readers.cpp).
inline constexpr MakerNoteReader kPentaxNotes = {"Pentax", HasPentaxHeader, "", ReadPentaxNote, ReadPentaxFacts};
