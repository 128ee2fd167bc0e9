// Older Sony bodies keep their count unenciphered in the block of entry
// 0x0020, which is one of two things by body (the Sony tag tables of
// general metadata libraries):
//   a plain block (the "focus information" of DSLR-A230/290/330/380/390/850/
//     900): the count at 0x0846 from the block's start;
//   an index of sub-blocks (the "more information" of DSLR-A450/500/550/560/
//     580, SLT-A33/35/55(V), NEX-3/5/C3/VG10(E)): the count in sub-block
//     0x0201, at 0x014A for the DSLR-A450/500/550, at 0x0125 for the others.
// The field is 32 bits, little-endian; its low 24 bits are the count (the
// tables name a 32-bit ShutterCount "only valid for some DSLR models"; the
// models and the 24 bits are this program's decision); 0 and 0xFFFFFF are
// no count (RecordedCount), a missing entry or field is damage.
//
// The index's layout is not documented; the bytes of SLT-A55V files show it:
// a 16-bit entry count, 16 bits of unknown use, then 4-byte entries of a
// 16-bit sub-block ID and the 16-bit offset of the sub-block from the
// block's start, in the note's byte order. ID 0xFFFF marks an unused entry.
// No length is stored: a sub-block ends where the next one begins, or at
// the block's end.
#include "examine/makernote/sony_plain.h"

#include <algorithm>

namespace {

constexpr std::uint16_t kTagBlock = 0x0020;
constexpr std::uint32_t kCountBits = 0xFFFFFF;

enum class Form { kPlain, kIndex };

struct PlainLayout {
    const char* model;
    Form form;
    std::uint16_t offset;  // in the block, or in the index's sub-block 0x0201
};

constexpr PlainLayout kLayouts[] = {
    {"DSLR-A230", Form::kPlain, 0x0846}, {"DSLR-A290", Form::kPlain, 0x0846}, {"DSLR-A330", Form::kPlain, 0x0846},
    {"DSLR-A380", Form::kPlain, 0x0846}, {"DSLR-A390", Form::kPlain, 0x0846}, {"DSLR-A850", Form::kPlain, 0x0846},
    {"DSLR-A900", Form::kPlain, 0x0846},
    {"DSLR-A450", Form::kIndex, 0x014A}, {"DSLR-A500", Form::kIndex, 0x014A}, {"DSLR-A550", Form::kIndex, 0x014A},
    {"DSLR-A560", Form::kIndex, 0x0125}, {"DSLR-A580", Form::kIndex, 0x0125}, {"SLT-A33", Form::kIndex, 0x0125},
    {"SLT-A35", Form::kIndex, 0x0125},   {"SLT-A55", Form::kIndex, 0x0125},   {"SLT-A55V", Form::kIndex, 0x0125},
    {"NEX-3", Form::kIndex, 0x0125},     {"NEX-5", Form::kIndex, 0x0125},     {"NEX-C3", Form::kIndex, 0x0125},
    {"NEX-VG10", Form::kIndex, 0x0125},  {"NEX-VG10E", Form::kIndex, 0x0125},
};

constexpr std::uint16_t kSubBlockWithCount = 0x0201;
constexpr std::uint16_t kUnusedEntry = 0xFFFF;
constexpr std::uint64_t kIndexEntriesAt = 4;

// Sub-block `id` of the index `block`, up to where the next sub-block begins.
Span SubBlock(Span block, bool little, std::uint16_t id) {
    const std::optional<std::uint16_t> listed = block.U16(0, little);
    if (!listed || block.size() < kIndexEntriesAt) return Span();
    // Entries past the block's end are not there, whatever the count says.
    const std::uint64_t entries = std::min<std::uint64_t>(*listed, (block.size() - kIndexEntriesAt) / 4);
    std::optional<std::uint64_t> start;
    for (std::uint64_t i = 0; i < entries && !start; ++i) {
        const std::uint64_t at = kIndexEntriesAt + 4 * i;
        if (block.U16(at, little) == id) start = block.U16(at + 2, little);
    }
    if (!start) return Span();
    std::uint64_t end = block.size();
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t at = kIndexEntriesAt + 4 * i;
        const std::optional<std::uint16_t> other = block.U16(at + 2, little);
        if (block.U16(at, little) != kUnusedEntry && other && *other > *start && *other < end) end = *other;
    }
    return start < end ? block.Slice(*start, end - *start) : Span();
}

const PlainLayout* LayoutOf(std::string_view model) {
    for (const PlainLayout& each : kLayouts)
        if (model == each.model) return &each;
    return nullptr;
}

}  // namespace

bool IsPlainCountBody(std::string_view model) { return LayoutOf(model) != nullptr; }

bool ReadSonyPlainCount(std::string_view model, const tiff::Ifd& ifd, const tiff::OffsetBase& base,
                        ShutterCounts* counts) {
    const PlainLayout* layout = LayoutOf(model);
    if (layout == nullptr) return false;
    counts->count = std::nullopt;
    counts->why = NoCountReason::kDamaged;
    tiff::Entry entry;
    if (!tiff::FindBytesEntry(ifd, kTagBlock, 0, UINT32_MAX, &entry)) return true;
    Span block = tiff::EntryData(entry, base);
    if (layout->form == Form::kIndex) block = SubBlock(block, ifd.little, kSubBlockWithCount);
    if (const std::optional<std::uint32_t> field = block.U32(layout->offset, true)) {
        counts->why = NoCountReason::kNone;
        counts->count = RecordedCount(*field & kCountBits, kCountBits, counts);
    }
    return true;
}
