#include "cli/directory.h"

#include <algorithm>
#include <cwchar>

#include "base/handles_win32.h"
#include "base/wtf8.h"
#include "examine/access/wide_path_win32.h"

struct Directory {
    std::string path;   // as shown: the path given, the names walked joined to it
    std::wstring wide;  // as the system is given it: the long form, the names walked joined exactly
};

namespace {

std::error_code ListingError(DWORD error) { return std::error_code(ErrnoOf(error), std::generic_category()); }

// Directories that are reparse points (junctions, links) are not walked into:
// they may lead back up the tree. A link to a file is examined like the file.
EntryKind KindOf(const WIN32_FIND_DATAW& found) {
    const DWORD attributes = found.dwFileAttributes;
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

// Windows has no directory descriptors to walk by: directories are named by
// their paths, and a reparse point is never walked into (KindOf).
bool DescriptorsRunLow(const DirectoryRef&) { return false; }

// The path the user named is made full once. A name the walk found is then
// joined to that long form as listed: made full again, "a." would lose its
// dot and name the file "a", "b " its space, and "nul" or "CON.jpg" would
// become devices.
std::error_code OpenDirectory(const std::string& path, DirectoryRef* directory) {
    std::wstring wide;
    if (!WidePathOf(path, &wide)) return ListingError(ERROR_PATH_NOT_FOUND);
    *directory = std::make_shared<Directory>(Directory{path, std::move(wide)});
    return {};
}

std::error_code OpenSubdirectory(const DirectoryRef& parent, const std::string& name, const std::string& path,
                                 DirectoryRef* directory) {
    *directory = std::make_shared<Directory>(Directory{path, LongPathOf(*parent, name)});
    return {};
}

std::wstring LongPathOf(const Directory& directory, const std::string& name) {
    std::wstring wide;
    Utf16FromWtf8(name, &wide);  // a listed name: its WTF-8 form comes back exactly
    if (directory.wide.back() == L'\\') return directory.wide + wide;
    return directory.wide + L'\\' + wide;
}

std::error_code ListDirectory(const DirectoryRef& opened, std::vector<DirectoryEntry>* entries) {
    entries->clear();
    const std::wstring pattern = LongPathOf(*opened, "*");
    WIN32_FIND_DATAW found;
    const FindHandle search(FindFirstFileW(pattern.c_str(), &found));
    if (!search) {
        const DWORD error = GetLastError();
        // The root of an empty drive has not even "." and "..".
        if (error == ERROR_FILE_NOT_FOUND && IsDirectoryAt(opened->wide)) return {};
        return ListingError(error);
    }
    do {
        const std::string name = Wtf8FromUtf16(found.cFileName, std::wcslen(found.cFileName));
        if (name == "." || name == "..") continue;
        entries->push_back({name, KindOf(found)});
    } while (FindNextFileW(search.get(), &found));
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES) {
        entries->clear();
        return ListingError(error);
    }
    std::sort(entries->begin(), entries->end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return {};
}
