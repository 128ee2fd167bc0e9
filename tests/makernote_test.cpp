// The Canon note's older layouts, built byte by byte so that the field's
// place shows, with their boundaries (truncated blocks, unknown models,
// wrong types and counts, values at the field's limits); then whole files,
// where the Exif IFD and the DNG private data lead to each maker's note.
// (Pentax, Sony, Fujifilm and the newer Canon layouts have files of their own.)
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
#include "tests/note_bytes.h"

namespace {

using namespace note_bytes;

// ---------------------------------------------------------------- Canon

// A Canon note: the IFD at once, then the value of its one entry.
std::string CanonNote(std::uint16_t tag, std::uint16_t type, const std::string& value, bool little) {
    const unsigned size = type == 3 || type == 8 ? 2 : type == 4 ? 4 : 1;
    const std::uint32_t count = static_cast<std::uint32_t>(value.size() / size);
    const std::uint32_t valueAt = 2 + 2 * 12 + 4;
    return Ifd({{0x0001, 3, 1, U32(0, little)}, {tag, type, count, U32(valueAt, little)}}, little) + value;
}

// File information: 9 16-bit values, bytes 2-5 as given.
std::string FileInfo(const std::string& bytes2to5) { return std::string(2, '\x12') + bytes2to5 + std::string(12, '\0'); }

// Camera information of `size` bytes with `stored` (4 bytes) at 0x176.
std::string CameraInfo(const std::string& stored, std::size_t size = 0x600) {
    std::string info(size, '\0');
    if (size >= 0x17A) info.replace(0x176, 4, stored);
    return info;
}

// Stores the count as the 1D Mark II writes it: two 16-bit values of the
// file information, the high half first, each in the note's byte order.
std::string MarkIIWord(std::uint32_t count, bool little) { return U16(count >> 16, little) + U16(count & 0xFFFF, little); }

TEST(CanonNote, LayoutsByModelOrdersAndBoundaries) {
    const struct {
        const char* name;
        std::string note;
        bool little;
        const char* model;
        Count count;
    } cases[] = {
        {"1D, bytes of photo 113", CanonNote(0x93, 3, FileInfo(Bytes({0, 0, 0x03, 0xB5})), false), false,
         "Canon EOS-1D", 949},
        {"1DS, big-endian", CanonNote(0x93, 3, FileInfo(U32(123456, false)), false), false, "Canon EOS-1DS", 123456},
        {"1D, little-endian: not documented", CanonNote(0x93, 3, FileInfo(U32(949, true)), true), true, "Canon EOS-1D",
         kNone},
        {"1D, signed 16-bit values", CanonNote(0x93, 8, FileInfo(U32(949, false)), false), false, "Canon EOS-1D", 949},
        {"1D, file information of LONGs", CanonNote(0x93, 4, FileInfo(U32(949, false)), false), false, "Canon EOS-1D",
         kNone},
        {"1D, file information of 2 values", CanonNote(0x93, 3, U32(949, false), false), false, "Canon EOS-1D", kNone},
        {"1D Mark II, little-endian", CanonNote(0x93, 3, FileInfo(MarkIIWord(70000, true)), true), true,
         "Canon EOS-1D Mark II", 70000},
        {"1Ds Mark II, big-endian", CanonNote(0x93, 3, FileInfo(MarkIIWord(70000, false)), false), false,
         "Canon EOS-1Ds Mark II", 70000},
        {"1D Mark II N, big-endian", CanonNote(0x93, 3, FileInfo(Bytes({0x00, 0x01, 0x11, 0x70})), false), false,
         "Canon EOS-1D Mark II N", 70000},
        {"1D Mark II N, largest", CanonNote(0x93, 3, FileInfo(MarkIIWord(0xFFFFFFFE, true)), true), true,
         "Canon EOS-1D Mark II N", 0xFFFFFFFE},
        // All ones and 0 are no count (recorded-unset, recorded-zero).
        {"1D Mark II N, all ones", CanonNote(0x93, 3, FileInfo(MarkIIWord(0xFFFFFFFF, true)), true), true,
         "Canon EOS-1D Mark II N", kNone},
        {"1D Mark II N, 0", CanonNote(0x93, 3, FileInfo(MarkIIWord(0, true)), true), true, "Canon EOS-1D Mark II N",
         kNone},
        {"1Ds Mark III, bytes of photo 080", CanonNote(0x0D, 7, CameraInfo(U32(4337, true)), true), true,
         "Canon EOS-1Ds Mark III", 4338},
        {"1Ds Mark III, big-endian", CanonNote(0x0D, 7, CameraInfo(U32(4337, false)), false), false,
         "Canon EOS-1Ds Mark III", 4338},
        {"1Ds Mark III, stored 0", CanonNote(0x0D, 7, CameraInfo(U32(0, true)), true), true, "Canon EOS-1Ds Mark III",
         1},
        {"1Ds Mark III, largest", CanonNote(0x0D, 7, CameraInfo(U32(0xFFFFFFFE, true)), true), true,
         "Canon EOS-1Ds Mark III", 0xFFFFFFFF},
        {"1Ds Mark III, one past", CanonNote(0x0D, 7, CameraInfo(U32(0xFFFFFFFF, true)), true), true,
         "Canon EOS-1Ds Mark III", kNone},
        {"1Ds Mark III, info ends inside the field", CanonNote(0x0D, 7, CameraInfo(U32(9, true), 0x179), true), true,
         "Canon EOS-1Ds Mark III", kNone},
        {"1Ds Mark III, info of SHORTs", CanonNote(0x0D, 3, CameraInfo(U32(9, true)), true), true,
         "Canon EOS-1Ds Mark III", kNone},
        {"1D Mark III: documented unreliable", CanonNote(0x0D, 7, CameraInfo(U32(4337, true)), true), true,
         "Canon EOS-1D Mark III", kNone},
        {"5D: none documented", CanonNote(0x0D, 7, CameraInfo(U32(4337, true)), true), true, "Canon EOS 5D", kNone},
        {"1D with camera information only", CanonNote(0x0D, 7, CameraInfo(U32(4337, false)), false), false,
         "Canon EOS-1D", kNone},
    };
    for (const auto& c : cases) {
        const ShutterCounts counts = ReadNote(ReadCanonNote, c.note, c.note.size(), c.little, "Canon", c.model);
        EXPECT_EQ(counts.count, c.count) << c.name;
        EXPECT_EQ(counts.mechanical, kNone) << c.name;
    }
    const std::string note = CanonNote(0x93, 3, FileInfo(U32(949, false)), false);
    EXPECT_EQ(ReadNote(ReadCanonNote, note, note.size(), false, "SONY", "Canon EOS-1D").count, kNone) << "another Make";
    EXPECT_EQ(ReadNote(ReadCanonNote, note, 20, false, "Canon", "Canon EOS-1D").count, kNone) << "IFD cut short";
}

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
