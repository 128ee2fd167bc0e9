// Files the walk lists, opened as the command line opens them: a name the
// listing gave as a regular file with one open that follows no link and
// waits for nothing. Between the listing of a folder and the opening of such
// a name, something else is put in its place.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cli/examine_entry.h"
#include "cli/walk.h"
#include "examine/access/mapped_file.h"
#include "tests/test_bytes.h"
#include "tests/test_files.h"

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
        examinations.push_back(
            ExamineEntry(directory.get(), name, path, PathPolicy::kSystem, CountMethod::kBest, Facts::kWithCamera,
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

}  // namespace
