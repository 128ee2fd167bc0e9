// The structured count reading on any bytes: the whole-file reader, and each
// maker note reader on the bytes taken as a note (the first byte picks the
// Make and Model it is told, so that every model layout is reached; bit 7 the
// byte order around the note, bit 6 a shifted offset base). Besides
// what the sanitizers catch (every read must stay inside the buffer:
// libFuzzer hands it a heap block of exactly the input's size), the readers
// are pure (the same bytes give the same answer), the whole-file count is the
// `count` of the counters, a Sony counter fits its 24 bits, and a pass over
// the input's first bytes (as many as its last byte says, copied to a block
// of their own) either answers as the whole input does or needs bytes past
// those it was given and inside the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "examine/exif.h"
#include "examine/makernote.h"

namespace {

struct Camera {
    std::string_view make, model;
};

const Camera kCameras[] = {
    {"Canon", "Canon EOS-1D"},           {"Canon", "Canon EOS-1DS"},        {"Canon", "Canon EOS-1D Mark II"},
    {"Canon", "Canon EOS-1Ds Mark III"}, {"PENTAX Corporation", "PENTAX K10D"}, {"SONY", "ILCE-1"},
    {"SONY", "ILCA-68"},                 {"SONY", "SLT-A99V"},              {"SONY", "ILCE-7CM2"},
    {"SONY", "ILCE-1M2"},
};

void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ShutterCounts counts = ReadStructuredCounts(data, size);
    Check(ReadStructuredCounts(data, size) == counts);
    Check(ReadStructuredCount(data, size) == counts.count);
    ReadCountFromTiff(data, size);
    // The camera's facts are printable text that ends inside its array.
    const StructuredReading reading = ReadStructure(data, size);
    Check(reading.counts == counts);
    for (const char* fact : {reading.camera.make, reading.camera.model, reading.camera.serial, reading.camera.taken}) {
        const std::size_t capacity = fact == reading.camera.taken ? sizeof reading.camera.taken : sizeof reading.camera.make;
        const std::size_t length = strnlen(fact, capacity);
        Check(length < capacity);
        for (std::size_t i = 0; i < length; ++i) Check(fact[i] >= 0x20 && fact[i] < 0x7F);
    }

    if (size == 0) return 0;
    const std::size_t loaded = 1 + (size - 1) * data[size - 1] / 255;
    const std::vector<std::uint8_t> prefix(data, data + loaded);
    const StructurePass pass = ReadStructurePass(prefix.data(), prefix.size(), size);
    Check(pass.needEnd == 0 ? pass.reading.counts == counts : pass.needEnd > loaded && pass.needEnd <= size);

    const Camera& camera = kCameras[(data[0] & 0x3F) % (sizeof kCameras / sizeof kCameras[0])];
    MakerNote note;
    note.note = tiff::Span{data + 1, size - 1};
    note.little = (data[0] & 0x80) != 0;
    note.base = tiff::OffsetBase{tiff::Span{data, size}, data[0] & 0x40 ? 1000u : 0u};
    note.make = camera.make;
    note.model = camera.model;
    for (ShutterCounts (*read)(const MakerNote&) : {ReadCanonNote, ReadPentaxNote, ReadSonyNote}) {
        const ShutterCounts once = read(note);
        Check(read(note) == once);
        if (read == ReadSonyNote) Check((!once.count || *once.count <= 0xFFFFFF) && (!once.mechanical || *once.mechanical <= 0xFFFFFF));
    }
    return 0;
}
