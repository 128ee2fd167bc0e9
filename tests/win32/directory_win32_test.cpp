// Listing folders for the command line's recursive walk.
#include <gtest/gtest.h>
#include <windows.h>

#include <winioctl.h>

#include <cstring>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/directory.h"
#include "cli/walk.h"
#include "tests/support/test_files.h"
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

// Under Wine, the name of `path` on its Unix side; "" elsewhere.
std::string UnixName(const std::string& path) {
    using Name = char*(CDECL*)(const wchar_t*);
    const auto name = reinterpret_cast<Name>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (name == nullptr) return "";
    char* const unix = name(LongPath(path).c_str());
    if (unix == nullptr) return "";
    const std::string named = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return named;
}

// Under Wine: runs the Unix program `program` with `arguments` and waits
// until `done()` (Wine does not wait on a Unix process), at most 10 s.
void RunOnUnixSide(const char* program, const std::vector<std::string>& arguments, const std::function<bool()>& done) {
    std::string command = std::string("Z:") + program;
    for (const std::string& argument : arguments) command += " \"" + argument + "\"";
    std::wstring wide(command.begin(), command.end());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int waited = 0; waited < 1000 && !done(); ++waited) Sleep(10);
}

DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(LongPath(path).c_str()); }

// Puts at `link` a link to the folder `target`: a junction where the system
// makes one. Wine 8 makes none (FSCTL_SET_REPARSE_POINT fails with
// ERROR_NOT_SUPPORTED; CreateSymbolicLinkW returns TRUE and makes nothing),
// so there the link is made on its Unix side (ln -s), which Wine lists as a
// reparse point. False when neither can be made.
bool LinkFolder(const std::string& link, const std::string& target) {
    const std::wstring wideLink = LongPath(link);
    if (CreateDirectoryW(wideLink.c_str(), nullptr)) {
        // A mount point's reparse data: the target as "\??\C:\...", then an
        // empty name to print.
        const std::wstring substitute = L"\\??\\" + LongPath(target).substr(4);
        const WORD substituteBytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
        std::vector<unsigned char> data(8 + 8 + substituteBytes + 2 * sizeof(wchar_t), 0);
        const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
        const WORD dataBytes = static_cast<WORD>(data.size() - 8);
        const WORD words[] = {dataBytes, 0, 0, substituteBytes, static_cast<WORD>(substituteBytes + 2), 0};
        std::memcpy(data.data(), &tag, 4);
        std::memcpy(data.data() + 4, words, sizeof words);
        std::memcpy(data.data() + 16, substitute.data(), substituteBytes);
        bool made = false;
        {
            const ScopedHandle folder(CreateFileW(wideLink.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
            DWORD returned = 0;
            made = folder.valid() && DeviceIoControl(folder.get(), FSCTL_SET_REPARSE_POINT, data.data(),
                                                     static_cast<DWORD>(data.size()), nullptr, 0, &returned, nullptr);
        }
        if (!made) RemoveDirectoryW(wideLink.c_str());
    }
    if (AttributesOf(link) == INVALID_FILE_ATTRIBUTES && !UnixName(link).empty()) {
        RunOnUnixSide("\\bin\\ln", {"-s", UnixName(target), UnixName(link)},
                      [&] { return AttributesOf(link) != INVALID_FILE_ATTRIBUTES; });
    }
    const DWORD attributes = AttributesOf(link);
    const DWORD linkedFolder = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & linkedFolder) == linkedFolder;
}

// Removes the link LinkFolder made, and only the link.
void Unlink(const std::string& link) {
    if (RemoveDirectoryW(LongPath(link).c_str()) || UnixName(link).empty()) return;
    RunOnUnixSide("\\bin\\rm", {UnixName(link)}, [&] { return AttributesOf(link) == INVALID_FILE_ATTRIBUTES; });
}

// Between the listing of a folder and the walk into one of its folders, that
// folder is renamed away and a link to a folder outside the tree put in its
// place: the walk does not enter it (the link present at the listing is not
// followed either: LinkedFoldersAreNotWalkedLinkedFilesAre).
struct SwappingVisitor {
    std::string swapBefore;  // a file whose visit swaps the folder
    std::string folder;
    std::string outside;
    bool linked = false;
    std::vector<std::string> files;
    std::vector<std::string> unreadable;
    bool File(const DirectoryRef&, const std::string&, const std::string& path) {
        files.push_back(path);
        if (path == swapBefore) {
            linked = MoveFileW(LongPath(folder).c_str(), LongPath(folder + ".old").c_str()) &&
                     LinkFolder(folder, outside);
        }
        return true;
    }
    bool Unreadable(const std::string& path, const std::error_code&) {
        unreadable.push_back(path);
        return true;
    }
    void FreeDescriptors() {}
};

TEST(Win32WalkDirectory, FolderSwappedForALinkIsNotEntered) {
    TempDir dir;
    MakeDirs(dir.path() + "\\tree\\b");
    MakeDirs(dir.path() + "\\outside");
    ASSERT_TRUE(WriteFileBytes(dir.path() + "\\tree\\a.jpg", "x"));
    ASSERT_TRUE(WriteFileBytes(dir.path() + "\\tree\\b\\inside.jpg", "x"));
    ASSERT_TRUE(WriteFileBytes(dir.path() + "\\outside\\secret.jpg", "x"));
    const std::string tree = dir.path() + "\\tree";
    SwappingVisitor visitor{tree + "\\a.jpg", tree + "\\b", dir.path() + "\\outside", false, {}, {}};
    EXPECT_TRUE(WalkDirectory(tree, visitor));
    if (!visitor.linked)
        GTEST_SKIP() << "no link to a folder can be made here (neither a junction nor, under Wine, a Unix link)";
    EXPECT_EQ(visitor.files, std::vector<std::string>{tree + "\\a.jpg"});
    EXPECT_EQ(visitor.unreadable, std::vector<std::string>{tree + "\\b"});
    Unlink(tree + "\\b");  // first: removing the folder would otherwise go through it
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
