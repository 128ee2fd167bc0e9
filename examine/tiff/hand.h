// Whose hand a file shows: the texts a file gives for the program that
// wrote it (IFD0's Software, 0x0131; XMP's xmp:CreatorTool) name either the
// body's own firmware or another program, an editor; and a modify date
// (IFD0 0x0132) later than the date taken shows that a program rewrote the
// file after the camera did.
#pragma once

#include <string_view>

#include "base/span.h"

// Whether `text` names the body's own firmware rather than a program: a
// version as bodies write it ("Ver.1.00", "v981-79", "1.00", "Version F.0",
// "fw 05.15 prm 07.53", "Firmware Version 1.1.1"), after the body's own name
// where it comes first (the Model, the Model without the Make's first word,
// "Digital Camera " and the Model: "E5700v1.0", "K10D Ver 1.30", "ILCE-1
// v1.00", "Digital Camera X-T3 Ver3.01", "GR Firmware Ver 01.10"). A
// program's name comes first in its own text ("GIMP 2.8.14", "Adobe
// Photoshop Lightroom 6.9 (Windows)"): whatever does not read as the body's
// firmware is taken for a program. This is a rule of this program, drawn
// from the texts the samples' bodies and programs write.
bool NamesBodyFirmware(std::string_view text, std::string_view make, std::string_view model);

// A date and time as Exif writes them ("YYYY:MM:DD HH:MM:SS"), or as some
// programs write 0x0132 and as CameraFacts holds the date taken
// ("YYYY-MM-DDTHH:MM:SS", anything after it ignored), into the 14 digits
// YYYYMMDDHHMMSS, which compare as the moments do; false when `text` is not
// one.
bool DateDigits(std::string_view text, char (&digits)[15]);

// The value of the first xmp:CreatorTool in an XMP packet, as an attribute
// (xmp:CreatorTool="...") or an element (<xmp:CreatorTool>...<), without
// the spaces around it; an empty span when the packet names none, or when
// its bytes are not all in hand.
Span XmpCreatorTool(Span packet);
