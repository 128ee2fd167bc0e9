// Listing folders for the command line's recursive walk.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <system_error>
#include <vector>

#include "cli/directory.h"
#include "tests/test_files.h"
#include "tests/win32/scoped_handle.h"

namespace {

using Entries = std::vector<std::pair<std::string, EntryKind>>;

// Keeps the listing's order and drops nothing but the other fields, so one vector comparison
// checks names, kinds, order and the absence of extra entries such as "." and "..".
Entries Simplify(const std::vector<DirectoryEntry>& entries) {
    Entries simple;
    for (const DirectoryEntry& entry : entries) simple.emplace_back(entry.name, entry.kind);
    return simple;
}

// Names come as UTF-8 (WTF-8), in byte order: the order of their characters.
TEST(Win32ListDirectory, ByteOrderWithoutDotEntries) {
    TempDir dir;
    // Created out of order, so the sorted result cannot come from creation order. The last name is
    // given as the two code page 936 bytes B0 A1 and is expected back as the three UTF-8 bytes E5
    // 95 8A.
    for (const std::string& name : {std::string("b.jpg"), std::string("a.jpg"), std::string("Z.jpg"),
                                    std::string("_x.jpg"), std::string("\xB0\xA1.jpg")}) {  // 啊.jpg in code page 936
        dir.Write(name, "x");
    }
    // Outside code page 936: Hangul, and an emoji (a surrogate pair).
    for (const wchar_t* name : {L"\uc0ac\uc9c4.jpg", L"\U0001F4F7.jpg"}) {
        // These names have no form in the ANSI code page, so they need the wide call. The handle
        // closes at the end of each pass, before the folder is listed.
        const ScopedHandle file(CreateFileW((LongPath(dir.path()) + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file.valid());
    }
    dir.MakeDir("sub");
    std::vector<DirectoryEntry> entries;
    ASSERT_EQ(ListDirectory(dir.path(), &entries), std::error_code());
    // By first byte: Z is 5A, _ is 5F, a is 61, b is 62, s is 73, then E5, EC and F0. An order
    // that ignored case would put Z.jpg after b.jpg, and the folder sits among the files rather
    // than in a group of its own.
    const Entries expected = {{"Z.jpg", EntryKind::kFile},
                              {"_x.jpg", EntryKind::kFile},
                              {"a.jpg", EntryKind::kFile},
                              {"b.jpg", EntryKind::kFile},
                              {"sub", EntryKind::kDirectory},
                              {"\xE5\x95\x8A.jpg", EntryKind::kFile},          // 啊
                              {"\xEC\x82\xAC\xEC\xA7\x84.jpg", EntryKind::kFile},  // 사진
                              {"\xF0\x9F\x93\xB7.jpg", EntryKind::kFile}};     // U+1F4F7
    EXPECT_EQ(Simplify(entries), expected);
    // A trailing separator changes nothing.
    ASSERT_EQ(ListDirectory(dir.path() + "\\", &entries), std::error_code());
    // The vector still held the first listing's eight entries, so a call that appended instead of
    // replacing would give sixteen here.
    EXPECT_EQ(Simplify(entries), expected);
}

// The tree made when the build was configured: links made on the Linux side
// show up as reparse points.
TEST(Win32ListDirectory, LinkedFoldersAreNotWalkedLinkedFilesAre) {
    const std::string tree = PELQUARO_LINK_TREE;
    ASSERT_TRUE(WriteFileBytes(tree + "\\file.jpg", "x"));
    std::vector<DirectoryEntry> entries;
    ASSERT_EQ(ListDirectory(tree, &entries), std::error_code());
    // The linked folder is still listed, but as kOther, which sets it apart from the real one.
    // Files inside "real" do not appear, since a listing goes one level deep.
    const Entries expected = {{"file.jpg", EntryKind::kFile},
                              {"filelink.jpg", EntryKind::kFile},
                              {"link", EntryKind::kOther},
                              {"real", EntryKind::kDirectory}};
    EXPECT_EQ(Simplify(entries), expected);
}

TEST(Win32ListDirectory, FailsForMissingFoldersAndFiles) {
    TempDir dir;
    const std::string file = dir.Write("file.jpg", "x");
    // Filled beforehand so that the emptiness check below proves a failed call clears old entries.
    std::vector<DirectoryEntry> entries = {{"stale", EntryKind::kFile}};
    // Comparing with std::errc matches by meaning, so the system's own error number may differ.
    EXPECT_EQ(ListDirectory(dir.path() + "\\missing", &entries), std::errc::no_such_file_or_directory);
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(ListDirectory(file, &entries));  // with whichever error the system gives
}

// A folder whose path passes MAX_PATH is a folder, and is listed.
TEST(Win32ListDirectory, FolderBeyondMaxPath) {
    TempDir dir;
    // Well past the 260 characters of MAX_PATH. This only composes the path; MakeDirs creates the
    // folders.
    const std::string deep = PathOfLength(dir, 400);
    ASSERT_TRUE(MakeDirs(deep));
    ASSERT_TRUE(WriteFileBytes(deep + "\\photo.jpg", "x"));
    EXPECT_TRUE(IsDirectory(deep));
    std::vector<DirectoryEntry> entries;
    ASSERT_EQ(ListDirectory(deep, &entries), std::error_code());
    EXPECT_EQ(Simplify(entries), (Entries{{"photo.jpg", EntryKind::kFile}}));
}

TEST(Win32IsDirectory, FoldersOnly) {
    TempDir dir;
    const std::string file = dir.Write("file.jpg", "x");
    EXPECT_TRUE(IsDirectory(dir.path()));
    EXPECT_TRUE(IsDirectory(dir.path() + "\\"));
    EXPECT_FALSE(IsDirectory(file));
    EXPECT_FALSE(IsDirectory(dir.path() + "\\missing"));
    // An empty path is not taken as the current folder.
    EXPECT_FALSE(IsDirectory(""));
}

// Either slash at the end counts as a separator. A bare "C:" gets none, because "C:a.jpg" is
// relative to the drive's current folder while "C:\a.jpg" would name a file in its root.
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
