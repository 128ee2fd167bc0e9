// The table of maker notes, through whole files: IFD0's Make and Model and
// a note's header choose the reader, the Exif IFD and the DNG private data
// lead to each maker's note, and a serial number beyond the first block is
// read where it lies. (Each family's own cases are in a file of its own:
// canon_test.cpp, fujifilm_test.cpp, named_tiff_test.cpp, pentax_test.cpp,
// sony_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "examine/structure/structure.h"
#include "examine/makernote/makernote.h"
#include "tests/support/note_bytes.h"

namespace {

using namespace note_bytes;

// ---------------------------------------------------------------- whole files

std::string Ascii(const std::string& text) { return text + '\0'; }

// A TIFF: IFD0 with Make, Model and the Exif IFD; the Exif IFD with the maker
// note; then the note. The note's own offsets must count from the TIFF, so
// it is built by `note(at)` for the offset it lands at.
std::string ExifFile(bool little, const std::string& make, const std::string& model,
                     const std::function<std::string(std::uint32_t)>& note) {
    return tiff_bytes::CameraTiff(little, make, model, note);
}

ShutterCounts ReadFile(const std::string& file) {
    return ReadStructure(reinterpret_cast<const unsigned char*>(file.data()), file.size()).counts;
}

std::string CanonNoteAt(std::uint32_t at, bool little) {
    std::string note = CanonNote(0x0D, 7, CameraInfo(U32(4337, little)), little);
    note.replace(2 + 12 + 8, 4, U32(30 + at, little));
    return note;
}

TEST(MakerNotesInFiles, EachMakerByMakeModelAndHeader) {
    for (const bool little : {true, false}) {
        const auto sony = [&](std::uint32_t at) { return SonyNoteAt(at, 0x3A, 361, little); };
        const auto sonyMechanical = [&](std::uint32_t at) { return SonyNoteAt(at, 0x0A, 88, little); };
        const auto canon = [&](std::uint32_t at) { return CanonNoteAt(at, little); };
        const auto pentax = [&](std::uint32_t) { return Aoc(little ? "II" : "MM", PentaxFields(5161), little); };
        const ShutterCounts bodyRecordsNone{kNone, kNone, false, NoCountReason::kBodyRecordsNone};
        EXPECT_EQ(ReadFile(ExifFile(little, "SONY", "ILCE-1", sony)), (ShutterCounts{361, kNone}));
        EXPECT_EQ(ReadFile(ExifFile(little, "SONY", "ILCE-7CM2", sonyMechanical)),
                  (ShutterCounts{kNone, 88, false, NoCountReason::kNone, kCaveatMechanicalOnly}));
        EXPECT_EQ(ReadFile(ExifFile(little, "SONY", "ILCE-9M3", sony)), bodyRecordsNone);
        EXPECT_EQ(ReadFile(ExifFile(little, "Canon", "Canon EOS-1Ds Mark III", canon)), (ShutterCounts{4338, kNone}));
        EXPECT_EQ(ReadFile(ExifFile(little, "Canon", "Canon EOS-1D Mark III", canon)), bodyRecordsNone);
        EXPECT_EQ(ReadFile(ExifFile(little, "PENTAX Corporation ", "PENTAX K10D        ", pentax)),
                  (ShutterCounts{5161, kNone}));
        // The count of the whole file is the all-release one.
        const std::string file = ExifFile(little, "SONY", "ILCE-7CM2", sonyMechanical);
        EXPECT_EQ(ReadStructure(reinterpret_cast<const unsigned char*>(file.data()), file.size()).counts.count, kNone);
    }
}

// DNG: the note of the raw file it was made from in IFD0's private data,
// "Adobe\0MakN", length, byte order, the note's offset in that file; or a
// camera's own note there.
TEST(MakerNotesInFiles, DngPrivateData) {
    const std::uint32_t originalAt = 5000;
    const std::string sonyNote = SonyNoteAt(originalAt, 0x3A, 999, true);
    const std::string makN = std::string("Adobe\0MakN", 10) + U32(static_cast<std::uint32_t>(6 + sonyNote.size()), false) + "II" +
                             U32(originalAt, false) + sonyNote;
    const std::string pentax = std::string("PENTAX \0MM", 10) + Ifd(PentaxFields(115), false);
    for (const auto& [make, model, data, count] :
         {std::make_tuple("SONY", "ILCE-1", makN, Count(999)), std::make_tuple("PENTAX", "PENTAX K-30", pentax, Count(115)),
          std::make_tuple("SONY", "ILCE-1", makN.substr(0, makN.size() - 200), kNone)}) {
        const std::string makeText = Ascii(make), modelText = Ascii(model);
        const std::uint32_t makeAt = 8 + 2 + 3 * 12 + 4;
        const std::uint32_t modelAt = makeAt + static_cast<std::uint32_t>(makeText.size());
        const std::uint32_t dataAt = modelAt + static_cast<std::uint32_t>(modelText.size());
        const std::string file = "MM" + U16(42, false) + U32(8, false) +
                                 Ifd({{0x010F, 2, static_cast<std::uint32_t>(makeText.size()), U32(makeAt, false)},
                                      {0x0110, 2, static_cast<std::uint32_t>(modelText.size()), U32(modelAt, false)},
                                      {0xC634, 1, static_cast<std::uint32_t>(data.size()), U32(dataAt, false)}},
                                     false) +
                                 makeText + modelText + data;
        EXPECT_EQ(ReadFile(file).count, count) << make << " " << data.size();
    }
}

// A note in the file's first block whose serial number text lies further on,
// as Pentax notes place it: in the Exif IFD's note (offsets counting from the
// TIFF) and in a DNG's private data (offsets counting from the note), at
// several distances and with the file ending there or much later. The
// reading by passes asks for the text's bytes and finds the serial the whole
// file gives.
TEST(MakerNotesInFiles, SerialBeyondTheFirstBlock) {
    for (const std::uint32_t distance : {20u << 10, 300u << 10, 3u << 20}) {
        for (const std::size_t padding : {std::size_t{0}, std::size_t{5} << 20}) {
            const std::string serial = "SN" + std::to_string(distance);
            const auto withSerial = [&](std::uint32_t serialAt) {
                std::vector<Field> fields = PentaxFields(5161);
                fields.push_back({0x0229, 2, static_cast<std::uint32_t>(serial.size() + 1), U32(serialAt, true)});
                return fields;
            };
            const auto exifNote = [&](std::uint32_t at) {
                const std::string note = Aoc("II", withSerial(at + distance), true);
                return note + std::string(distance - note.size(), '\0') + Ascii(serial);
            };
            std::string dngNote = std::string("PENTAX \0II", 10) + Ifd(withSerial(distance), true);
            dngNote += std::string(distance - dngNote.size(), '\0') + Ascii(serial);
            const std::string makeText = Ascii("PENTAX"), modelText = Ascii("PENTAX K-30");
            const std::uint32_t makeAt = 8 + 2 + 3 * 12 + 4, modelAt = makeAt + 7, dataAt = modelAt + 12;
            const std::string dng = "II" + U16(42, true) + U32(8, true) +
                                    Ifd({{0x010F, 2, 7, U32(makeAt, true)},
                                         {0x0110, 2, 12, U32(modelAt, true)},
                                         {0xC634, 1, static_cast<std::uint32_t>(dngNote.size()), U32(dataAt, true)}},
                                        true) +
                                    makeText + modelText + dngNote;
            for (std::string file : {ExifFile(true, "PENTAX Corporation", "PENTAX K10D", exifNote), dng}) {
                file += std::string(padding, '\0');
                const StructuredReading whole =
                    ReadStructure(reinterpret_cast<const unsigned char*>(file.data()), file.size());
                EXPECT_EQ(whole.counts.count, 5161u);
                EXPECT_EQ(std::string(whole.camera.serial), serial);
                EXPECT_TRUE(ReadInPasses(file) == whole) << distance << " " << padding << " " << whole.camera.model;
            }
        }
    }
}

}  // namespace
