// Pentax maker notes: "AOC\0" and two byte-order bytes ("MM", "II" or two
// spaces) before the IFD, or "PENTAX \0" and "MM"/"II" (newer bodies, and
// the private data of the DNG files they write). The bytes named are not
// always the order the IFD is written in, so the order is the one in which
// the IFD reads as one. Ricoh's bodies of Pentax make (the GR III) write
// "RICOH\0" and "II"/"MM", the IFD at once after them, in the Pentax layout
// (the makers' note types of general metadata libraries); Ricoh's other
// notes ("RICOH\0" with other bytes, "Ricoh\0") are another family.
//
// The count is entry 0x005D, four bytes holding a big-endian number
// enciphered with the entries 0x0006 (date: year as 2 big-endian bytes,
// month, day) and 0x0007 (time: hour, minute, second): XOR with the date as a
// big-endian number, and with the complement of the time, padded by a zero
// byte, as a big-endian number. The three values are all stored inside
// their entries, so the note's odd offset bases never matter here.
//
// A count deciphered with doubtful keys would be a guess: the keys are
// trusted only when each is there once, of its documented type and length
// (date undef[4], time undef[3]; BYTE is taken as UNDEFINED's equal) and a
// real date and time from 1990 on. Otherwise the note gives no count and
// says why (kCipherKeysDoubtful). A count entry there more than once, or of
// another shape, is damage; a deciphered 0 or 0xFFFFFFFF is no count
// (RecordedCount).
//
// The offsets in an "AOC\0" note count from the TIFF around it: where an
// editor moved the note (OffsetsPointBeforeTheirIfd), the count, whose
// entries all hold their values inside, is still the note's own, and says
// so (kCaveatNoteMoved); the serial number, which lies where an offset
// points, is not read.
#include "examine/makernote/pentax.h"

namespace {

using tiff::Entry;

constexpr std::uint16_t kTagDate = 0x0006;
constexpr std::uint16_t kTagTime = 0x0007;
constexpr std::uint16_t kTagShutterCount = 0x005D;
constexpr std::uint16_t kTagSerialNumber = 0x0229;
constexpr int kFirstYear = 1990;  // before any digital body with this cipher

bool IsRicohNote(Span note) { return note.Holds(0, "RICOH\0", 6); }

// Whether the note's offsets count from the TIFF around it ("AOC\0"), so that
// moving the note leaves them behind.
bool IsMovable(const MakerNote& note) { return note.note.Holds(0, "AOC\0", 4); }

// The note's IFD, in the byte order in which it reads as one.
bool FindPentaxIfd(const MakerNote& note, tiff::Ifd* ifd) {
    const Span bytes = note.note;
    std::uint64_t ifdOffset = 0;
    std::uint64_t orderAt = 0;
    if (!HasPentaxHeader(bytes)) return false;
    if (bytes.Holds(0, "AOC\0", 4)) {
        ifdOffset = 6;
        orderAt = 4;
        if (!bytes.Holds(4, "MM", 2) && !bytes.Holds(4, "II", 2) && !bytes.Holds(4, "  ", 2)) return false;
    } else if (IsRicohNote(bytes)) {
        ifdOffset = 8;
        orderAt = 6;
    } else {
        ifdOffset = 10;
        orderAt = 8;
        if (!bytes.Holds(8, "MM", 2) && !bytes.Holds(8, "II", 2)) return false;
    }
    const bool named = bytes.Holds(orderAt, "MM", 2) || bytes.Holds(orderAt, "II", 2);
    const bool preferLittle = named ? bytes.Holds(orderAt, "II", 2) : note.little;
    bool little = false;
    if (!tiff::FindIfdOrder(bytes, ifdOffset, preferLittle, &little)) return false;
    *ifd = tiff::Ifd{bytes, little, ifdOffset};
    return true;
}

// The entry `tag` when the IFD holds it once, as `count` bytes.
bool FindSoleBytes(const tiff::Ifd& ifd, std::uint16_t tag, std::uint32_t count, Entry* entry) {
    return tiff::FindSoleEntry(ifd, tag, entry) && (entry->type == tiff::kTypeUndefined || entry->type == tiff::kTypeByte) &&
           entry->count == count;
}

// Whether the date and time keys name a moment that can have been.
bool Plausible(const Entry& date, const Entry& time) {
    const int year = *date.value.U16(0, false), month = *date.value.U8(2), day = *date.value.U8(3);
    const int hour = *time.value.U8(0), minute = *time.value.U8(1), second = *time.value.U8(2);
    return year >= kFirstYear && IsRealDate(year, month, day) && hour <= 23 && minute <= 59 && second <= 59;
}

}  // namespace

bool HasPentaxHeader(Span note) {
    return note.Holds(0, "AOC\0", 4) || note.Holds(0, "PENTAX \0", 8) ||
           (IsRicohNote(note) && (note.Holds(6, "II", 2) || note.Holds(6, "MM", 2)));
}

ShutterCounts ReadPentaxNote(const MakerNote& note) {
    tiff::Ifd ifd;
    ShutterCounts counts;
    Entry date, time, count;
    if (!HasPentaxHeader(note.note)) return counts;
    if (!FindPentaxIfd(note, &ifd)) {
        counts.why = NoCountReason::kDamaged;
        return counts;
    }
    if (!tiff::FindEntry(ifd, kTagShutterCount, &count)) return counts;
    if (!FindSoleBytes(ifd, kTagShutterCount, 4, &count)) {
        counts.why = NoCountReason::kDamaged;
        return counts;
    }
    // The values lie inside their entries (four bytes at most), in hand.
    if (!FindSoleBytes(ifd, kTagDate, 4, &date) || !FindSoleBytes(ifd, kTagTime, 3, &time) || !Plausible(date, time)) {
        counts.why = NoCountReason::kCipherKeysDoubtful;
        return counts;
    }
    const std::uint32_t timeKey = *time.value.U32(0, false) & 0xFFFFFF00;
    counts.count =
        RecordedCount(*count.value.U32(0, false) ^ *date.value.U32(0, false) ^ ~timeKey, 0xFFFFFFFF, &counts);
    if (counts.count && IsMovable(note) && OffsetsPointBeforeTheirIfd(note, ifd)) counts.caveats |= kCaveatNoteMoved;
    return counts;
}

// Text longer than 4 bytes lies where the entry's offset points: counted
// from the start of a "PENTAX \0" note, from the enclosing TIFF for "AOC\0".
void ReadPentaxFacts(const MakerNote& note, CameraFacts* facts) {
    tiff::Ifd ifd;
    Entry entry;
    // Where a Ricoh note's offsets count from is not documented.
    if (IsRicohNote(note.note) || !FindPentaxIfd(note, &ifd) || !tiff::FindEntry(ifd, kTagSerialNumber, &entry)) return;
    if (entry.type != tiff::kTypeAscii || (IsMovable(note) && OffsetsPointBeforeTheirIfd(note, ifd))) return;
    const tiff::OffsetBase base = note.note.Holds(0, "PENTAX \0", 8) ? tiff::OffsetBase{note.note, 0} : note.base;
    SetFactText(facts->serial, tiff::EntryData(entry, base));
}
