// Canon's notes. The older layouts, built byte by byte so that the field's
// place shows, with their boundaries (truncated blocks, unknown models,
// wrong types and counts, values at the field's limits); then the camera
// information block (maker note entry 0x000D) of mirrorless bodies and a
// compact: where each body keeps its count, in both byte orders, in an Exif
// note and in a CR3 file's CMT3 box, and what gives none.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "examine/makernote/canon.h"
#include "tests/support/note_bytes.h"
#include "tests/support/test_files.h"

namespace {

using namespace note_bytes;
using tiff_bytes::Box;
using tiff_bytes::IfdSize;
using tiff_bytes::TiffHeader;

// ---------------------------------------------------------------- the older layouts

// File information: 9 16-bit values, bytes 2-5 as given.
std::string FileInfo(const std::string& bytes2to5) { return std::string(2, '\x12') + bytes2to5 + std::string(12, '\0'); }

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

// ---------------------------------------------------------------- the camera information of newer bodies

constexpr std::size_t kInfoSize = 0x1200;  // as the R5 writes it

// A camera information block of `size` bytes holding each value (32 bits,
// in the note's order) at its offset.
std::string Info(const std::vector<std::pair<std::size_t, std::uint32_t>>& values, bool little,
                 std::size_t size = kInfoSize) {
    std::string info(size, '\0');
    for (const auto& [at, value] : values)
        if (at < size) info.replace(at, 4, U32(value, little).substr(0, size - at));
    return info;
}

// A Canon note: its IFD (an entry before 0x000D), then the block, whose
// offset is counted from `origin` bytes before the note.
std::string InfoNote(const std::string& info, bool little, std::uint16_t type = 7, std::uint32_t origin = 0) {
    const std::uint32_t count = static_cast<std::uint32_t>(info.size() / (type == 4 ? 4 : 1));
    return Ifd({{0x0001, 3, 1, U32(0, little)}, {0x000D, type, count, U32(origin + IfdSize(2), little)}}, little) + info;
}

ShutterCounts ReadInfo(const std::string& note, bool little, const char* model, bool inCr3 = false) {
    const auto* data = reinterpret_cast<const unsigned char*>(note.data());
    MakerNote reading{Span{data, note.size()}, little, tiff::OffsetBase{Span{data, note.size()}, 0}, "Canon", model};
    reading.inCr3 = inCr3;
    return ReadCanonNote(reading);
}

TEST(CanonCameraInfo, PlacesByBodyOrdersAndBoundaries) {
    // Distinct values at each documented place, so that a body read at
    // another body's place shows.
    const auto everywhere = [](bool little, std::size_t size = kInfoSize) {
        return Info({{0x0293, 659}, {0x0A95, 2709}, {0x0AF1, 12260}, {0x0D29, 47653}, {0x086D, 2157}}, little, size);
    };
    for (const bool little : {true, false}) {
        const struct {
            const char* name;
            std::string note;
            const char* model;
            bool inCr3;
            Count count;
        } cases[] = {
            {"R5", InfoNote(everywhere(little), little), "Canon EOS R5", false, 12260},
            {"R5 in CR3", InfoNote(everywhere(little), little), "Canon EOS R5", true, 12260},
            {"R6", InfoNote(everywhere(little), little), "Canon EOS R6", false, 12260},
            {"R6 Mark II", InfoNote(everywhere(little), little), "Canon EOS R6m2", false, 47653},
            {"R8", InfoNote(everywhere(little), little), "Canon EOS R8", false, 47653},
            {"R50", InfoNote(everywhere(little), little), "Canon EOS R50", true, 47653},
            {"G5 X Mark II in JPEG", InfoNote(everywhere(little), little), "Canon PowerShot G5 X Mark II", false, 659},
            {"G5 X Mark II in CR3", InfoNote(everywhere(little), little), "Canon PowerShot G5 X Mark II", true, 2709},
            {"all 32 bits but the lowest", InfoNote(Info({{0x0AF1, 0xFFFFFFFE}}, little), little), "Canon EOS R5",
             false, 0xFFFFFFFE},
            // All ones and 0 are no count (recorded-unset, recorded-zero).
            {"all 32 bits", InfoNote(Info({{0x0AF1, 0xFFFFFFFF}}, little), little), "Canon EOS R5", false, kNone},
            {"zero", InfoNote(Info({}, little), little), "Canon EOS R5", false, kNone},
            {"typed LONG", InfoNote(everywhere(little), little, 4), "Canon EOS R6m2", false, 47653},
            {"typed BYTE", InfoNote(everywhere(little), little, 1), "Canon EOS R6m2", false, 47653},
            {"typed SHORT", InfoNote(everywhere(little), little, 3), "Canon EOS R5", false, kNone},
            {"typed ASCII", InfoNote(everywhere(little), little, 2), "Canon EOS R5", false, kNone},
            {"ends right after the field", InfoNote(everywhere(little, 0x0AF5), little), "Canon EOS R5", false, 12260},
            {"ends inside the field", InfoNote(everywhere(little, 0x0AF4), little), "Canon EOS R5", false, kNone},
            {"ends before the R6 Mark II's", InfoNote(everywhere(little, 0x0D2C), little), "Canon EOS R6m2", false,
             kNone},
            // The R6 Mark III keeps an image count that formatting sets back; other bodies none documented.
            {"R6 Mark III", InfoNote(everywhere(little), little), "Canon EOS R6 Mark III", false, kNone},
            {"R7", InfoNote(everywhere(little), little), "Canon EOS R7", false, kNone},
            {"R5 Mark II", InfoNote(everywhere(little), little), "Canon EOS R5 Mark II", false, kNone},
            {"a model that only begins like one", InfoNote(everywhere(little), little), "Canon EOS R50 V", false,
             kNone},
            {"block past the note", InfoNote(everywhere(little), little, 7, 0x100000), "Canon EOS R5", false, kNone},
        };
        for (const auto& c : cases) {
            const ShutterCounts counts = ReadInfo(c.note, little, c.model, c.inCr3);
            EXPECT_EQ(counts.count, c.count) << c.name << (little ? " II" : " MM");
            EXPECT_EQ(counts.mechanical, kNone) << c.name;
            EXPECT_FALSE(counts.countResets) << c.name;
        }
    }
}

// A TIFF whose IFD0 holds only Make and Model (CR3's CMT1).
std::string CameraIfd0(const std::string& model, bool little) {
    const std::string make("Canon\0\0\0", 8), modelText = model + '\0';
    const std::uint32_t makeAt = 8 + IfdSize(2), modelAt = makeAt + 8;
    return TiffHeader(little) +
           Ifd({{0x010F, 2, 6, U32(makeAt, little)},
                {0x0110, 2, static_cast<std::uint32_t>(modelText.size()), U32(modelAt, little)}},
               little) +
           make + modelText;
}

// A CR3 file: CMT1 names the body, CMT2 is an Exif IFD without a note,
// CMT3 the note, whose offsets count from CMT3's own TIFF header.
std::string Cr3(const std::string& model, const std::string& info, bool little) {
    const std::string uuid("\x85\xC0\xB6\x87\x82\x0F\x11\xE0\x81\x11\xF4\xCE\x46\x2B\x6A\x48", 16);
    const std::string cmt2 = TiffHeader(little) + Ifd({{0x9000, 7, 4, "0231"}}, little);
    const std::string cmt3 = TiffHeader(little) + InfoNote(info, little, 7, 8);
    return Box("ftyp", "crx " + std::string(4, '\0') + "crx isom") +
           Box("moov", Box("uuid", uuid + Box("CMT1", CameraIfd0(model, little)) + Box("CMT2", cmt2) + Box("CMT3", cmt3)));
}

// A DNG whose IFD0 names the body and keeps, as its private data, the note
// of the raw file it was made from: "Adobe\0MakN", the length, the note's
// byte order and its offset in that file (from which its offsets count).
std::string Dng(const std::string& model, const std::string& info, bool little) {
    const std::uint32_t originalAt = 5000;
    const std::string note = InfoNote(info, little, 7, originalAt);
    const std::string data = std::string("Adobe\0MakN", 10) + U32(static_cast<std::uint32_t>(6 + note.size()), false) +
                             (little ? "II" : "MM") + U32(originalAt, false) + note;
    const std::string make("Canon\0", 6), modelText = model + '\0';
    const std::uint32_t makeAt = 8 + IfdSize(3), modelAt = makeAt + 6;
    const std::uint32_t dataAt = modelAt + static_cast<std::uint32_t>(modelText.size());
    return TiffHeader(little) +
           Ifd({{0x010F, 2, 6, U32(makeAt, little)},
                {0x0110, 2, static_cast<std::uint32_t>(modelText.size()), U32(modelAt, little)},
                {0xC634, 1, static_cast<std::uint32_t>(data.size()), U32(dataAt, little)}},
               little) +
           make + modelText + data;
}

TEST(CanonCameraInfo, InFiles) {
    for (const bool little : {true, false}) {
        const std::string info = Info({{0x0293, 659}, {0x0A95, 2709}, {0x0AF1, 12260}, {0x0D29, 47653}}, little);
        const auto note = [&](std::uint32_t at) { return InfoNote(info, little, 7, at); };
        const struct {
            const char* name;
            std::string file;
            Count count;
        } cases[] = {
            {"R5 in CR3", Cr3("Canon EOS R5", info, little), 12260},
            // A DNG's copy of the original file's note does not say what that file was: a
            // body whose place depends on the file gives none from it.
            {"R5 in a DNG's private data", Dng("Canon EOS R5", info, little), 12260},
            {"G5 X Mark II in a DNG's private data", Dng("Canon PowerShot G5 X Mark II", info, little), kNone},
            {"G5 X Mark II in CR3", Cr3("Canon PowerShot G5 X Mark II", info, little), 2709},
            {"R6 Mark III in CR3", Cr3("Canon EOS R6 Mark III", info, little), kNone},
            {"R6 Mark II in JPEG", tiff_bytes::ExifJpeg(tiff_bytes::CameraTiff(little, "Canon", "Canon EOS R6m2", note)), 47653},
            {"G5 X Mark II in JPEG",
             tiff_bytes::ExifJpeg(tiff_bytes::CameraTiff(little, "Canon", "Canon PowerShot G5 X Mark II", note)), 659},
            // Trailing NULs of the Model are not part of it.
            {"R5 named with NULs", tiff_bytes::CameraTiff(little, "Canon", std::string("Canon EOS R5\0\0", 14), note), 12260},
        };
        for (const auto& c : cases) {
            const StructuredReading reading = tiff_bytes::ReadBytes(c.file);
            EXPECT_EQ(reading.counts.count, c.count) << c.name << (little ? " II" : " MM");
            EXPECT_TRUE(ReadInPasses(c.file) == reading) << c.name;
        }
    }
}

// Two real files of these bodies with no count: an R6 CR3 whose note has
// no camera information (a note without what the body writes: damaged), an
// R5 JPEG (Model "Canon EOS R5\0\0") with no note, which an editor dropped.
TEST(CanonCameraInfo, SamplesWithoutCameraInfo) {
    const struct {
        const char* file;
        NoCountReason why;
    } cases[] = {{"photo-051.cr3", NoCountReason::kDamaged}, {"photo-135.jpg", NoCountReason::kEdited}};
    for (const auto& c : cases) {
        const std::string bytes = ReadFileBytes(SamplePath(c.file));
        ASSERT_FALSE(bytes.empty()) << c.file;
        const StructuredReading reading = tiff_bytes::ReadBytes(bytes);
        EXPECT_EQ(std::string(reading.camera.make), "Canon") << c.file;
        EXPECT_EQ(reading.counts, (ShutterCounts{kNone, kNone, false, c.why})) << c.file;
    }
}

}  // namespace
