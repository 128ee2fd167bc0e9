// The containers the structured reading knows, one file each: each finds
// the Exif blocks of a file and offers them, in file order, to the choice.
// Internal to the structured reading.
#pragma once

#include <cstdint>

#include "base/span.h"
#include "examine/structure/exif_block.h"

// JPEG from its first segment after the start marker at `offset`, or the
// .exv file's segments.
void ReadJpegSegments(Span file, std::uint64_t offset, BlockChoice* choice);
// The XMP packet of the JPEG (or .exv) whose segments begin at `offset`: the
// first APP1 segment of XMP's identifier; an empty span when there is none.
Span JpegXmp(Span file, std::uint64_t offset);
// WebP (RIFF).
void ReadWebp(Span file, BlockChoice* choice);
// Fujifilm's RAF: its magic, and the Exif of the JPEG preview it embeds.
bool HasRafMagic(Span file);
void ReadRaf(Span file, BlockChoice* choice);
// ISOBMFF: HEIF/HEIC/AVIF, CR3, JPEG 2000, JPEG XL.
void ReadBoxes(Span file, BlockChoice* choice);
// PNG: its eXIf chunk, and Exif kept as hex text in its text chunks.
bool HasPngSignature(Span file);
void ReadPng(Span file, BlockChoice* choice);
// PGF: the PNG image its header's user data holds.
bool HasPgfMagic(Span file);
void ReadPgf(Span file, BlockChoice* choice);
