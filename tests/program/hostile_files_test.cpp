// Files that misbehave, through the command line: not regular files, files
// the user may not read, a file under another program's lease. (In this
// process, files that change while they are read: tests/access/.)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_files.h"

namespace {

std::string Label(const std::vector<std::string>& arguments) {
    std::string label;
    for (const std::string& argument : arguments) label += "[" + argument + "]";
    return label;
}

// walk/: a.jpg 11 and z.jpg 12 around a FIFO without a writer, a socket, a
// link to itself, a link to the FIFO and a link to a character device.
TEST(HostileCli, NotRegularFilesCannotBeOpenedAndAWalkSkipsThem) {
    TempDir dir;
    ASSERT_EQ(mkdir((dir.path() + "/walk").c_str(), 0700), 0);
    dir.Write("walk/a.jpg", CountEntry(11));
    dir.Write("walk/z.jpg", CountEntry(12));
    dir.Write("\xFF\nname.jpg", CountEntry(13));
    dir.Write("\xFFname.jpg", CountEntry(14));
    ASSERT_EQ(mkfifo((dir.path() + "/walk/fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("loop", (dir.path() + "/walk/loop").c_str()), 0);
    ASSERT_EQ(symlink("fifo", (dir.path() + "/walk/to-fifo").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", (dir.path() + "/walk/to-null").c_str()), 0);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    (dir.path() + "/walk/socket").copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const struct {
        std::vector<std::string> arguments;
        std::string out;
        int status;
    } cases[] = {
        {{"--raw", "walk/fifo", "walk/socket", "walk/loop", "walk/to-fifo", "walk/to-null", "/dev/null", ""},
         kCannotOpenLine + kCannotOpenLine + kCannotOpenLine + kCannotOpenLine + kCannotOpenLine + kCannotOpenLine +
             kCannotOpenLine,
         2},
        {{"-r", "walk"},
         "         11  walk/a.jpg                       camera unknown                  date unknown\n"
         "         12  walk/z.jpg                       camera unknown                  date unknown\n",
         0},
        {{"walk"},
         "         11  walk/a.jpg                       camera unknown                  date unknown\n"
         "         12  walk/z.jpg                       camera unknown                  date unknown\n",
         0},
        {{"-r", "walk/fifo", "walk/to-fifo", "walk/loop"},
         "cannot open  walk/fifo\ncannot open  walk/to-fifo\ncannot open  walk/loop\n",
         2},
        // The raw report would repeat the name's bytes as they are: a name
        // with a newline, which the dialog could not be given, cannot be
        // opened there (a byte that is not UTF-8 can).
        {{"--raw", "\xFF\nname.jpg"}, kCannotOpenLine, 2},
        {{"--raw", "\xFFname.jpg"}, kOpenedLabel + "\xFFname.jpg\r\n" + kCountLabel + "14\r\n", 0},
    };
    for (const auto& c : cases) {
        const ProgramRun result = RunProgram(PELQUARO_CLI, c.arguments, dir.path());
        EXPECT_EQ(result.out, c.out) << Label(c.arguments);
        EXPECT_EQ(result.status, c.status) << Label(c.arguments) << "\n" << result.err;
    }
    close(listener);
}

// Root reads every file, so the refusals are checked as the unprivileged
// user 65534, through a copy of the program that user may run.
TEST(HostileCli, FilesTheUserMayNotReadCannotBeOpened) {
    std::vector<std::string> asUser;
    if (geteuid() == 0) {
        if (system("setpriv --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv (util-linux) is missing";
        asUser = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    }
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string program = dir.path() + "/pelquaro";
    std::filesystem::copy_file(PELQUARO_CLI, program);
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir.Write("readable.jpg", CountEntry(21)).c_str(), 0644), 0);
    ASSERT_EQ(chmod(dir.Write("secret.jpg", CountEntry(22)).c_str(), 0000), 0);
    ASSERT_EQ(mkdir((dir.path() + "/closed").c_str(), 0700), 0);
    ASSERT_EQ(chmod(dir.Write("closed/inside.jpg", CountEntry(23)).c_str(), 0644), 0);
    if (geteuid() != 0) {
        ASSERT_EQ(chmod((dir.path() + "/closed").c_str(), 0000), 0);
    }

    const struct {
        std::vector<std::string> arguments;
        std::string out;
        int status;
    } cases[] = {
        {{"readable.jpg"}, "         21  readable.jpg  camera unknown                  date unknown\n", 0},
        {{"secret.jpg", "readable.jpg"},
         "cannot open  secret.jpg\n         21  readable.jpg  camera unknown                  date unknown\n",
         2},
        {{"closed/inside.jpg"}, "cannot open  closed/inside.jpg\n", 2},
        {{"-r", "closed"}, "cannot open  closed\n", 2},
        {{"closed"}, "cannot open  closed\n", 2},
    };
    for (const auto& c : cases) {
        const ProgramRun result = RunProgram(program, c.arguments, dir.path(), asUser);
        EXPECT_EQ(result.out, c.out) << Label(c.arguments) << "\n" << result.err;
        EXPECT_EQ(result.status, c.status) << Label(c.arguments) << "\n" << result.err;
    }
    chmod((dir.path() + "/closed").c_str(), 0700);
}

// A child process that holds a write lease on `path` (as a file server does)
// and keeps it when asked to give it up, until it is killed.
class LeaseHolder {
public:
    explicit LeaseHolder(const std::string& path) {
        int ready[2];
        if (pipe(ready) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            signal(SIGIO, SIG_IGN);  // the system's request to give the lease up
            const int file = open(path.c_str(), O_RDONLY);
            const char answer = file >= 0 && fcntl(file, F_SETLEASE, F_WRLCK) == 0 ? 'y' : 'n';
            if (write(ready[1], &answer, 1) != 1) _exit(1);
            for (;;) pause();
        }
        close(ready[1]);
        char answer = 'n';
        held_ = child_ > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
        close(ready[0]);
    }
    ~LeaseHolder() {
        if (child_ <= 0) return;
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    bool held() const { return held_; }

private:
    pid_t child_ = -1;
    bool held_ = false;
};

// A file under another program's lease: an opening would wait until the
// system breaks the lease (45 s by default), one file per worker at a time.
// Named, walked or reached by a link, it cannot be opened, at once, and says
// why; the files beside it are examined.
TEST(HostileCli, FileUnderALeaseCannotBeOpenedAndNothingWaits) {
    TempDir dir;
    dir.MakeDir("tree");
    const std::string leased = dir.Write("tree/b-leased.jpg", CountEntry(31));
    dir.Write("tree/a.jpg", CountEntry(30));
    dir.Write("tree/c.jpg", CountEntry(32));
    ASSERT_EQ(symlink("b-leased.jpg", (dir.path() + "/tree/d-link.jpg").c_str()), 0);
    // A lease needs the file to be the holder's own (or CAP_LEASE): this
    // test's file is, whoever runs it.
    const LeaseHolder holder(leased);
    if (!holder.held()) GTEST_SKIP() << "no write lease can be taken here (file system or fs.leases-enable)";

    const std::string why = ": in use: another program holds a lease on it\n";
    const struct {
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
    } cases[] = {
        {{"tree/b-leased.jpg", "tree/a.jpg"},
         "cannot open  tree/b-leased.jpg\n"
         "         30  tree/a.jpg         camera unknown                  date unknown\n",
         "pelquaro: cannot open tree/b-leased.jpg" + why},
        {{"--exif", "tree/d-link.jpg"},
         "cannot open  tree/d-link.jpg\n",
         "pelquaro: cannot open tree/d-link.jpg" + why},
        {{"-r", "tree"},
         "         30  tree/a.jpg                       camera unknown                  date unknown\n"
         "cannot open  tree/b-leased.jpg\n"
         "         32  tree/c.jpg                       camera unknown                  date unknown\n"
         "cannot open  tree/d-link.jpg\n",
         "pelquaro: cannot open tree/b-leased.jpg" + why + "pelquaro: cannot open tree/d-link.jpg" + why},
        {{"--raw", "tree/b-leased.jpg"}, kCannotOpenLine, ""},
        {{"--raw", "-r", "tree"},
         OpenedLine("tree/a.jpg") + CountLine(30) + kCannotOpenLine + OpenedLine("tree/c.jpg") + CountLine(32) +
             kCannotOpenLine,
         ""},
    };
    for (const auto& c : cases) {
        // A run that waited would be ended by RunProgram's alarm (status 142).
        const ProgramRun result = RunProgram(PELQUARO_CLI, c.arguments, dir.path());
        EXPECT_EQ(result.out, c.out) << Label(c.arguments);
        EXPECT_EQ(result.err, c.err) << Label(c.arguments);
        EXPECT_EQ(result.status, 2) << Label(c.arguments) << "\n" << result.err;
    }
}

}  // namespace
