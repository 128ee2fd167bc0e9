// The examination of a path on every platform: the report shapes, relative
// paths, the 260-byte limit and the real camera files. Platform-only cases:
// examination_posix_test.cpp, win32/examination_win32_test.cpp.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "examine/examination/examination.h"
#include "examine/examine.h"
#include "tests/support/note_bytes.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_files.h"

namespace {

const std::string kSeparator(1, kPathSeparator);

TEST(ExamineFile, ReportShapes) {
    TempDir dir;
    const std::string withCount = dir.Write("count.jpg", "shapes-count" + CountEntry(4321) + "tail");
    const std::string withoutCount = dir.Write("plain.jpg", "shapes-plain: no entry in here");
    const std::string empty = dir.Write("empty.jpg", "");
    const std::string folder = dir.MakeDir("folder.jpg");
    const struct {
        std::string path;
        Outcome expected;
    } cases[] = {
        {withCount, {true, OpenedLine(withCount) + CountLine(4321)}},
        {withoutCount, {true, OpenedLine(withoutCount)}},
        {empty, {false, ""}},
        {dir.path() + kSeparator + "missing.jpg", {false, kCannotOpenLine}},
        {dir.path() + kSeparator + "no folder" + kSeparator + "missing.jpg", {false, kCannotOpenLine}},
        {"", {false, kCannotOpenLine}},
        {folder, {false, kCannotOpenLine}},
        {folder + kSeparator, {false, kCannotOpenLine}},
        {dir.path(), {false, kCannotOpenLine}},
    };
    for (const auto& c : cases) {
        const Outcome outcome = ExamineReport(c.path);
        EXPECT_EQ(outcome.result, c.expected.result) << c.path;
        EXPECT_EQ(outcome.report, c.expected.report) << c.path;
    }
}

TEST(ExamineFile, OpenedLineRepeatsTheRelativePathAsGiven) {
    TempDir dir;
    dir.Write("a.jpg", CountEntry(1));
    const std::string leaf = dir.path().substr(dir.path().rfind(kPathSeparator) + 1);
    CurrentDirectory here(dir.path());
    for (const std::string& path : {std::string("a.jpg"), std::string("./a.jpg"), "." + kSeparator + "a.jpg",
                                    ".." + kSeparator + leaf + kSeparator + "a.jpg"}) {
        EXPECT_EQ(ExamineReport(path).report, OpenedLine(path) + CountLine(1)) << path;
    }
}

TEST(ExamineFile, PathsOf260BytesOrMoreCannotBeOpenedEvenIfTheFileExists) {
    TempDir dir;
    for (const std::size_t length : {259u, 260u, 300u}) {
        const std::string path = PathOfLength(dir, length);
        ASSERT_EQ(path.size(), length);
        ASSERT_TRUE(WriteFileBytes(path, CountEntry(5))) << length;
        const std::string expected = length < 260 ? OpenedLine(path) + CountLine(5) : kCannotOpenLine;
        EXPECT_EQ(ExamineReport(path).report, expected) << length;
    }
}

TEST(ExamineFile, ShortRelativePathWhoseFullFormReaches260Bytes) {
    TempDir dir;
    // A current folder of 250 bytes: "12345678" is 259 bytes in full,
    // "123456789" 260.
    const std::string deep = PathOfLength(dir, 250);
    ASSERT_TRUE(MakeDirs(deep));
    ASSERT_TRUE(WriteFileBytes(deep + kSeparator + "12345678", CountEntry(8)));
    ASSERT_TRUE(WriteFileBytes(deep + kSeparator + "123456789", CountEntry(9)));
    ASSERT_TRUE(MakeDirs(deep + kSeparator + "x"));
    CurrentDirectory here(deep);
    // "." and ".." leave the full form by their spelling, as the system
    // removes them when it opens the path.
    const std::string dot = "." + kSeparator, up = "x" + kSeparator + ".." + kSeparator;
    for (const std::string& prefix : {std::string(), dot, up, dot + dot + up}) {
        EXPECT_EQ(ExamineReport(prefix + "12345678").report, OpenedLine(prefix + "12345678") + CountLine(8)) << prefix;
        EXPECT_EQ(ExamineReport(prefix + "123456789").report, kCannotOpenLine) << prefix;
    }
}

// The limit is the caller's choice: under the dialog's policy a path of 260
// bytes or more, as given or in full form, cannot be opened; under the
// system's it opens, whichever reading is asked for.
TEST(Examine, TheDialogsPathLimitOnlyUnderItsPolicy) {
    TempDir dir;
    const std::string deep = PathOfLength(dir, 250);
    ASSERT_TRUE(MakeDirs(deep));
    const struct {
        std::string path;  // absolute, or relative to `deep`
        std::size_t fullLength;
    } cases[] = {
        {PathOfLength(dir, 259), 259}, {PathOfLength(dir, 260), 260}, {PathOfLength(dir, 300), 300},
        {"12345678", 259},             {"123456789", 260},
    };
    CurrentDirectory here(deep);
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteFileBytes(c.path, CountEntry(5))) << c.path;
        for (const CountMethod method : {CountMethod::kRule, CountMethod::kBest}) {
            const Examination system = Examine(c.path.c_str(), {PathPolicy::kSystem, method, Facts::kWithCamera});
            EXPECT_EQ(system.status, ExamineStatus::kCount) << c.fullLength;
            EXPECT_EQ(system.count, 5u) << c.fullLength;
            const Examination dialog = Examine(c.path.c_str(), {PathPolicy::kDialog, method, Facts::kWithCamera});
            EXPECT_EQ(dialog.status, c.fullLength < 260 ? ExamineStatus::kCount : ExamineStatus::kCannotOpen)
                << c.fullLength;
        }
    }
}

// What the structure says a count counts reaches the examination: an image
// count that can reset (and the dialog's lines, which call every count a
// shutter count, leave it out), a count not read for doubtful cipher keys.
TEST(Examine, WhatTheCountCounts) {
    using namespace note_bytes;
    TempDir dir;
    const auto fuji = [](std::uint32_t) {
        return "FUJIFILM" + U32(12, true) + Ifd({{0x1438, 3, 1, Bytes({0x07, 0x80, 0, 0})}}, true);
    };
    std::vector<Field> doubled = PentaxFields(5074);
    doubled.push_back({0x0006, 7, 3, kDate});  // the date key again, malformed
    const auto pentax = [&](std::uint32_t) { return Aoc("MM", doubled, false); };
    using tiff_bytes::CameraTiff;
    using tiff_bytes::ExifJpeg;
    const std::string image = dir.Write("image.jpg", ExifJpeg(CameraTiff(true, "FUJIFILM", "X-T3", fuji)));
    const std::string keys =
        dir.Write("keys.jpg", ExifJpeg(CameraTiff(false, "PENTAX Corporation", "PENTAX *ist DL", pentax)));
    std::ostringstream report;
    const Examination byImage = ExamineWithReport(report, image.c_str(), CountMethod::kBest);
    EXPECT_EQ(byImage.status, ExamineStatus::kCount);
    EXPECT_EQ(byImage.count, 7u);
    EXPECT_TRUE(byImage.countResets);
    EXPECT_EQ(byImage.noCount, NoCountReason::kNone);
    EXPECT_EQ(report.str(), OpenedLine(image));
    std::ostringstream keysReport;
    const Examination byKeys = ExamineWithReport(keysReport, keys.c_str(), CountMethod::kBest);
    EXPECT_EQ(byKeys.status, ExamineStatus::kNoCount);
    EXPECT_EQ(byKeys.noCount, NoCountReason::kCipherKeysDoubtful);
    EXPECT_FALSE(byKeys.countResets);
    // By the rule, neither: the rule reads no structure's count.
    const Examination byRule = Examine(image.c_str(), {PathPolicy::kSystem, CountMethod::kRule, Facts::kWithCamera});
    EXPECT_EQ(byRule.status, ExamineStatus::kNoCount);
    EXPECT_FALSE(byRule.countResets);
}

TEST(ExamineFile, EverySampleGivesItsRuleCount) {
    const std::vector<SampleRow> rows = ReadSampleManifest();
    ASSERT_FALSE(rows.empty()) << "no manifest at " << SamplePath("manifest.tsv");
    for (const SampleRow& row : rows) {
        std::ostringstream report;
        const std::string path = SamplePath(row.file);
        const Examination examination = ExamineWithReport(report, path.c_str(), CountMethod::kRule);
        if (row.ruleCount == "-") {
            EXPECT_EQ(examination.status, ExamineStatus::kNoCount) << row.file;
        } else {
            EXPECT_EQ(examination.status, ExamineStatus::kCount) << row.file;
            EXPECT_EQ(std::to_string(examination.count), row.ruleCount) << row.file;
        }
    }
}

}  // namespace
