// Listing folders for the command line's recursive walk.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <system_error>
#include <vector>

#include "cli/directory.h"
#include "tests/win32/scoped_handle.h"

namespace {

using Entries = std::vector<std::pair<std::string, EntryKind>>;

Entries Simplify(const std::vector<DirectoryEntry>& entries) {
    Entries simple;
    for (const DirectoryEntry& entry : entries) simple.emplace_back(entry.name, entry.kind);
    return simple;
}

TEST(Win32ListDirectory, ByteOrderWithoutDotEntries) {
    TempDir dir;
    const std::string chinese = "\xB0\xA1.jpg";  // 啊.jpg: lead byte above ASCII
    for (const std::string& name : {std::string("b.jpg"), std::string("a.jpg"), std::string("Z.jpg"),
                                    std::string("_x.jpg"), chinese}) {
        dir.Write(name, "x");
    }
    dir.MakeDir("sub");
    std::vector<DirectoryEntry> entries;
    ASSERT_EQ(ListDirectory(dir.path(), &entries), std::error_code());
    const Entries expected = {{"Z.jpg", EntryKind::kFile},  {"_x.jpg", EntryKind::kFile},
                              {"a.jpg", EntryKind::kFile},  {"b.jpg", EntryKind::kFile},
                              {"sub", EntryKind::kDirectory}, {chinese, EntryKind::kFile}};
    EXPECT_EQ(Simplify(entries), expected);
    // A trailing separator changes nothing.
    ASSERT_EQ(ListDirectory(dir.path() + "\\", &entries), std::error_code());
    EXPECT_EQ(Simplify(entries), expected);
}

// The tree made when the build was configured: links made on the Linux side
// show up as reparse points.
TEST(Win32ListDirectory, LinkedFoldersAreNotWalkedLinkedFilesAre) {
    const std::string tree = PELQUARO_LINK_TREE;
    ASSERT_TRUE(WriteFileBytes(tree + "\\file.jpg", "x"));
    std::vector<DirectoryEntry> entries;
    ASSERT_EQ(ListDirectory(tree, &entries), std::error_code());
    const Entries expected = {{"file.jpg", EntryKind::kFile},
                              {"filelink.jpg", EntryKind::kFile},
                              {"link", EntryKind::kOther},
                              {"real", EntryKind::kDirectory}};
    EXPECT_EQ(Simplify(entries), expected);
}

TEST(Win32ListDirectory, FailsForMissingFoldersAndFiles) {
    TempDir dir;
    const std::string file = dir.Write("file.jpg", "x");
    std::vector<DirectoryEntry> entries = {{"stale", EntryKind::kFile}};
    EXPECT_EQ(ListDirectory(dir.path() + "\\missing", &entries), std::errc::no_such_file_or_directory);
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(ListDirectory(file, &entries));  // with whichever error the system gives
}

TEST(Win32IsDirectory, FoldersOnly) {
    TempDir dir;
    const std::string file = dir.Write("file.jpg", "x");
    EXPECT_TRUE(IsDirectory(dir.path()));
    EXPECT_TRUE(IsDirectory(dir.path() + "\\"));
    EXPECT_FALSE(IsDirectory(file));
    EXPECT_FALSE(IsDirectory(dir.path() + "\\missing"));
    EXPECT_FALSE(IsDirectory(""));
}

TEST(Win32JoinPath, SeparatorOnlyWhenNeeded) {
    const struct {
        const char* directory;
        const char* name;
        const char* joined;
    } cases[] = {
        {"C:\\photos", "a.jpg", "C:\\photos\\a.jpg"},
        {"C:\\photos\\", "a.jpg", "C:\\photos\\a.jpg"},
        {"C:\\photos/", "a.jpg", "C:\\photos/a.jpg"},
        {"C:\\", "a.jpg", "C:\\a.jpg"},
        {"C:", "a.jpg", "C:a.jpg"},
        {"photos", "a.jpg", "photos\\a.jpg"},
        {"\\\\server\\share", "a.jpg", "\\\\server\\share\\a.jpg"},
    };
    for (const auto& c : cases) EXPECT_EQ(JoinPath(c.directory, c.name), c.joined) << c.directory;
}

}  // namespace
