// Files the walk lists, opened as the command line opens them: a name the
// listing gave as a regular file with one open that follows no link and
// waits for nothing. Between the listing of a folder and the opening of such
// a name, something else is put in its place; and the system calls a folder
// of photos costs, counted by strace.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/examine_entry.h"
#include "cli/walk.h"
#include "examine/access/opened_file.h"
#include "tests/support/run_program.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_files.h"

namespace {

// Walks a folder of a.jpg, b.jpg and c.jpg, all listed as regular files, and
// examines each file it reaches as the command line does; `swap` runs once
// b.jpg is reached, after the listing and before its opening.
struct SwappingExaminer {
    std::function<void()> swap;
    std::vector<std::string> names;
    std::vector<Examination> examinations;
    bool File(const DirectoryRef& directory, const std::string& name, const std::string& path) {
        if (name == "b.jpg") swap();
        names.push_back(name);
        examinations.push_back(ExamineEntry(directory.get(), name, path,
                                            {PathPolicy::kSystem, CountMethod::kBest, Facts::kWithCamera},
                                            BytesFrom::kMemory));
        return true;
    }
    bool Unreadable(const std::string&, const std::error_code&) { return true; }
    void FreeDescriptors() {}
};

TEST(ListedFile, SwappedAfterTheListingIsOpenedOnlyAsARegularFile) {
    TempDir dir;
    const std::string outside = dir.Write("outside.jpg", CountEntry(7));
    const std::string other = dir.Write("other.jpg", CountEntry(9));
    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // no writer: opened for reading, it would wait for one
    const std::string folderOf = dir.path() + "/folder";
    const struct {
        const char* what;
        // Puts something in the place of `b`; returns what must not be opened, or "".
        std::function<std::string(const std::string& b)> swap;
        ExamineStatus status;
        int value;  // kCount: the count; kCannotOpen: the error
    } cases[] = {
        // Opened without waiting, and closed unread.
        {"a FIFO",
         [&](const std::string& b) {
             rename(fifo.c_str(), b.c_str());
             return std::string();
         },
         ExamineStatus::kCannotOpen, kNotRegularFile},
        // The link is not followed by that opening: what it leads to is
        // checked before anything is opened.
        {"a link to a FIFO",
         [](const std::string& b) {
             mkfifo((b + ".fifo").c_str(), 0600);
             symlink((b + ".fifo").c_str(), b.c_str());
             return b + ".fifo";
         },
         ExamineStatus::kCannotOpen, kNotRegularFile},
        {"a link to a device",
         [](const std::string& b) {
             symlink("/dev/zero", b.c_str());
             return std::string();
         },
         ExamineStatus::kCannotOpen, kNotRegularFile},
        {"a link to itself",
         [](const std::string& b) {
             symlink(b.c_str(), b.c_str());
             return std::string();
         },
         ExamineStatus::kCannotOpen, ELOOP},
        {"a folder",
         [](const std::string& b) {
             mkdir(b.c_str(), 0700);
             return std::string();
         },
         ExamineStatus::kCannotOpen, EISDIR},
        {"nothing", [](const std::string&) { return std::string(); }, ExamineStatus::kCannotOpen, ENOENT},
        // A link to a regular file is read, as the walk reads links to files.
        {"a link to a file",
         [&](const std::string& b) {
             symlink(outside.c_str(), b.c_str());
             return std::string();
         },
         ExamineStatus::kCount, 7},
        {"another file",
         [&](const std::string& b) {
             rename(other.c_str(), b.c_str());
             return std::string();
         },
         ExamineStatus::kCount, 9},
    };
    int folder = 0;
    for (const auto& c : cases) {
        const std::string path = folderOf + std::to_string(folder++);
        MakeDirs(path);
        WriteFileBytes(path + "/a.jpg", CountEntry(1));
        WriteFileBytes(path + "/b.jpg", CountEntry(2));
        WriteFileBytes(path + "/c.jpg", CountEntry(3));
        const std::string b = path + "/b.jpg";
        // Every opening of what must not be opened is an event here.
        const int opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(opens, 0);
        SwappingExaminer examiner{[&] {
            unlink(b.c_str());
            const std::string untouchable = c.swap(b);
            if (!untouchable.empty()) {
                EXPECT_GE(inotify_add_watch(opens, untouchable.c_str(), IN_OPEN), 0) << c.what;
            }
        }, {}, {}};
        alarm(20);  // an opening that waits ends the tests here
        EXPECT_TRUE(WalkDirectory(path, examiner)) << c.what;
        alarm(0);
        ASSERT_EQ(examiner.names, (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"})) << c.what;
        const Examination& swapped = examiner.examinations[1];
        EXPECT_EQ(swapped.status, c.status) << c.what;
        // The count of a file read, the reason for one not opened.
        const int value = c.status == ExamineStatus::kCount ? static_cast<int>(swapped.count) : swapped.error;
        EXPECT_EQ(value, c.value) << c.what;
        EXPECT_EQ(examiner.examinations[0].count, 1u) << c.what;
        EXPECT_EQ(examiner.examinations[2].count, 3u) << c.what;
        char event[4096];
        EXPECT_LT(read(opens, event, sizeof event), 0) << c.what << ": opened what the link leads to";
        close(opens);
    }
}

std::string Le16(unsigned v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
std::string Entry(unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
    return Le16(tag) + Le16(type) + Le32(count) + Le32(value);
}

// A raw file whose count lies in a maker note in its first block, as in most
// photos: the structured reading reads that block only.
std::string RawWithCount(std::uint32_t count) {
    const std::string note = std::string("Maker\0\x02\x10\0\0", 10) + "II*" + std::string(1, '\0') + Le32(8) + Le16(1) +
                             Entry(0x00A7, 4, 1, count) + Le32(0);
    std::string bytes = "II*" + std::string(1, '\0') + Le32(8) + Le16(1) + Entry(0x8769, 4, 1, 26) + Le32(0) + Le16(1) +
                        Entry(0x927C, 7, static_cast<std::uint32_t>(note.size()), 1024) + Le32(0);
    bytes.resize(1024, '\0');
    bytes += note;
    bytes.resize(20 * 1024, '\x55');
    return bytes;
}

// The calls strace counted (its -c table), by name.
std::map<std::string, long> CallsCounted(const std::string& table) {
    std::map<std::string, long> calls;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> word;
        for (std::string w; words >> w;) word.push_back(w);
        // "% time  seconds  usecs/call  calls  [errors]  syscall"
        if (word.size() < 5 || word[0].find_first_not_of("0123456789.") != std::string::npos || word.back() == "total")
            continue;
        calls[word.back()] += std::atol(word[3].c_str());
    }
    return calls;
}

// A walked photo in memory costs an open, a fstat, a read and a close; all
// the rest (the walk, handing photos between threads, starting the program)
// less than half a call per photo. Counted, not timed, with two workers: each
// asks the system for advice until it has judged where its photos come from.
TEST(ListedFile, APhotoInMemoryCostsFourSystemCalls) {
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is missing";
    constexpr long kPhotos = 1200;
    TempDir dir;
    for (long i = 0; i < kPhotos; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "photos/%02ld/%04ld.nef", i / 100, i);
        MakeDirs(dir.path() + "/photos/" + std::string(name + 7, 2));
        ASSERT_TRUE(WriteFileBytes(dir.path() + "/" + name, RawWithCount(static_cast<std::uint32_t>(70000 + i))));
    }
    RunProgram(PELQUARO_CLI, {"-r", "photos"}, dir.path());  // the program and its libraries in memory too
    const std::string table = dir.path() + "/calls.txt";
    std::vector<std::string> traced = {"strace", "-f", "-c", "-o", table};
#ifdef PELQUARO_ADDRESS_SANITIZER
    // LeakSanitizer cannot run under a tracer.
    traced.insert(traced.begin(), {"env", "ASAN_OPTIONS=detect_leaks=0"});
#endif
    const ProgramRun run = RunProgram(PELQUARO_CLI, {"-r", "-j", "2", "photos"}, dir.path(), traced);
    if (run.status == 1 && run.out.empty()) GTEST_SKIP() << "strace cannot trace here: " << run.err;
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("photos/11/1199.nef"), std::string::npos);
    std::ifstream in(table);
    std::stringstream text;
    text << in.rdbuf();
    std::map<std::string, long> calls = CallsCounted(text.str());
    ASSERT_FALSE(calls.empty()) << text.str();

    // Starting the program opens and reads its libraries (and a sanitizer's
    // runtime its own files); the walk opens, lists and closes each folder.
    constexpr long kAside = 80;
    const long opens = calls["openat"] + calls["open"];
    const long stats = calls["newfstatat"] + calls["fstat"] + calls["statx"] + calls["fstatat64"] + calls["stat"];
    const long reads = calls["pread64"] + calls["read"] + calls["preadv2"];
    const long closes = calls["close"];
    const long advice = calls["fadvise64"];
    EXPECT_LE(opens, kPhotos + kAside) << text.str();
    EXPECT_LE(stats, kPhotos + kAside) << text.str();
    EXPECT_LE(reads, kPhotos + kAside) << text.str();
    EXPECT_LE(closes, kPhotos + kAside) << text.str();
    // Advice only while a worker does not know yet where its photos come from.
    EXPECT_LE(advice, kPhotos / 10) << text.str();
    long all = 0;
    for (const auto& [name, count] : calls) all += count;
#ifndef PELQUARO_ADDRESS_SANITIZER  // whose runtime maps and reads much at the start
    EXPECT_LE(all - opens - stats - reads - closes - advice, kPhotos / 2) << text.str();
#endif
}

}  // namespace
