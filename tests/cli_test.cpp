// The command line as declarative cases: arguments, standard output bytes,
// exit status. Every case runs in a fixture directory, with relative paths.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/run_program.h"
#include "tests/test_bytes.h"
#include "tests/test_files.h"

namespace {

ProgramRun RunCli(const std::vector<std::string>& arguments, const std::string& directory) {
    return RunProgram(PELQUARO_CLI, arguments, directory);
}

// count.jpg 1234, plain.jpg no entry, empty.jpg length 0,
// sub/b.jpg 2, sub/deeper/c.jpg 3, sub/link -> sub (not followed),
// "\xFF\n.jpg" 4 (a name that is not UTF-8 and holds a newline), nothing/
// an empty folder.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.Write("count.jpg", "xx" + CountEntry(1234));
        dir_.Write("plain.jpg", "nothing");
        dir_.Write("empty.jpg", "");
        mkdir((dir_.path() + "/sub").c_str(), 0700);
        mkdir((dir_.path() + "/sub/deeper").c_str(), 0700);
        dir_.Write("sub/b.jpg", CountEntry(2));
        dir_.Write("sub/deeper/c.jpg", CountEntry(3));
        ASSERT_EQ(symlink("../sub", (dir_.path() + "/sub/link").c_str()), 0);
        dir_.Write("\xFF\n.jpg", CountEntry(4));
        mkdir((dir_.path() + "/nothing").c_str(), 0700);
    }
    TempDir dir_;
};

const std::string kUsage = RunProgram(PELQUARO_CLI, {"--help"}, ".").out;

TEST_F(CliTest, Cases) {
    const struct {
        std::vector<std::string> arguments;
        std::string out;
        int status;
        std::string err = "";  // kUsage: the usage, after what is wrong
    } cases[] = {
        {{"count.jpg"}, kOpenedHumanLabel + "count.jpg\n" + kCountHumanLabel + "1234\n", 0},
        {{"--raw", "count.jpg"}, kOpenedLabel + "count.jpg\r\n" + kCountLabel + "1234\r\n", 0},
        {{"plain.jpg"}, kOpenedHumanLabel + "plain.jpg\n", 1},
        {{"empty.jpg"}, "", 1},
        {{"missing.jpg"}, kCannotOpenHumanLine, 2, "pelquaro: cannot open missing.jpg: No such file or directory\n"},
        {{"--raw", "missing.jpg", "count.jpg"}, kCannotOpenLine + kOpenedLabel + "count.jpg\r\n" + kCountLabel + "1234\r\n", 2},
        {{"count.jpg", "plain.jpg"}, kOpenedHumanLabel + "count.jpg\n" + kCountHumanLabel + "1234\n" + kOpenedHumanLabel + "plain.jpg\n", 1},
        {{"sub"}, kCannotOpenHumanLine, 2, "pelquaro: cannot open sub: Is a directory\n"},
        // For a person, the name is one line, its newline and the byte that
        // is not UTF-8 escaped.
        {{"\xFF\n.jpg"}, kOpenedHumanLabel + "\\xff\\n.jpg\n" + kCountHumanLabel + "4\n", 0},
        {{"-r", "nothing"}, "", 1, "pelquaro: found no file to examine\n"},
        {{"--json", "count.jpg", "plain.jpg", "empty.jpg", "sub"},
         "{\"path\":\"count.jpg\",\"status\":\"count\",\"count\":1234,\"method\":\"rule\"}\n"
         "{\"path\":\"plain.jpg\",\"status\":\"no-count\",\"count\":null,\"method\":\"rule\"}\n"
         "{\"path\":\"empty.jpg\",\"status\":\"empty\",\"count\":null,\"method\":\"rule\"}\n"
         "{\"path\":\"sub\",\"status\":\"cannot-open\",\"count\":null,\"method\":\"rule\"}\n",
         2},
        {{"--json", "\xFF\n.jpg"},
         "{\"path\":\"\xEF\xBF\xBD\\u000a.jpg\",\"path_hex\":\"ff0a2e6a7067\",\"status\":\"count\",\"count\":4,\"method\":\"rule\"}\n", 0},
        {{"-r", "--json", "sub"},
         "{\"path\":\"sub/b.jpg\",\"status\":\"count\",\"count\":2,\"method\":\"rule\"}\n"
         "{\"path\":\"sub/deeper/c.jpg\",\"status\":\"count\",\"count\":3,\"method\":\"rule\"}\n",
         0},
        {{"--recursive", "--raw", "sub/"},
         kOpenedLabel + "sub/b.jpg\r\n" + kCountLabel + "2\r\n" + kOpenedLabel + "sub/deeper/c.jpg\r\n" + kCountLabel + "3\r\n", 0},
        {{"-r", "--json", "."},
         "{\"path\":\"./count.jpg\",\"status\":\"count\",\"count\":1234,\"method\":\"rule\"}\n"
         "{\"path\":\"./empty.jpg\",\"status\":\"empty\",\"count\":null,\"method\":\"rule\"}\n"
         "{\"path\":\"./plain.jpg\",\"status\":\"no-count\",\"count\":null,\"method\":\"rule\"}\n"
         "{\"path\":\"./sub/b.jpg\",\"status\":\"count\",\"count\":2,\"method\":\"rule\"}\n"
         "{\"path\":\"./sub/deeper/c.jpg\",\"status\":\"count\",\"count\":3,\"method\":\"rule\"}\n"
         // Names sort by their bytes: 0xFF comes after every ASCII name.
         "{\"path\":\"./\xEF\xBF\xBD\\u000a.jpg\",\"path_hex\":\"2e2fff0a2e6a7067\",\"status\":\"count\",\"count\":4,\"method\":\"rule\"}\n",
         1},
        {{"--", "--raw"}, kCannotOpenHumanLine, 2, "pelquaro: cannot open --raw: No such file or directory\n"},
        {{"--version"}, "pelquaro 1.0.0.1\n", 0},
        {{}, "", 2, "pelquaro: no path given\n" + kUsage},
        {{"--bogus\x1b[2J", "count.jpg"}, "", 2, "pelquaro: unknown option '--bogus\\x1b[2J'\n" + kUsage},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const std::string& argument : c.arguments) label += "[" + argument + "]";
        const ProgramRun result = RunCli(c.arguments, dir_.path());
        EXPECT_EQ(result.out, c.out) << label;
        EXPECT_EQ(result.status, c.status) << label << "\n" << result.err;
        EXPECT_EQ(result.err, c.err) << label;
    }
}

TEST_F(CliTest, HelpDescribesTheOptions) {
    const ProgramRun result = RunCli({"--help"}, dir_.path());
    EXPECT_EQ(result.status, 0);
    for (const char* word : {"--raw", "--json", "--recursive", "--exif", "\"method\"", "\\xNN", "Exit status"})
        EXPECT_NE(result.out.find(word), std::string::npos) << word;
}

// --exif on real files: photo-065.exv records its count little-endian (the
// rule sees none), photo-001.jpg big-endian, photo-081.jpg is damaged and
// holds only loose copies of an entry (the rule reports the first).
TEST(CliSamples, ExifCases) {
    const struct {
        std::vector<std::string> arguments;
        std::string out;
        int status;
    } cases[] = {
        {{"--exif", "photo-065.exv"}, kOpenedHumanLabel + "photo-065.exv\n" + kCountHumanLabel + "68622 (exif)\n", 0},
        {{"photo-065.exv"}, kOpenedHumanLabel + "photo-065.exv\n", 1},
        {{"--raw", "--exif", "photo-065.exv"}, kOpenedLabel + "photo-065.exv\r\n" + kCountLabel + "68622\r\n", 0},
        {{"--exif", "photo-081.jpg"}, kOpenedHumanLabel + "photo-081.jpg\n", 1},
        {{"photo-081.jpg"}, kOpenedHumanLabel + "photo-081.jpg\n" + kCountHumanLabel + "53139\n", 0},
        {{"--exif", "missing.jpg"}, kCannotOpenHumanLine, 2},
        {{"--json", "--exif", "photo-001.jpg", "photo-081.jpg", "missing.jpg"},
         "{\"path\":\"photo-001.jpg\",\"status\":\"count\",\"count\":2,\"method\":\"exif\"}\n"
         "{\"path\":\"photo-081.jpg\",\"status\":\"no-count\",\"count\":null,\"method\":\"exif\"}\n"
         "{\"path\":\"missing.jpg\",\"status\":\"cannot-open\",\"count\":null,\"method\":\"exif\"}\n",
         2},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const std::string& argument : c.arguments) label += "[" + argument + "]";
        const ProgramRun result = RunCli(c.arguments, PELQUARO_SAMPLES_DIR);
        EXPECT_EQ(result.out, c.out) << label;
        EXPECT_EQ(result.status, c.status) << label << "\n" << result.err;
    }
}

// One run over every sample: the count where tag 0x00A7 records it in either
// byte order, no count everywhere else.
TEST(CliSamples, ExifJsonOfEverySample) {
    const std::vector<SampleRow> rows = ReadSampleManifest();
    ASSERT_EQ(rows.size(), 146u);
    std::vector<std::string> arguments = {"--exif", "--json"};
    std::string expected;
    for (const SampleRow& row : rows) {
        arguments.push_back(row.file);
        const bool recorded = row.kind.rfind("big-endian", 0) == 0 || row.kind.rfind("little-endian", 0) == 0 ||
                              row.kind.rfind("count of 65536", 0) == 0;
        expected += "{\"path\":\"" + row.file + "\",\"status\":\"" + (recorded ? "count" : "no-count") +
                    "\",\"count\":" + (recorded ? row.referenceCount : "null") + ",\"method\":\"exif\"}\n";
    }
    const ProgramRun result = RunCli(arguments, PELQUARO_SAMPLES_DIR);
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.status, 1);
}

TEST(CliSamples, RawReportOfEverySampleGivesItsRuleCount) {
    const std::vector<SampleRow> rows = ReadSampleManifest();
    ASSERT_EQ(rows.size(), 146u);
    for (const SampleRow& row : rows) {
        const ProgramRun result = RunCli({"--raw", row.file}, PELQUARO_SAMPLES_DIR);
        std::string expected = kOpenedLabel + row.file + "\r\n";
        if (row.ruleCount != "-") expected += kCountLabel + row.ruleCount + "\r\n";
        EXPECT_EQ(result.out, expected) << row.file;
        EXPECT_EQ(result.status, row.ruleCount == "-" ? 1 : 0) << row.file;
    }
}

}  // namespace
