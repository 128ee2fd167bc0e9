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
    // Entries() found them all in hand: read in one checked view.
    const std::optional<std::string_view> bytes = entries.Chars();
    if (!bytes) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
    for (std::size_t at = 0; at + 12 <= bytes->size(); at += 12) {
        const std::uint64_t length = std::uint64_t{tiff::TypeSize(span_bytes::Get16(data + at + 2, ifd.little))} *
                                     span_bytes::Get32(data + at + 4, ifd.little);
        const std::uint32_t offset = span_bytes::Get32(data + at + 8, ifd.little);
        if (length > 4 && offset != 0 && offset < entriesEnd) return true;
    }
    return false;
}
