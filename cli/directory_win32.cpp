#include "cli/directory.h"

#include <algorithm>
#include <cwchar>

#include "base/handles_win32.h"
#include "base/wtf8.h"
#include "examine/access/wide_path_win32.h"

struct Directory {
    std::string path;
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

}  // namespace

bool IsDirectory(const std::string& path) {
    std::wstring wide;
    if (!WidePathOf(path, &wide)) return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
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

std::error_code OpenDirectory(const std::string& path, DirectoryRef* directory) {
    *directory = std::make_shared<Directory>(Directory{path});
    return {};
}

std::error_code OpenSubdirectory(const DirectoryRef&, const std::string&, const std::string& path,
                                 DirectoryRef* directory) {
    return OpenDirectory(path, directory);
}

std::error_code ListDirectory(const DirectoryRef& opened, std::vector<DirectoryEntry>* entries) {
    const std::string& directory = opened->path;
    entries->clear();
    std::wstring pattern;
    if (!WidePathOf(directory, &pattern)) return ListingError(ERROR_PATH_NOT_FOUND);
    if (pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    const FindHandle search(FindFirstFileW(pattern.c_str(), &found));
    if (!search) {
        const DWORD error = GetLastError();
        // The root of an empty drive has not even "." and "..".
        if (error == ERROR_FILE_NOT_FOUND && IsDirectory(directory)) return {};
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
