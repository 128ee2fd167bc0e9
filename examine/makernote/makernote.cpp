#include "examine/makernote/makernote.h"

#include "examine/makernote/canon.h"
#include "examine/makernote/fujifilm.h"
#include "examine/makernote/named_tiff.h"
#include "examine/makernote/pentax.h"
#include "examine/makernote/sony.h"

const MakerNoteReader kMakerNoteReaders[] = {
    kNamedTiffNotes, kPentaxNotes, kSonyNotes, kFujifilmNotes, kCanonNotes,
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
    ShutterCounts counts;
    if (reader == nullptr) {
        counts.why = byMake ? NoCountReason::kBodyRecordsNone : NoCountReason::kNoMakerNote;
        return counts;
    }
    if (reader->ReadFacts != nullptr) reader->ReadFacts(note, facts);
    counts = reader->ReadCounts(note);
    if (counts.Any()) counts.why = NoCountReason::kNone;
    else if (counts.why == NoCountReason::kNone) counts.why = NoCountReason::kBodyRecordsNone;
    if (!counts.Any()) counts.caveats = 0;
    return counts;
}

bool OffsetsPointBeforeTheirIfd(const MakerNote& note, const tiff::Ifd& ifd) {
    const Span entries = tiff::Entries(ifd);
    const std::uint64_t entriesEnd = note.at + ifd.offset + 2 + entries.size();
    for (std::size_t at = 0; at + 12 <= entries.size(); at += 12) {
        const std::uint64_t length =
            std::uint64_t{tiff::TypeSize(*entries.U16(at + 2, ifd.little))} * *entries.U32(at + 4, ifd.little);
        const std::uint32_t offset = *entries.U32(at + 8, ifd.little);
        if (length > 4 && offset != 0 && offset < entriesEnd) return true;
    }
    return false;
}
