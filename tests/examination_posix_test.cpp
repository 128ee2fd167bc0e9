// The examination of what is not a regular file, on POSIX systems.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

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

}  // namespace
