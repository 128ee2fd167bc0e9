// Sony maker notes: "SONY DSC \0\0\0" or "SONY CAM \0\0\0" before the IFD,
// or (in some raw files of a Make beginning "SONY") the IFD at once. Value
// offsets count from the enclosing TIFF, as in the Exif IFD.
//
// Entry 0x9050 is a block enciphered byte by byte: a byte b below 249 is
// stored as b^3 mod 249 (a one-to-one map, as 3 is prime to both 2 and 82),
// bytes 249 to 255 are stored as they are. Deciphered, it holds a
// little-endian 32-bit field whose low 24 bits are a counter, at a place
// that depends on the body:
//   0x32  SLT and NEX bodies (but the older ones below), ILCA-68/77M2, ILCE-3000/3500/5000/5100/6000/7/
//         7S/7M2/QX1: every exposure. (Documented to wrap at 65536 on the
//         ILCE-7R, which is therefore left out.)
//   0x3A  ILCE-6100(A)/6300/6400(A)/6500/6600/7C/7M3/7RM2/7RM3(A)/7RM4(A)/
//         7SM2/9/9M2, ILCA-99M2, ZV-E10 and ILCE-1/7M4/7RM5/7SM3, ILME-FX3:
//         every exposure. (The ILCE-6100A and 6400A are named as Sony's model
//         list in the tag tables names them.)
//   0x0A  ILCE-6700/7CM2/7CR, ILME-FX2, and ILCE-1M2 and ILCE-7M5 when the
//         deciphered block begins with five zero bytes: mechanical shutter
//         releases only. (The tag tables document the first three; the
//         others are this program's decision, after a user's report of
//         ILCE-7M5 files whose block begins with zero bytes.)
// Older bodies keep a count unenciphered in entry 0x0020 (sony_plain.cpp).
// Any other body: no count. A listed body's note without its block, or too
// short for the field, is damaged; a field of 0 or 0xFFFFFF is no count
// (RecordedCount). The value offsets count from the TIFF around the note:
// where an editor moved it (OffsetsPointBeforeTheirIfd) the block is not
// where they point, and the note cannot be read.
#include "examine/makernote/sony.h"

#include <array>

#include "examine/makernote/sony_plain.h"

namespace {

using tiff::Entry;

constexpr std::uint16_t kTagCipherBlock = 0x9050;

enum class Counter { kAll, kMechanical };

struct Layout {
    const char* model;
    std::uint16_t offset;
    Counter counter;
    unsigned leadingZeros;  // the layout holds only when the deciphered block begins with this many zero bytes
};

constexpr Layout kLayouts[] = {
    {"ILCA-68", 0x32, Counter::kAll, 0},     {"ILCA-77M2", 0x32, Counter::kAll, 0},
    {"ILCE-3000", 0x32, Counter::kAll, 0},   {"ILCE-3500", 0x32, Counter::kAll, 0},
    {"ILCE-5000", 0x32, Counter::kAll, 0},   {"ILCE-5100", 0x32, Counter::kAll, 0},
    {"ILCE-6000", 0x32, Counter::kAll, 0},   {"ILCE-7", 0x32, Counter::kAll, 0},
    {"ILCE-7S", 0x32, Counter::kAll, 0},     {"ILCE-7M2", 0x32, Counter::kAll, 0},
    {"ILCE-QX1", 0x32, Counter::kAll, 0},

    {"ILCE-6100", 0x3A, Counter::kAll, 0},   {"ILCE-6100A", 0x3A, Counter::kAll, 0},
    {"ILCE-6300", 0x3A, Counter::kAll, 0},   {"ILCE-6400", 0x3A, Counter::kAll, 0},
    {"ILCE-6400A", 0x3A, Counter::kAll, 0},  {"ILCE-6500", 0x3A, Counter::kAll, 0},
    {"ILCE-6600", 0x3A, Counter::kAll, 0},   {"ILCE-7C", 0x3A, Counter::kAll, 0},
    {"ILCE-7M3", 0x3A, Counter::kAll, 0},    {"ILCE-7RM2", 0x3A, Counter::kAll, 0},
    {"ILCE-7RM3", 0x3A, Counter::kAll, 0},   {"ILCE-7RM3A", 0x3A, Counter::kAll, 0},
    {"ILCE-7RM4", 0x3A, Counter::kAll, 0},   {"ILCE-7RM4A", 0x3A, Counter::kAll, 0},
    {"ILCE-7SM2", 0x3A, Counter::kAll, 0},   {"ILCE-9", 0x3A, Counter::kAll, 0},
    {"ILCE-9M2", 0x3A, Counter::kAll, 0},    {"ILCA-99M2", 0x3A, Counter::kAll, 0},
    {"ZV-E10", 0x3A, Counter::kAll, 0},      {"ILCE-1", 0x3A, Counter::kAll, 0},
    {"ILCE-7M4", 0x3A, Counter::kAll, 0},    {"ILCE-7RM5", 0x3A, Counter::kAll, 0},
    {"ILCE-7SM3", 0x3A, Counter::kAll, 0},   {"ILME-FX3", 0x3A, Counter::kAll, 0},

    {"ILCE-6700", 0x0A, Counter::kMechanical, 0}, {"ILCE-7CM2", 0x0A, Counter::kMechanical, 0},
    {"ILCE-7CR", 0x0A, Counter::kMechanical, 0},  {"ILME-FX2", 0x0A, Counter::kMechanical, 0},
    {"ILCE-1M2", 0x0A, Counter::kMechanical, 5},  {"ILCE-7M5", 0x0A, Counter::kMechanical, 5},
};

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

const Layout* LayoutFor(std::string_view model) {
    static const Layout kSltNex = {"", 0x32, Counter::kAll, 0};
    if (StartsWith(model, "SLT-") || StartsWith(model, "NEX-")) return &kSltNex;
    for (const Layout& layout : kLayouts) {
        if (model == layout.model) return &layout;
    }
    return nullptr;
}

// The inverse of b -> b^3 mod 249 for b below 249; bytes from 249 stand for themselves.
const std::array<unsigned char, 256>& DecipherTable() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (unsigned b = 0; b < 256; ++b) t[b] = static_cast<unsigned char>(b);
        for (unsigned b = 0; b < 249; ++b) t[b * b * b % 249] = static_cast<unsigned char>(b);
        return t;
    }();
    return table;
}

}  // namespace

bool HasSonyHeader(Span note) { return note.Holds(0, "SONY DSC \0\0\0", 12) || note.Holds(0, "SONY CAM \0\0\0", 12); }

ShutterCounts ReadSonyNote(const MakerNote& note) {
    const Span bytes = note.note;
    std::uint64_t ifdOffset = 0;
    if (HasSonyHeader(bytes)) ifdOffset = 12;
    else if (!StartsWith(note.make, "SONY")) return ShutterCounts();

    ShutterCounts counts;
    bool little = false;
    if (!tiff::FindIfdOrder(bytes, ifdOffset, note.little, &little)) {
        counts.why = NoCountReason::kDamaged;
        return counts;
    }
    const tiff::Ifd ifd{bytes, little, ifdOffset};
    const Layout* layout = LayoutFor(note.model);
    if (layout == nullptr && !IsPlainCountBody(note.model)) return counts;
    if (OffsetsPointBeforeTheirIfd(note, ifd)) {
        counts.why = NoCountReason::kDamaged;
        return counts;
    }
    if (ReadSonyPlainCount(note.model, ifd, note.base, &counts)) return counts;

    Entry entry;
    const Span block =
        tiff::FindBytesEntry(ifd, kTagCipherBlock, 0, UINT32_MAX, &entry) ? tiff::EntryData(entry, note.base) : Span();
    if (!block.Has(layout->offset, 4) || !block.Has(0, layout->leadingZeros)) {
        counts.why = NoCountReason::kDamaged;
        return counts;
    }
    // A block that does not begin as the layout's does is not of that layout.
    const auto& decipher = DecipherTable();
    for (unsigned i = 0; i < layout->leadingZeros; ++i)
        if (decipher[*block.U8(i)] != 0) return counts;

    std::uint32_t value = 0;  // little-endian, low 24 bits
    for (int i = 2; i >= 0; --i) value = value << 8 | decipher[*block.U8(layout->offset + i)];
    (layout->counter == Counter::kAll ? counts.count : counts.mechanical) = RecordedCount(value, 0xFFFFFF, &counts);
    if (counts.mechanical) counts.caveats |= kCaveatMechanicalOnly;
    return counts;
}
