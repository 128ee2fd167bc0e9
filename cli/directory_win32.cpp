#include "cli/directory.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <utility>

#include "base/handles_win32.h"
#include "base/wtf8.h"
#include "examine/access/wide_path_win32.h"

struct Directory {
    std::string path;   // as shown: the path given, the names walked joined to it
    std::wstring wide;  // as the system is given it: the long form, the names walked joined exactly
    FileHandle handle;  // the folder itself, checked when it was opened; listed through it
};

namespace {

std::error_code ListingError(DWORD error) { return std::error_code(ErrnoOf(error), std::generic_category()); }

// Directories that are reparse points (junctions, links) are not walked into:
// they may lead back up the tree. A link to a file is examined like the file.
EntryKind KindOf(DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? EntryKind::kOther : EntryKind::kDirectory;
    }
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::kOther;
    return EntryKind::kFile;
}

bool EndsWithSeparator(const std::string& path) {
    if (path.empty()) return false;
    const char last = path.back();
    // A trailing ':' is a drive's current directory: "C:" + "x" is "C:x".
    return last == '\\' || last == '/' || (last == ':' && path.size() == 2);
}

bool IsDirectoryAt(const std::wstring& wide) {
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens the folder at `wide` for listing, only if it is a directory; with
// `itself`, the name's own object, never what a reparse point (a junction, a
// link) leads to, and only if it is none. Its handle, or the error.
std::error_code OpenFolder(const std::wstring& wide, bool itself, FileHandle* folder) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (itself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    FileHandle opened(CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags,
                                  nullptr));
    if (!opened) return ListingError(GetLastError());
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(opened.get(), &info)) return ListingError(GetLastError());
    const DWORD refused = itself ? FILE_ATTRIBUTE_REPARSE_POINT : 0;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (info.dwFileAttributes & refused) != 0)
        return std::error_code(ENOTDIR, std::generic_category());
    // Wine opens what a link made on its Unix side leads to, flag or not,
    // and says the name is a reparse point only when asked by name.
    if (itself) {
        const DWORD named = GetFileAttributesW(wide.c_str());
        if (named == INVALID_FILE_ATTRIBUTES || (named & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            return std::error_code(ENOTDIR, std::generic_category());
    }
    *folder = std::move(opened);
    return {};
}

}  // namespace

bool IsDirectory(const std::string& path) {
    std::wstring wide;
    return WidePathOf(path, &wide) && IsDirectoryAt(wide);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (directory.empty() || EndsWithSeparator(directory)) return directory + name;
    return directory + "\\" + name;
}

bool IsOutOfDescriptors(const std::error_code& error) {
    return error == std::errc::too_many_files_open || error == std::errc::too_many_files_open_in_system;
}

// A folder's handle is held while its files wait, and handles are many on
// Windows: they do not run low.
bool DescriptorsRunLow(const DirectoryRef&) { return false; }

// The path the user named is made full once. A name the walk found is then
// joined to that long form as listed: made full again, "a." would lose its
// dot and name the file "a", "b " its space, and "nul" or "CON.jpg" would
// become devices.
std::error_code OpenDirectory(const std::string& path, DirectoryRef* directory) {
    std::wstring wide;
    if (!WidePathOf(path, &wide)) return ListingError(ERROR_PATH_NOT_FOUND);
    FileHandle folder;
    if (const std::error_code error = OpenFolder(wide, false, &folder)) return error;
    *directory = std::make_shared<Directory>(Directory{path, std::move(wide), std::move(folder)});
    return {};
}

// The folder is opened as what its name is now, not as it was listed: one
// swapped for a junction or a link since is a reparse point, and is not
// entered (as POSIX opens with O_NOFOLLOW).
std::error_code OpenSubdirectory(const DirectoryRef& parent, const std::string& name, const std::string& path,
                                 DirectoryRef* directory) {
    std::wstring wide = LongPathOf(*parent, name);
    FileHandle folder;
    if (const std::error_code error = OpenFolder(wide, true, &folder)) return error;
    *directory = std::make_shared<Directory>(Directory{path, std::move(wide), std::move(folder)});
    return {};
}

std::wstring LongPathOf(const Directory& directory, const std::string& name) {
    std::wstring wide;
    Utf16FromWtf8(name, &wide);  // a listed name: its WTF-8 form comes back exactly
    if (directory.wide.back() == L'\\') return directory.wide + wide;
    return directory.wide + L'\\' + wide;
}

// Listed through the folder's handle: the folder that was checked, whatever
// its name leads to by now.
std::error_code ListDirectory(const DirectoryRef& opened, std::vector<DirectoryEntry>* entries) {
    entries->clear();
    std::vector<LONGLONG> room(64 * 1024 / sizeof(LONGLONG));  // a batch of entries, aligned as they need
    const auto* listed = reinterpret_cast<const unsigned char*>(room.data());
    const DWORD listedSize = static_cast<DWORD>(room.size() * sizeof(LONGLONG));
    for (FILE_INFO_BY_HANDLE_CLASS batch = FileFullDirectoryRestartInfo;; batch = FileFullDirectoryInfo) {
        if (!GetFileInformationByHandleEx(opened->handle.get(), batch, room.data(), listedSize)) {
            const DWORD error = GetLastError();
            // The root of an empty drive has not even "." and "..".
            if (error == ERROR_NO_MORE_FILES ||
                (error == ERROR_FILE_NOT_FOUND && batch == FileFullDirectoryRestartInfo))
                break;
            entries->clear();
            return ListingError(error);
        }
        for (std::size_t at = 0;;) {
            const auto* found = reinterpret_cast<const FILE_FULL_DIR_INFO*>(listed + at);
            const std::string name = Wtf8FromUtf16(found->FileName, found->FileNameLength / sizeof(wchar_t));
            if (name != "." && name != "..") entries->push_back({name, KindOf(found->FileAttributes)});
            if (found->NextEntryOffset == 0) break;
            at += found->NextEntryOffset;
        }
    }
    std::sort(entries->begin(), entries->end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return {};
}
