#include "examine/makernote/makernote.h"

const MakerNoteReader* ReaderOf(const MakerNote& note, bool byMake) {
    const MakerNoteReader* const readers = kMakerNoteReaders;
    for (std::size_t i = 0; i < kMakerNoteReaderCount; ++i)
        if (readers[i].HasHeader != nullptr && readers[i].HasHeader(note.note)) return &readers[i];
    if (!byMake) return nullptr;
    for (std::size_t i = 0; i < kMakerNoteReaderCount; ++i)
        if (!readers[i].make.empty() && note.make.substr(0, readers[i].make.size()) == readers[i].make)
            return &readers[i];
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
