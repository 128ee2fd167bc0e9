#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "examine/examination.h"
#include "examine/examine.h"
#include "tests/test_bytes.h"
#include "tests/test_files.h"

namespace {

// Creates the directories for a file whose absolute path is exactly `length`
// bytes long and returns that path (the file itself is not created).
std::string PathOfLength(const std::string& base, std::size_t length) {
    std::string path = base;
    while (length - path.size() > 120) {
        path += "/" + std::string(100, 'd');
        mkdir(path.c_str(), 0700);
    }
    path += "/";
    path += std::string(length - path.size(), 'f');
    return path;
}

class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::string& path) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~CurrentDirectory() { std::filesystem::current_path(saved_); }

private:
    std::filesystem::path saved_;
};

TEST(ExamineFile, ReportShapes) {
    TempDir dir;
    const std::string withCount = dir.Write("count.jpg", "head" + CountEntry(4321) + "tail");
    const std::string withoutCount = dir.Write("plain.jpg", "no entry in here");
    const std::string empty = dir.Write("empty.jpg", "");
    const struct {
        std::string path;
        Outcome expected;
    } cases[] = {
        {withCount, {true, kOpenedLabel + withCount + "\r\n" + kCountLabel + "4321\r\n"}},
        {withoutCount, {true, kOpenedLabel + withoutCount + "\r\n"}},
        {empty, {false, ""}},
        {dir.path() + "/missing.jpg", {false, kCannotOpenLine}},
        {"", {false, kCannotOpenLine}},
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
    CurrentDirectory here(dir.path());
    for (const std::string& path : {std::string("a.jpg"), std::string("./a.jpg"), "../" + std::filesystem::path(dir.path()).filename().string() + "/a.jpg"}) {
        EXPECT_EQ(ExamineReport(path).report, kOpenedLabel + path + "\r\n" + kCountLabel + "1\r\n") << path;
    }
}

TEST(ExamineFile, NotRegularFilesCannotBeOpenedAndNeverBlock) {
    TempDir dir;
    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string loop = dir.path() + "/loop";
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    const std::string dangling = dir.path() + "/dangling";
    ASSERT_EQ(symlink((dir.path() + "/nothing").c_str(), dangling.c_str()), 0);
    const std::string socketPath = dir.path() + "/socket";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    for (const std::string& path : {fifo, loop, dangling, socketPath, std::string("/dev/null"), std::string("/dev/zero")}) {
        EXPECT_EQ(ExamineReport(path).report, kCannotOpenLine) << path;
    }
    close(listener);
}

TEST(ExamineFile, PathsOf260BytesOrMoreCannotBeOpened) {
    TempDir dir;
    for (const std::size_t length : {259u, 260u, 300u}) {
        const std::string path = PathOfLength(dir.path(), length);
        ASSERT_EQ(path.size(), length);
        dir.Write(path.substr(dir.path().size() + 1), CountEntry(5));
        const std::string expected = length < 260 ? kOpenedLabel + path + "\r\n" + kCountLabel + "5\r\n" : kCannotOpenLine;
        EXPECT_EQ(ExamineReport(path).report, expected) << length;
    }
}

TEST(ExamineFile, ShortRelativePathWhoseFullFormReaches260Bytes) {
    TempDir dir;
    // A current directory of 250 bytes: "name" is 255 bytes in full, a
    // 9-byte name 260.
    const std::string deep = PathOfLength(dir.path(), 250);
    mkdir(deep.c_str(), 0700);
    CurrentDirectory here(deep);
    dir.Write(deep.substr(dir.path().size() + 1) + "/12345678", CountEntry(8));
    dir.Write(deep.substr(dir.path().size() + 1) + "/123456789", CountEntry(9));
    EXPECT_EQ(ExamineReport("12345678").report, kOpenedLabel + "12345678\r\n" + kCountLabel + "8\r\n");
    EXPECT_EQ(ExamineReport("123456789").report, kCannotOpenLine);
}

TEST(ExamineFile, EverySampleGivesItsRuleCount) {
    const std::vector<SampleRow> rows = ReadSampleManifest();
    ASSERT_FALSE(rows.empty()) << "no manifest at " << SamplePath("manifest.tsv");
    for (const SampleRow& row : rows) {
        std::ostringstream report;
        const std::string path = SamplePath(row.file);
        const Examination examination =
            Examine(path.c_str(), CountMethod::kRule, report, ReportStyle::kDialog);
        if (row.ruleCount == "-") {
            EXPECT_EQ(examination.status, ExamineStatus::kNoCount) << row.file;
        } else {
            EXPECT_EQ(examination.status, ExamineStatus::kCount) << row.file;
            EXPECT_EQ(std::to_string(examination.count), row.ruleCount) << row.file;
        }
    }
}

}  // namespace
