// The table of maker note readers: a row per family, each given by the
// family's header, in the order their headers are tried (makernote.h).
#include "examine/makernote/canon.h"
#include "examine/makernote/fujifilm.h"
#include "examine/makernote/makernote.h"
#include "examine/makernote/named_tiff.h"
#include "examine/makernote/pentax.h"
#include "examine/makernote/sony.h"

const MakerNoteReader kMakerNoteReaders[] = {
    kNamedTiffNotes, kPentaxNotes, kSonyNotes, kFujifilmNotes, kCanonNotes,
};
const std::size_t kMakerNoteReaderCount = sizeof kMakerNoteReaders / sizeof kMakerNoteReaders[0];
