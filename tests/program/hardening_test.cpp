// The command line against a hostile machine: limits on processes, memory
// and descriptors, signals, output that cannot be written, trees deeper than
// the stack allows and directories swapped for links while they are walked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/walk.h"
#include "tests/support/run_program.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_files.h"

namespace {

// `count` files in `folder`, with names long enough that their report lines
// fill several of the program's output buffers.
std::string MakeManyFiles(const TempDir& dir, const std::string& folder, int count) {
    const std::string path = dir.MakeDir(folder);
    for (int i = 0; i < count; ++i) {
        char name[160];
        std::snprintf(name, sizeof name, "%s/%05d-%s.jpg", folder.c_str(), i, std::string(100, 'n').c_str());
        dir.Write(name, CountEntry(static_cast<unsigned>(i)));
    }
    return path;
}

// The command line run under `limits` (words for the shell's ulimit).
ProgramRun RunLimited(const std::string& limits, const std::vector<std::string>& arguments, const std::string& directory) {
    return RunProgram(PELQUARO_CLI, arguments, directory, {"sh", "-c", "ulimit " + limits + " && exec \"$0\" \"$@\""});
}

bool HasCannotOpenLine(const std::string& out) { return out.find(kCannotOpenLine) != std::string::npos; }

// Refused threads, mappings, memory and descriptors: either every file gives
// its own result, or the run stops with a message, never a readable file
// reported as unopenable nor a subtree left out without a word.
TEST(CliHardening, ResourcesRefused) {
#ifdef PELQUARO_ADDRESS_SANITIZER
    // The sanitizers' runtime needs an unlimited address space, and free
    // descriptors to check memory with.
    GTEST_SKIP() << "the sanitizers cannot run under these limits";
#endif
    TempDir dir;
    dir.Write("one.jpg", "xx" + CountEntry(12345));
    std::string big(16u << 20, 'x');
    big.replace((1u << 20) - 5, 12, CountEntry(777));  // across the first two pieces
    dir.Write("big.jpg", big);
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b)
            for (int f = 0; f < 5; ++f)
                dir.Write("tree/" + std::to_string(a) + "/" + std::to_string(b) + "/f" + std::to_string(f) + ".jpg",
                          (MakeDirs(dir.path() + "/tree/" + std::to_string(a) + "/" + std::to_string(b)), CountEntry(7)));
    const std::string wholeTree = RunProgram(PELQUARO_CLI, {"--raw", "-r", "tree"}, dir.path()).out;
    std::size_t counted = 0;
    for (std::size_t at = 0; (at = wholeTree.find(kCountLabel + "7\r\n", at)) != std::string::npos; ++at) ++counted;
    ASSERT_EQ(counted, 180u);

    const struct {
        const char* limits;
        std::vector<std::string> arguments;
        std::string out;
    } cases[] = {
        // No thread can start: the files are examined on the main thread.
        {"-v 12000", {"--raw", "one.jpg"}, kOpenedLabel + "one.jpg\r\n" + kCountLabel + "12345\r\n"},
        // No mapping of 16 MiB can be made: the file is read in pieces.
        {"-v 12000", {"--raw", "big.jpg", "one.jpg"},
         kOpenedLabel + "big.jpg\r\n" + kCountLabel + "777\r\n" + kOpenedLabel + "one.jpg\r\n" + kCountLabel + "12345\r\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunLimited(c.limits, c.arguments, dir.path());
        const std::string label = std::string(c.limits) + " " + c.arguments.back();
        EXPECT_EQ(run.out, c.out) << label;
        EXPECT_EQ(run.status, 0) << label << "\n" << run.err;
        EXPECT_EQ(run.err, "") << label;
    }
    // Fewer and fewer descriptors: the whole tree, or the part before the
    // point where the run stops and says so.
    bool stoppedOnce = false;
    for (int limit = 16; limit >= 5; --limit) {
        const ProgramRun run = RunLimited("-n " + std::to_string(limit), {"--raw", "-r", "tree"}, dir.path());
        const bool stopped = run.err.rfind("pelquaro: no file descriptor left", 0) == 0;
        stoppedOnce = stoppedOnce || stopped;
        EXPECT_FALSE(HasCannotOpenLine(run.out)) << limit;
        if (stopped) {
            EXPECT_EQ(run.status, 2) << limit;
            EXPECT_EQ(wholeTree.compare(0, run.out.size(), run.out), 0) << limit << ": not a prefix";
        } else {
            EXPECT_TRUE(run.out == wholeTree) << limit << "\n" << run.err;
            EXPECT_EQ(run.status, 0) << limit << "\n" << run.err;
            EXPECT_EQ(run.err, "") << limit;
        }
    }
    EXPECT_TRUE(stoppedOnce) << "no limit was low enough to stop the run";
}

TEST(CliHardening, OutOfMemoryIsSaid) {
#ifdef PELQUARO_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer needs an unlimited address space";
#endif
    // The names of a folder of 20,000 files do not fit in 10 MB.
    TempDir dir;
    const std::string wide = dir.MakeDir("wide");
    for (int i = 0; i < 20000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "/%05d", i);
        close(open((wide + name + std::string(200, 'n')).c_str(), O_CREAT | O_WRONLY, 0600));
    }
    const ProgramRun run = RunLimited("-v 10000", {"-r", "wide"}, dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "pelquaro: out of memory\n");
}

// A child running the command line with its standard output on `out` and
// its standard error on `err` (-1: nowhere).
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& directory, int out, bool ignorePipeSignal,
            int err = -1) {
    const pid_t child = fork();
    if (child == 0) {
        dup2(out, 1);
        dup2(err != -1 ? err : open("/dev/null", O_WRONLY), 2);
        if (ignorePipeSignal) signal(SIGPIPE, SIG_IGN);
        if (chdir(directory.c_str()) != 0) _exit(127);
        std::vector<char*> argv = {const_cast<char*>(PELQUARO_CLI)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        alarm(20);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

int StatusOf(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A signal in the middle of a run ends it with 128 + the signal, after the
// line in hand: the output holds whole lines only, and every result that was
// finished before.
TEST(CliHardening, EndSignalsLeaveWholeLines) {
    TempDir dir;
    MakeManyFiles(dir, "many", 5000);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        int pipe_[2];
        ASSERT_EQ(pipe(pipe_), 0);
        const pid_t child = Spawn({"--raw", "-r", "many"}, dir.path(), pipe_[1], false);
        close(pipe_[1]);
        std::string out;
        char buffer[65536];
        // The child is held by the full pipe until this reads on.
        ssize_t n = read(pipe_[0], buffer, 100);
        ASSERT_GT(n, 0);
        out.append(buffer, static_cast<std::size_t>(n));
        kill(child, signal);
        while ((n = read(pipe_[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
        close(pipe_[0]);
        EXPECT_EQ(StatusOf(child), 128 + signal) << signal;
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), '\n') << signal;
        // Line pairs, in walk order, each whole.
        std::size_t at = 0;
        int file = 0;
        for (; at < out.size(); ++file) {
            char name[160];
            std::snprintf(name, sizeof name, "many/%05d-%s.jpg", file, std::string(100, 'n').c_str());
            const std::string pair = kOpenedLabel + name + "\r\n" + kCountLabel + std::to_string(file) + "\r\n";
            if (out.compare(at, pair.size(), pair) != 0) break;
            at += pair.size();
        }
        EXPECT_EQ(at, out.size()) << signal << ": cut after " << file << " files";
        EXPECT_LT(file, 5000) << signal << ": the signal came too late to test anything";
    }
}

// Waits up to `seconds` for `child` to end: its status, or -1 (it is then
// killed).
int StatusWithin(pid_t child, int seconds) {
    for (int waited = 0; waited < seconds * 100; ++waited) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(10000);
    }
    kill(child, SIGKILL);
    StatusOf(child);
    return -1;
}

// Output into a pipe nobody reads (a supervisor's, a reader stopped with
// ^Z) blocks the run in a write; a signal still ends it, with its status,
// well within the ten seconds waited here (in 750 ms).
TEST(CliHardening, EndSignalsEndARunWhoseOutputIsBlocked) {
    TempDir dir;
    MakeManyFiles(dir, "many", 2000);  // JSON lines far beyond a pipe's and the program's buffers
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        int pipe_[2];
        ASSERT_EQ(pipe(pipe_), 0);
        const pid_t child = Spawn({"-r", "--json", "many"}, dir.path(), pipe_[1], false);
        close(pipe_[1]);
        // Blocked: the pipe is full, and stays so.
        const int capacity = fcntl(pipe_[0], F_GETPIPE_SZ);
        int held = 0;
        for (int waited = 0; waited < 1000 && held < capacity; ++waited) {
            usleep(10000);
            ioctl(pipe_[0], FIONREAD, &held);
        }
        ASSERT_EQ(held, capacity) << signal << ": the output never filled the pipe";
        kill(child, signal);
        EXPECT_EQ(StatusWithin(child, 10), 128 + signal) << signal << " (-1: still running after 10 s)";
        close(pipe_[0]);
    }
}

// The read calls `process` made so far, as the system counts them for a process.
long ReadCalls(pid_t process) {
    std::ifstream io("/proc/" + std::to_string(process) + "/io");
    std::string word;
    long calls = -1;
    while (io >> word)
        if (word == "syscr:") io >> calls;
    return calls;
}

// A summary cut short by a signal is the summary of the files examined
// before it: the same bytes as a run over just those files gives, then, in
// JSON and CSV, a last line that says so; standard error says it too.
TEST(CliHardening, SummaryCutShortByASignalSumsWhatWasExamined) {
    if (ReadCalls(getpid()) < 0) GTEST_SKIP() << "no /proc/PID/io to see the run under way";
    TempDir dir;
    constexpr int kFiles = 20000;
    MakeManyFiles(dir, "many", kFiles);
    const struct {
        const char* format;
        int signal;
        std::string marker;  // after the files examined
    } cases[] = {
        {"--json", SIGINT, "{\"cut_short\":true,\"signal\":2,\"files_examined\":"},
        {"--csv", SIGTERM, "# cut short by SIGTERM: the rows above sum the "},
        {"--human", SIGHUP, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--summary", "-r", "many"};
        if (std::string(c.format) != "--human") arguments.insert(arguments.begin(), c.format);
        const std::string outPath = dir.path() + "/out.txt";
        const std::string errPath = dir.path() + "/err.txt";
        const int out = open(outPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        const int err = open(errPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        const pid_t child = Spawn(arguments, dir.path(), out, false, err);
        close(out);
        close(err);
        // Held still once it has read a few hundred files, then signalled.
        for (int waited = 0; waited < 100000 && ReadCalls(child) < 500; ++waited) usleep(100);
        kill(child, SIGSTOP);
        kill(child, c.signal);
        kill(child, SIGCONT);
        EXPECT_EQ(StatusOf(child), 128 + c.signal) << c.format;
        const std::string said = ReadFileBytes(errPath);
        const std::string before = std::string("pelquaro: cut short by ") +
                                   (c.signal == SIGINT    ? "SIGINT"
                                    : c.signal == SIGTERM ? "SIGTERM"
                                                          : "SIGHUP") +
                                   ": the summary is of the ";
        ASSERT_EQ(said.rfind(before, 0), 0u) << c.format << "\n" << said;
        const int examined = std::atoi(said.c_str() + before.size());
        EXPECT_EQ(said, before + std::to_string(examined) + " files examined before it\n") << c.format;
        ASSERT_GT(examined, 0) << c.format;
        ASSERT_LT(examined, kFiles) << c.format << ": the signal came too late to test anything";
        // The same files in a folder of their own (links: the walk's first
        // `examined`), summed by a whole run.
        const std::string first = dir.MakeDir("first");
        for (int file = 0; file < examined; ++file) {
            char name[160];
            std::snprintf(name, sizeof name, "/%05d-%s.jpg", file, std::string(100, 'n').c_str());
            ASSERT_EQ(link((dir.path() + "/many" + name).c_str(), (first + name).c_str()), 0);
        }
        arguments.back() = "first";
        const ProgramRun whole = RunProgram(PELQUARO_CLI, arguments, dir.path());
        ASSERT_EQ(whole.status, 0) << c.format << whole.err;
        std::string expected = whole.out;
        if (!c.marker.empty()) {
            expected += c.marker + std::to_string(examined);
            expected += c.signal == SIGINT ? "}\n" : " files examined before it\r\n";
        }
        EXPECT_EQ(ReadFileBytes(outPath), expected) << c.format;
        std::filesystem::remove_all(first);
    }
}

// Output that cannot be written ends the run at once: the path named after
// the large folder is never reached.
TEST(CliHardening, WriteErrorStopsTheRunAtOnce) {
    TempDir dir;
    MakeManyFiles(dir, "many", 2000);
    const std::vector<std::string> arguments = {"-r", "many", "missing.jpg"};
    for (const bool closedPipe : {false, true}) {
        int out[2];
        if (closedPipe) {
            ASSERT_EQ(pipe(out), 0);
            close(out[0]);
        } else {
            out[1] = open("/dev/full", O_WRONLY);
            if (out[1] < 0) continue;
        }
        // Standard error goes to a file this time: it is what is checked.
        const std::string errPath = dir.path() + "/err.txt";
        const int err = open(errPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        const pid_t child = fork();
        if (child == 0) {
            dup2(err, 2);
            signal(SIGPIPE, SIG_IGN);
            dup2(out[1], 1);
            if (chdir(dir.path().c_str()) != 0) _exit(127);
            alarm(20);
            execl(PELQUARO_CLI, PELQUARO_CLI, arguments[0].c_str(), arguments[1].c_str(), arguments[2].c_str(), nullptr);
            _exit(127);
        }
        close(out[1]);
        close(err);
        EXPECT_EQ(StatusOf(child), 2) << closedPipe;
        std::string said;
        char buffer[4096];
        const int in = open(errPath.c_str(), O_RDONLY);
        for (ssize_t n; (n = read(in, buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
        close(in);
        EXPECT_EQ(said.rfind("pelquaro: cannot write output: ", 0), 0u) << closedPipe << "\n" << said;
        EXPECT_EQ(said.find("missing.jpg"), std::string::npos) << closedPipe << "\n" << said;
    }
}

// On a terminal a second walk counts the files for the progress line; it
// holds directories open too, and must give way: a tree the run can walk
// within its descriptors is walked whole with standard error on a terminal
// as without one. Each of its 700 levels keeps its folder open while the
// level below is walked (a folder "a" sorts before the file "z.jpg").
TEST(CliHardening, ProgressCountGivesWayToTheRun) {
    TempDir dir;
    constexpr int kLevels = 700;
    int level = open(dir.MakeDir("tree").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(level, 0);
    const std::string entry = CountEntry(5);
    for (int i = 0; i < kLevels; ++i) {
        ASSERT_EQ(mkdirat(level, "a", 0700), 0);
        const int file = openat(level, "z.jpg", O_CREAT | O_WRONLY, 0600);
        ASSERT_EQ(write(file, entry.data(), entry.size()), static_cast<ssize_t>(entry.size()));
        close(file);
        const int next = openat(level, "a", O_RDONLY | O_DIRECTORY);
        close(level);
        level = next;
        ASSERT_GE(level, 0);
    }
    close(level);
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) GTEST_SKIP() << "no pseudo-terminal";
    const std::string outPath = dir.path() + "/out.txt";
    const pid_t child = fork();
    if (child == 0) {
        const int err = open(ptsname(terminal), O_WRONLY | O_NOCTTY);
        const int out = open(outPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        if (err < 0 || out < 0 || chdir(dir.path().c_str()) != 0) _exit(127);
        dup2(err, 2);
        dup2(out, 1);
        close(terminal);
        const struct rlimit limit = {1024, 1024};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(127);
        alarm(60);
        execl(PELQUARO_CLI, PELQUARO_CLI, "-r", "tree", nullptr);
        _exit(127);
    }
    // What the program shows on the terminal is read and dropped, so that it
    // never waits for the terminal.
    fcntl(terminal, F_SETFL, O_NONBLOCK);
    std::string shown;
    int status = 0;
    for (;;) {
        char buffer[4096];
        for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<std::size_t>(n));
        if (waitpid(child, &status, WNOHANG) == child) break;
        usleep(10000);
    }
    close(terminal);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << shown.substr(0, 300);
    std::string out;
    const int in = open(outPath.c_str(), O_RDONLY);
    char buffer[65536];
    for (ssize_t n; (n = read(in, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    close(in);
    std::size_t lines = 0;
    for (const char c : out) lines += c == '\n';
    EXPECT_EQ(lines, static_cast<std::size_t>(kLevels));
}

// --help and --version print their whole answer: when it cannot be written
// they fail as a run does, and say so.
TEST(CliHardening, HelpAndVersionToOutputThatCannotBeWritten) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    for (const char* option : {"--help", "--version", "-h"}) {
        const ProgramRun run =
            RunProgram(PELQUARO_CLI, {option}, dir.path(), {"sh", "-c", "exec \"$0\" \"$@\" > /dev/full"});
        EXPECT_EQ(run.status, 2) << option;
        EXPECT_EQ(run.err.rfind("pelquaro: cannot write output: ", 0), 0u) << option << "\n" << run.err;
    }
}

// A tree deeper than a small stack could recurse through: 3,000 levels
// under a stack of 1 MiB. The deep file's path (6,000 bytes, more than the
// system takes in one name) is opened through its folder: it gives its
// count, except in the dialog's bytes, which keep the dialog's limit.
TEST(CliHardening, DeepTreeUnderASmallStack) {
    TempDir dir;
    const std::string root = dir.MakeDir("deep");
    int level = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(level, 0);
    for (int i = 0; i < 3000; ++i) {
        ASSERT_EQ(mkdirat(level, "d", 0700), 0);
        const int next = openat(level, "d", O_RDONLY | O_DIRECTORY);
        close(level);
        level = next;
        ASSERT_GE(level, 0);
    }
    const int file = openat(level, "x.jpg", O_CREAT | O_WRONLY, 0600);
    const std::string entry = CountEntry(2);
    ASSERT_EQ(write(file, entry.data(), entry.size()), static_cast<ssize_t>(entry.size()));
    close(file);
    close(level);
    dir.Write("deep/top.jpg", CountEntry(1));

    std::string deepPath = "deep";
    for (int i = 0; i < 3000; ++i) deepPath += "/d";
    deepPath += "/x.jpg";
    const ProgramRun run = RunLimited("-s 1024", {"-r", "deep"}, dir.path());
    const std::size_t firstLineEnd = run.out.find('\n');
    ASSERT_NE(firstLineEnd, std::string::npos) << run.out.substr(0, 200);
    const std::string first = run.out.substr(0, firstLineEnd + 1);
    // The count right-aligned first, then the path, whole.
    const std::string tail = "  camera unknown                  date unknown\n";
    EXPECT_EQ(first, "          2  " + deepPath + tail) << first.substr(0, 200);
    const std::string last = run.out.substr(firstLineEnd + 1);
    EXPECT_EQ(last.rfind("          1  deep/top.jpg ", 0), 0u) << last;
    EXPECT_EQ(last.size() - last.rfind(tail), tail.size()) << last;
    EXPECT_EQ(run.status, 0) << run.err.substr(0, 200);
    EXPECT_EQ(run.err, "");

    const ProgramRun raw = RunLimited("-s 1024", {"--raw", "-r", "deep"}, dir.path());
    EXPECT_EQ(raw.out, kCannotOpenLine + OpenedLine("deep/top.jpg") + CountLine(1));
    EXPECT_EQ(raw.status, 2);
    // std::filesystem cannot remove a path this long; rm walks by descriptors.
    EXPECT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}

// Between the listing of a folder and the walk into one of its directories,
// the directory is replaced by a link to a folder outside the tree: the
// walk does not follow it.
struct SwappingVisitor {
    std::string swapBefore;  // a file whose visit swaps the directory
    std::string directory;
    std::string outside;
    std::vector<std::string> files;
    std::vector<std::string> unreadable;
    bool File(const DirectoryRef&, const std::string&, const std::string& path) {
        files.push_back(path);
        if (path == swapBefore) {
            rename(directory.c_str(), (directory + ".old").c_str());
            symlink(outside.c_str(), directory.c_str());
        }
        return true;
    }
    bool Unreadable(const std::string& path, const std::error_code&) {
        unreadable.push_back(path);
        return true;
    }
    void FreeDescriptors() {}
};

TEST(CliHardening, DirectorySwappedForALinkIsNotFollowed) {
    TempDir dir;
    dir.MakeDir("tree/b");
    dir.MakeDir("outside");
    dir.Write("tree/a.jpg", CountEntry(1));
    dir.Write("tree/b/inside.jpg", CountEntry(2));
    dir.Write("outside/secret.jpg", CountEntry(3));
    SwappingVisitor visitor{dir.path() + "/tree/a.jpg", dir.path() + "/tree/b", dir.path() + "/outside", {}, {}};
    EXPECT_TRUE(WalkDirectory(dir.path() + "/tree", visitor));
    EXPECT_EQ(visitor.files, std::vector<std::string>{dir.path() + "/tree/a.jpg"});
    EXPECT_EQ(visitor.unreadable, std::vector<std::string>{dir.path() + "/tree/b"});
}

}  // namespace
