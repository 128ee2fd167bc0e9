// The examination on POSIX systems: what is not a regular file, and what
// the structured reading brings in of a large one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "examine/examination/examination.h"
#include "examine/examination/file_reading.h"

#include "tests/support/test_bytes.h"
#include "tests/support/test_files.h"

namespace {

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

std::string Le16(unsigned v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
std::string Entry(unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
    return Le16(tag) + Le16(type) + Le32(count) + Le32(value);
}

// A 32 MiB raw file whose maker note lies near the start, a few blocks on,
// or far away: the structured reading reads the blocks its structure leads
// to, not the file, and maps the file only to reach what lies far.
TEST(Examine, StructuredReadingBringsInTheStructureNotTheFile) {
    TempDir dir;
    const std::string note = std::string("Maker\0\x02\x10\0\0", 10) + "II*" + std::string(1, '\0') + Le32(8) + Le16(1) +
                             Entry(0x00A7, 4, 1, 70000) + Le32(0);
    constexpr std::uint64_t kFileBytes = 32 << 20;
    const struct {
        std::uint32_t noteAt;
        std::uint64_t mostBytes;
    } cases[] = {{1024, 16 * 1024}, {100 * 1024, 128 * 1024}, {20 << 20, kStructureBlock + kFileBytes}};
    for (const auto& c : cases) {
        const std::string head = "II*" + std::string(1, '\0') + Le32(8) + Le16(1) + Entry(0x8769, 4, 1, 26) + Le32(0) +
                                 Le16(1) + Entry(0x927C, 7, static_cast<std::uint32_t>(note.size()), c.noteAt) + Le32(0);
        const std::string path = dir.Write("raw-" + std::to_string(c.noteAt) + ".tif", head);
        const int file = open(path.c_str(), O_WRONLY);
        ASSERT_GE(file, 0);
        ASSERT_EQ(pwrite(file, note.data(), note.size(), c.noteAt), static_cast<ssize_t>(note.size()));
        ASSERT_EQ(ftruncate(file, kFileBytes), 0);
        close(file);

        for (const CountMethod method : {CountMethod::kExif, CountMethod::kBest}) {
            std::ostringstream report;
            const std::uint64_t before = StructureBytesBroughtIn();
            const Examination examination = Examine(path.c_str(), {PathPolicy::kSystem, method, Facts::kWithCamera});
            EXPECT_EQ(examination.status, ExamineStatus::kCount) << c.noteAt;
            EXPECT_EQ(examination.count, 70000u) << c.noteAt;
            EXPECT_LE(StructureBytesBroughtIn() - before, c.mostBytes) << c.noteAt;
        }
    }
}

// A Pentax note in the first block of a 32 MiB file whose serial number text
// lies a few blocks on, past what a few passes bring in, or far away: the
// examination reads the text where it lies, never bytes it did not bring in.
TEST(Examine, FactsBeyondTheFirstBlock) {
    TempDir dir;
    const std::uint32_t date = 0x07DD0119, timeKey = 0x102C0E00, count = 5161;  // 2013-01-25 16:44:14
    const auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    const std::string head = "II*" + std::string(1, '\0') + Le32(8) + Le16(1) + Entry(0x8769, 4, 1, 26) + Le32(0) +
                             Le16(1) + Entry(0x927C, 7, 6 + 2 + 4 * 12 + 4, 44) + Le32(0);
    for (const std::uint32_t serialAt : {20u << 10, 300u << 10, 20u << 20}) {
        const std::string serial = "PX" + std::to_string(serialAt);
        const std::string note = std::string("AOC\0II", 6) + Le16(4) + Le16(0x0006) + Le16(7) + Le32(4) + be32(date) +
                                 Le16(0x0007) + Le16(7) + Le32(3) + be32(timeKey) + Le16(0x005D) + Le16(7) + Le32(4) +
                                 be32(count ^ date ^ ~timeKey) + Entry(0x0229, 2, static_cast<std::uint32_t>(serial.size() + 1), serialAt) +
                                 Le32(0);
        const std::string path = dir.Write("pentax-" + std::to_string(serialAt) + ".pef", head + note);
        const int file = open(path.c_str(), O_WRONLY);
        ASSERT_GE(file, 0);
        ASSERT_EQ(pwrite(file, serial.c_str(), serial.size() + 1, serialAt), static_cast<ssize_t>(serial.size() + 1));
        ASSERT_EQ(ftruncate(file, 32 << 20), 0);
        close(file);

        std::ostringstream report;
        const Examination examination =
            Examine(path.c_str(), {PathPolicy::kSystem, CountMethod::kBest, Facts::kWithCamera});
        EXPECT_EQ(examination.status, ExamineStatus::kCount) << serialAt;
        EXPECT_EQ(examination.count, count) << serialAt;
        EXPECT_STREQ(examination.camera.serial, serial.c_str()) << serialAt;
    }
}

}  // namespace
