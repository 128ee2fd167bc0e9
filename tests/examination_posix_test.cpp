// The examination of what is not a regular file, on POSIX systems.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "examine/examination.h"
#include "tests/test_bytes.h"
#include "tests/test_files.h"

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

// Bytes this process has asked the system to read so far (/proc/self/io).
std::uint64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return 0;
}

std::string Le16(unsigned v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
std::string Le12(unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
    return Le16(tag) + Le16(type) + Le32(count) + Le32(value);
}

// The structured reading of a 32 MiB file reads its structure, not the
// file: the maker note near the start, one block further, and far away
// (where the file is mapped and only the pages touched are read).
TEST(Examine, StructuredReadingReadsTheStructureNotTheFile) {
    TempDir dir;
    const std::string note = std::string("Maker\0\x02\x10\0\0", 10) + "II*" + std::string(1, '\0') + Le32(8) + Le16(1) +
                             Le12(0x00A7, 4, 1, 70000) + Le32(0);
    for (const std::uint32_t noteAt : {1024u, 100u * 1024, 20u * 1024 * 1024}) {
        const std::string head = "II*" + std::string(1, '\0') + Le32(8) + Le16(1) + Le12(0x8769, 4, 1, 26) + Le32(0) +
                                 Le16(1) + Le12(0x927C, 7, static_cast<std::uint32_t>(note.size()), noteAt) + Le32(0);
        const std::string path = dir.Write("raw-" + std::to_string(noteAt) + ".tif", head);
        const int file = open(path.c_str(), O_WRONLY);
        ASSERT_GE(file, 0);
        ASSERT_EQ(pwrite(file, note.data(), note.size(), noteAt), static_cast<ssize_t>(note.size()));
        ASSERT_EQ(ftruncate(file, 32 << 20), 0);
        close(file);

        std::ostringstream report;
        const std::uint64_t before = BytesRead();
        const Examination examination = Examine(path.c_str(), CountMethod::kStructured, report, ReportStyle::kHuman);
        const std::uint64_t read = BytesRead() - before;
        EXPECT_EQ(examination.status, ExamineStatus::kCount) << noteAt;
        EXPECT_EQ(examination.count, 70000u) << noteAt;
        EXPECT_LT(read, 256u * 1024) << noteAt;
    }
}

}  // namespace
