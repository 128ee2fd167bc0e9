// The structured reading on any bytes: the whole-file reader (every
// container, RAF among them), and each maker note reader on the bytes taken
// as a note (the first byte picks the Make and Model it is told, and whether
// the note is a CR3 box, so that every model layout is reached; bit 7 the
// byte order around the note, bit 6 a shifted offset base). Besides what the
// sanitizers catch (every read must stay inside the buffer: libFuzzer hands
// it a heap block of exactly the input's size), the readers are pure (the
// same bytes give the same answer), the camera's facts and the editor's
// name are printable text that ends inside its array, a reading gives a
// count or says why it gives none (never both; caveats only beside a count;
// a readers' reason only one a note can give; 0 never a count), and a
// reading of the input's first bytes only
// (as many as its last byte says, copied to a block of their own) either
// gives everything the reading of the whole input gives, count and facts
// alike, or needs bytes past those it was given and inside the input.
//
// The input is also read as the Exif of a PNG, in both places a PNG keeps
// it: a zTXt raw profile (the bytes as hex text, compressed) and an eXIf
// chunk. Each reads as the same bytes in a WebP's EXIF chunk, every field,
// and a reading of the PNG's first bytes only answers as the whole PNG or
// needs bytes inside it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "examine/structure/structure.h"
#include "examine/makernote/makernote.h"
#include "tests/support/png_bytes.h"

namespace {

struct Camera {
    std::string_view make, model;
    bool inCr3 = false;  // the note read as a CR3 file's CMT3 box
    bool ofOriginalFile = false;  // the note read as a DNG's copy of the original file's
};

// Every model layout of every reader (fuzz/make-seeds' bare notes name them
// by their place here).
const Camera kCameras[] = {
    {"Canon", "Canon EOS-1D"},           {"Canon", "Canon EOS-1DS"},        {"Canon", "Canon EOS-1D Mark II"},
    {"Canon", "Canon EOS-1Ds Mark III"}, {"PENTAX Corporation", "PENTAX K10D"}, {"SONY", "ILCE-1"},
    {"SONY", "ILCA-68"},                 {"SONY", "SLT-A99V"},              {"SONY", "ILCE-7CM2"},
    {"SONY", "ILCE-1M2"},                {"Canon", "Canon EOS R5"},         {"Canon", "Canon EOS R6m2"},
    {"Canon", "Canon PowerShot G5 X Mark II"}, {"Canon", "Canon PowerShot G5 X Mark II", true},
    {"SONY", "DSLR-A900"},               {"SONY", "DSLR-A500"},             {"SONY", "SLT-A55V"},
    {"SONY", "ILCE-7M5"},                {"SONY", "ILME-FX2"},              {"FUJIFILM", "X-T3"},
    {"MAKER CORPORATION", "MAKER D850"}, {"RICOH IMAGING COMPANY, LTD.", "RICOH GR III"},
    {"Canon", "Canon PowerShot G5 X Mark II", false, true},
};

void Check(bool holds) {
    if (!holds) std::abort();
}

void CheckText(const char* text, std::size_t capacity) {
    const std::size_t length = strnlen(text, capacity);
    Check(length < capacity);
    for (std::size_t i = 0; i < length; ++i) Check(text[i] >= 0x20 && text[i] < 0x7F);
}

void CheckFacts(const CameraFacts& camera) {
    for (const char* fact : {camera.make, camera.model, camera.serial, camera.taken, camera.firmware})
        CheckText(fact, fact == camera.taken ? sizeof camera.taken : sizeof camera.make);
}

// Everything each maker note reader gives for the note, reader by reader
// (the table of makernote.h), as if it were the reader the note chose.
struct NoteReading {
    std::vector<ShutterCounts> counts;
    std::vector<CameraFacts> facts;
    bool operator==(const NoteReading& other) const { return counts == other.counts && facts == other.facts; }
};

NoteReading ReadNote(const MakerNote& note) {
    NoteReading reading;
    for (std::size_t i = 0; i < kMakerNoteReaderCount; ++i) {
        const MakerNoteReader& reader = kMakerNoteReaders[i];
        const ShutterCounts counts = reader.ReadCounts(note);
        const std::string_view family = reader.family;
        if (family == "Sony")
            Check((!counts.count || *counts.count <= 0xFFFFFF) && (!counts.mechanical || *counts.mechanical <= 0xFFFFFF));
        // Only Fujifilm's image count can be set back, and it has 15 bits.
        Check(counts.countResets == (family == "Fujifilm" && counts.count.has_value()));
        if (family == "Fujifilm") Check(!counts.count || *counts.count <= 0x7FFF);
        // A count is given or why there is none is said, never both; the
        // readers say only why a note they read gives none, and caveats only
        // beside a count.
        Check(!(counts.Any() && counts.why != NoCountReason::kNone));
        Check(counts.why == NoCountReason::kNone || counts.why == NoCountReason::kDamaged ||
              counts.why == NoCountReason::kCipherKeysDoubtful || counts.why == NoCountReason::kRecordedZero ||
              counts.why == NoCountReason::kRecordedUnset);
        Check(counts.Any() || counts.caveats == 0);
        // A recorded 0 is never a count.
        Check(counts.count != 0u && counts.mechanical != 0u);
        CameraFacts facts;
        if (reader.ReadFacts != nullptr) reader.ReadFacts(note, &facts);
        CheckFacts(facts);
        reading.counts.push_back(counts);
        reading.facts.push_back(facts);
    }
    // And as the note's own reader, chosen by its header or the Make.
    CameraFacts facts;
    reading.counts.push_back(ReadMakerNote(note, true, &facts));
    reading.facts.push_back(facts);
    return reading;
}

// The note at byte 1 of `bytes`, of which the first `loaded` are in hand
// (all of them when `reading` is null).
MakerNote NoteOf(const std::uint8_t* bytes, std::size_t size, BytesInHand* reading) {
    const Camera& camera = kCameras[(bytes[0] & 0x3F) % (sizeof kCameras / sizeof kCameras[0])];
    MakerNote note;
    note.note = Span{bytes, size, reading}.From(1);
    note.little = (bytes[0] & 0x80) != 0;
    note.base = tiff::OffsetBase{Span{bytes, size, reading}, bytes[0] & 0x40 ? 1000u : 0u};
    note.at = note.base.origin + 1;  // where the note lies, as its offsets count
    note.make = camera.make;
    note.model = camera.model;
    note.inCr3 = camera.inCr3;
    note.ofOriginalFile = camera.ofOriginalFile;
    return note;
}

StructuredReading ReadAll(const std::string& file) {
    return ReadStructure(reinterpret_cast<const unsigned char*>(file.data()), file.size());
}

// A reading of the file's first `loaded` bytes, copied to a block of their own.
void CheckFirstBytes(const std::string& file, std::size_t loaded, const StructuredReading& whole) {
    const std::vector<std::uint8_t> prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(loaded));
    const StructurePass pass = ReadStructurePass(prefix.data(), prefix.size(), file.size());
    if (pass.needEnd == 0) Check(pass.reading == whole);
    else Check(pass.needEnd > loaded && pass.needEnd <= file.size());
}

void CheckAsPngExif(const std::uint8_t* data, std::size_t size) {
    const std::string exif(reinterpret_cast<const char*>(data), size);
    const std::string webp = "RIFF" + tiff_bytes::U32(static_cast<std::uint32_t>(size + 12 + (size & 1)), true) + "WEBP" +
                             "EXIF" + tiff_bytes::U32(static_cast<std::uint32_t>(size), true) + exif +
                             std::string(size & 1, '\0');
    const StructuredReading expected = ReadAll(webp);
    std::vector<std::string> pngs = {png_bytes::Png(png_bytes::Chunk("eXIf", exif))};
    // A raw profile holds at most 128 KiB (png.cpp).
    if (size <= 128 * 1024) pngs.push_back(png_bytes::Png(png_bytes::Ztxt(png_bytes::kExifKeyword, png_bytes::RawProfileText(exif))));
    for (const std::string& png : pngs) {
        const StructuredReading reading = ReadAll(png);
        Check(reading == expected);
        CheckFirstBytes(png, 1 + (png.size() - 1) * (size == 0 ? 0 : data[size - 1]) / 255, reading);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const StructuredReading reading = ReadStructure(data, size);
    Check(ReadStructure(data, size) == reading);
    CheckFacts(reading.camera);
    CheckText(reading.editedWith, sizeof reading.editedWith);
    CheckText(reading.originalFile, sizeof reading.originalFile);
    Check(!reading.counts.countResets || reading.counts.count);
    // Every reading without a count says why; one with a count says no reason, and caveats only with one.
    Check(reading.counts.Any() == (reading.counts.why == NoCountReason::kNone));
    Check(reading.counts.Any() || reading.counts.caveats == 0);
    Check(!reading.usbCounter.has_value() || reading.counts.why == NoCountReason::kBodyRecordsNone);
    Check((reading.format != nullptr) == (reading.counts.why == NoCountReason::kFormatNotRead));
    Check(reading.knownContainer || reading.counts.why == NoCountReason::kFormatNotRead ||
          reading.counts.why == NoCountReason::kNotAPhoto);

    CheckAsPngExif(data, size);
    if (size == 0) return 0;
    const std::size_t loaded = 1 + (size - 1) * data[size - 1] / 255;
    const std::vector<std::uint8_t> prefix(data, data + loaded);
    const StructurePass pass = ReadStructurePass(prefix.data(), prefix.size(), size);
    if (pass.needEnd == 0) Check(pass.reading == reading);
    else Check(pass.needEnd > loaded && pass.needEnd <= size);
    // The container is known by its first 16 bytes (RAF's magic), even where the rest is not in hand.
    if (loaded >= 16) Check(pass.reading.knownContainer == reading.knownContainer);

    // Each maker note reader, on the whole input and on its first bytes.
    const NoteReading whole = ReadNote(NoteOf(data, size, nullptr));
    Check(ReadNote(NoteOf(data, size, nullptr)) == whole);
    BytesInHand partial{prefix.data(), loaded};
    const NoteReading fromPrefix = ReadNote(NoteOf(prefix.data(), size, &partial));
    if (partial.needEnd == 0) Check(fromPrefix == whole);
    else Check(partial.needEnd > loaded && partial.needEnd <= size);
    return 0;
}
