// Why each sample without a count gives none, as the examination every
// front end answers through says it: the reason, the program an edited
// file names, and for a body that records none whether it tells its count
// over USB. Every sample of the manifest without a count is held to its
// reason here, and every file named here is such a sample.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "examine/examination/examination.h"
#include "tests/support/test_files.h"

namespace {

using R = NoCountReason;

// usb_counter, asked only for a body that records none.
enum Usb { kNotAsked, kUnknown, kTells, kTellsNone };

struct Case {
    const char* file;
    R why;
    const char* editedWith;
    Usb usb = kNotAsked;
};

// Among them: files an editor rewrote, dropping the note, each with the
// program it names (photo-040, -084, -088, -116, -120, -124, -126, -127,
// -129, -130, -131, -135 and more); photo-059, an EOS 6D whose note is
// there and read, whose body tells its count over USB; photo-050, whose
// image count records 0; photo-081, a JPEG whose segments are lost.
const Case kCases[] = {
    {"photo-004.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-005.jpg", R::kBodyRecordsNone, "", kUnknown},
    {"photo-007.jpg", R::kBodyRecordsNone, "", kUnknown},
    {"photo-008.cr2", R::kBodyRecordsNone, "", kUnknown},
    {"photo-009.cr3", R::kBodyRecordsNone, "", kUnknown},
    {"photo-010.crw", R::kFormatNotRead, ""},
    {"photo-011.dng", R::kBodyRecordsNone, "", kUnknown},
    {"photo-012.tif", R::kEdited, "GraphicConverter"},
    {"photo-013.raf", R::kBodyRecordsNone, "", kUnknown},
    {"photo-014.jpg", R::kBodyRecordsNone, "", kUnknown},
    {"photo-015.mrw", R::kFormatNotRead, ""},
    {"photo-016.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-017.rw2", R::kMakerRecordsNone, ""},
    {"photo-018.jpg", R::kMakerRecordsNone, ""},
    {"photo-019.iiq", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-020.x3f", R::kFormatNotRead, ""},
    {"photo-021.jpg", R::kMakerRecordsNone, ""},
    {"photo-022.jpg", R::kMakerRecordsNone, ""},
    {"photo-023.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-024.jpg", R::kMakerRecordsNone, ""},
    {"photo-025.jpg", R::kMakerRecordsNone, ""},
    {"photo-026.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-027.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-028.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-029.jpg", R::kMakerRecordsNone, ""},
    {"photo-030.jpg", R::kMakerRecordsNone, ""},
    {"photo-031.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-040.jpg", R::kEdited, "Adobe Photoshop Elements 12.0 Macintosh"},
    {"photo-041.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-042.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-043.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-047.jpg", R::kEdited, "darktable 0.9.3"},
    {"photo-050.jpg", R::kRecordedZero, ""},
    {"photo-051.cr3", R::kDamaged, ""},
    {"photo-052.dng", R::kMakerRecordsNone, ""},
    {"photo-053.tiff", R::kNoMakerNote, ""},
    {"photo-054.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-055.jpg", R::kMakerRecordsNone, ""},
    {"photo-056.jpg", R::kMakerRecordsNone, ""},
    {"photo-057.jpg", R::kMakerRecordsNone, ""},
    {"photo-058.jpg", R::kBodyRecordsNone, "", kUnknown},
    {"photo-059.jpg", R::kBodyRecordsNone, "", kTells},
    {"photo-060.jpg", R::kMakerRecordsNone, ""},
    {"photo-081.jpg", R::kDamaged, ""},
    {"photo-084.jpg", R::kEdited, "GIMP 2.4.5"},
    {"photo-085.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-086.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-087.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-088.jpg", R::kEdited, "GIMP 2.4.5"},
    {"photo-089.jpg", R::kBodyRecordsNone, "", kUnknown},
    {"photo-090.jpg", R::kMakerRecordsNone, ""},
    {"photo-091.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-092.jpg", R::kMakerRecordsNone, ""},
    {"photo-093.jpg", R::kMakerRecordsNone, ""},
    {"photo-094.jpg", R::kEdited, "GIMP 2.4.5"},
    {"photo-095.jpg", R::kEdited, "GIMP 2.4.5"},
    {"photo-096.jpg", R::kMakerRecordsNone, ""},
    {"photo-097.jpg", R::kEdited, ""},
    {"photo-098.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-099.jpg", R::kEdited, "GIMP 2.6.11"},
    {"photo-105.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-106.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-107.jpg", R::kEdited, "Adobe Bridge CS5"},
    {"photo-108.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-114.jpg", R::kMakerRecordsNone, ""},
    {"photo-115.jpg", R::kMakerRecordsNone, ""},
    {"photo-116.jpg", R::kEdited, "Adobe Photoshop Lightroom"},
    {"photo-117.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-118.jpg", R::kMakerRecordsNone, ""},
    {"photo-119.tif", R::kNoMakerNote, ""},
    {"photo-120.tif", R::kEdited, "Adobe Photoshop 7.0"},
    {"photo-121.tif", R::kMakerRecordsNone, ""},
    {"photo-123.jpg", R::kEdited, "Adobe Photoshop CS2 Windows"},
    {"photo-124.jpg", R::kEdited, "GIMP 2.4.7"},
    {"photo-126.jpg", R::kEdited, "Adobe Photoshop CS5 Windows"},
    {"photo-127.jpg", R::kEdited, "Adobe Photoshop Lightroom 6.9 (Windows)"},
    {"photo-128.jpg", R::kMakerRecordsNone, ""},
    {"photo-129.jpg", R::kEdited, "Adobe Photoshop Lightroom 6.1 (Windows)"},
    {"photo-130.tif", R::kEdited, "Adobe Photoshop CC (Windows)"},
    {"photo-131.jpg", R::kEdited, "Adobe Photoshop 25.0 (Windows)"},
    {"photo-132.jpg", R::kEdited, "Adobe Photoshop CS Macintosh"},
    {"photo-133.jpg", R::kEdited, "Adobe Photoshop Lightroom 4.1 (Macintosh)"},
    {"photo-134.jpg", R::kEdited, "Adobe Photoshop CC 2015 Windows"},
    {"photo-135.jpg", R::kEdited, "Adobe Photoshop 23.4 (Windows)"},
    {"photo-136.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-137.jpg", R::kBodyRecordsNone, "", kUnknown},
    {"photo-138.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-139.jpg", R::kBodyRecordsNone, "", kUnknown},
    {"photo-140.jpg", R::kMakerRecordsNone, ""},
    {"photo-141.jpg", R::kMakerRecordsNone, ""},
    {"photo-142.jpg", R::kMakerRecordsNone, ""},
    {"photo-143.jpg", R::kMakerRecordsNone, ""},
    {"photo-144.jpg", R::kBodyRecordsNone, "", kTellsNone},
    {"photo-145.jpg", R::kMakerRecordsNone, ""},
    {"photo-146.jpg", R::kBodyRecordsNone, "", kTellsNone},
};

std::optional<bool> UsbOf(Usb usb) {
    if (usb == kTells) return true;
    if (usb == kTellsNone) return false;
    return std::nullopt;
}

TEST(NoCountSamples, EachSampleWithoutACountToItsReason) {
    const std::vector<SampleRow> rows = ReadSampleManifest();
    ASSERT_FALSE(rows.empty());
    std::size_t held = 0;
    for (const SampleRow& row : rows) {
        const std::string path = SamplePath(row.file);
        const Examination examination =
            Examine(path.c_str(), {PathPolicy::kSystem, CountMethod::kBest, Facts::kWithCamera});
        const Case* expected = nullptr;
        for (const Case& c : kCases)
            if (row.file == c.file) expected = &c;
        if (examination.status == ExamineStatus::kCount || examination.mechanical) {
            EXPECT_EQ(examination.noCount, R::kNone) << row.file;
            EXPECT_EQ(expected, nullptr) << row.file << " gives a count";
            continue;
        }
        ASSERT_NE(expected, nullptr) << row.file << ": a sample without a count and no reason held to it";
        ++held;
        EXPECT_EQ(examination.status, ExamineStatus::kNoCount) << row.file;
        EXPECT_EQ(examination.noCount, expected->why) << row.file;
        EXPECT_STREQ(examination.editedWith, expected->editedWith) << row.file;
        EXPECT_EQ(examination.usbCounter, UsbOf(expected->usb)) << row.file;
        EXPECT_EQ(examination.caveats, 0) << row.file;
        EXPECT_EQ(examination.formatNotRead != nullptr, expected->why == R::kFormatNotRead) << row.file;
    }
    EXPECT_EQ(held, sizeof kCases / sizeof kCases[0]);
}

// The samples' folder also holds text: not photos. And the formats the
// byte rule searches are named.
TEST(NoCountSamples, TextAndFormatsNotRead) {
    const struct {
        const char* file;
        R why;
        const char* format;
    } cases[] = {
        {"README.md", R::kNotAPhoto, nullptr},
        {"manifest.tsv", R::kNotAPhoto, nullptr},
        {"photo-010.crw", R::kFormatNotRead, "a Canon CRW raw file"},
        {"photo-015.mrw", R::kFormatNotRead, "a Minolta MRW raw file"},
        {"photo-020.x3f", R::kFormatNotRead, "a Sigma X3F raw file"},
    };
    for (const auto& c : cases) {
        const std::string path = SamplePath(c.file);
        const Examination examination =
            Examine(path.c_str(), {PathPolicy::kSystem, CountMethod::kBest, Facts::kWithCamera});
        EXPECT_EQ(examination.method, CountMethod::kRule) << c.file;
        EXPECT_EQ(examination.noCount, c.why) << c.file;
        EXPECT_STREQ(examination.formatNotRead == nullptr ? "" : examination.formatNotRead,
                     c.format == nullptr ? "" : c.format)
            << c.file;
    }
}

// The reason by each reading: the byte rule takes the structure's reason
// for a file in a container the structure reader knows, and gives none
// where the structure holds a count the rule does not see; the structure
// alone names a format it does not read; the dialog's reading reads no
// structure, and gives no reason.
TEST(NoCountSamples, ByEachReading) {
    const struct {
        const char* file;
        CountMethod method;
        Facts facts;
        ExamineStatus status;
        R why;
    } cases[] = {
        {"photo-065.exv", CountMethod::kRule, Facts::kWithCamera, ExamineStatus::kNoCount, R::kNone},
        {"photo-059.jpg", CountMethod::kRule, Facts::kWithCamera, ExamineStatus::kNoCount, R::kBodyRecordsNone},
        {"photo-127.jpg", CountMethod::kRule, Facts::kWithCamera, ExamineStatus::kNoCount, R::kEdited},
        {"photo-010.crw", CountMethod::kRule, Facts::kWithCamera, ExamineStatus::kNoCount, R::kFormatNotRead},
        {"photo-010.crw", CountMethod::kExif, Facts::kWithCamera, ExamineStatus::kNoCount, R::kFormatNotRead},
        {"README.md", CountMethod::kExif, Facts::kWithCamera, ExamineStatus::kNoCount, R::kNotAPhoto},
        {"photo-050.jpg", CountMethod::kExif, Facts::kCountOnly, ExamineStatus::kNoCount, R::kRecordedZero},
        {"photo-059.jpg", CountMethod::kRule, Facts::kCountOnly, ExamineStatus::kNoCount, R::kNone},
        {"photo-001.jpg", CountMethod::kRule, Facts::kWithCamera, ExamineStatus::kCount, R::kNone},
    };
    for (const auto& c : cases) {
        const std::string path = SamplePath(c.file);
        const Examination examination = Examine(path.c_str(), {PathPolicy::kSystem, c.method, c.facts});
        EXPECT_EQ(examination.status, c.status) << c.file;
        EXPECT_EQ(examination.noCount, c.why) << c.file << " " << ReadingName(c.method);
        EXPECT_EQ(examination.editedWith[0] != 0, c.why == R::kEdited) << c.file;
    }
}

}  // namespace
