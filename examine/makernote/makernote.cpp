#include "examine/makernote/makernote.h"

const MakerNoteReader kMakerNoteReaders[] = {
    {"named TIFF", HasNamedTiffHeader, "", ReadNamedTiffNote, ReadNamedTiffSerial},
    {"Pentax", HasPentaxHeader, "", ReadPentaxNote, ReadPentaxSerial},
    {"Sony", HasSonyHeader, "SONY", ReadSonyNote, nullptr},
    {"Fujifilm", HasFujifilmHeader, "", ReadFujifilmNote, nullptr},
    {"Canon", nullptr, "Canon", ReadCanonNote, ReadCanonSerial},
};
const std::size_t kMakerNoteReaderCount = sizeof kMakerNoteReaders / sizeof kMakerNoteReaders[0];

const MakerNoteReader* ReaderOf(const MakerNote& note, bool byMake) {
    for (const MakerNoteReader& reader : kMakerNoteReaders)
        if (reader.HasHeader != nullptr && reader.HasHeader(note.note)) return &reader;
    if (!byMake) return nullptr;
    for (const MakerNoteReader& reader : kMakerNoteReaders)
        if (!reader.make.empty() && note.make.substr(0, reader.make.size()) == reader.make) return &reader;
    return nullptr;
}

ShutterCounts ReadMakerNote(const MakerNote& note, bool byMake, CameraFacts* facts) {
    const MakerNoteReader* reader = ReaderOf(note, byMake);
    if (reader == nullptr) return ShutterCounts();
    if (reader->ReadSerial != nullptr) reader->ReadSerial(note, facts->serial);
    return reader->ReadCounts(note);
}
