// Directories for the recursive walk.
// Implemented per platform: directory_posix.cpp, directory_win32.cpp.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <system_error>
#include <vector>


enum class EntryKind {
    kDirectory,  // a real directory, never a link to one
    kFile,       // a regular file, or a link to one
    kOther,      // links to directories, devices, FIFOs, sockets, broken links
};

struct DirectoryEntry {
    std::string name;
    EntryKind kind;
};

// An open directory. On POSIX it holds the directory's descriptor, and its
// entries are opened through it: a directory swapped for a link after it
// was listed is not followed. Shared by the files found in it until they
// have been examined.
struct Directory;
using DirectoryRef = std::shared_ptr<Directory>;

// True when `path` names a directory (following links: the user named it).
bool IsDirectory(const std::string& path);

// Opens the directory the user named `path` (links followed).
std::error_code OpenDirectory(const std::string& path, DirectoryRef* directory);

// Opens the entry `name` of `parent` only if it is still a real directory,
// never a link to one; `path` is its path.
std::error_code OpenSubdirectory(const DirectoryRef& parent, const std::string& name, const std::string& path,
                                 DirectoryRef* directory);

// The entries of `directory` without "." and "..", in byte order of their
// names. When the directory cannot be read, the error that says why (and
// no entries).
std::error_code ListDirectory(const DirectoryRef& directory, std::vector<DirectoryEntry>* entries);

// The same for the directory the user named `path`.
inline std::error_code ListDirectory(const std::string& path, std::vector<DirectoryEntry>* entries) {
    DirectoryRef directory;
    if (const std::error_code error = OpenDirectory(path, &directory)) {
        entries->clear();
        return error;
    }
    return ListDirectory(directory, entries);
}

#ifndef _WIN32
// The descriptor of an open directory, through which its entries are opened.
int DescriptorOf(const Directory& directory);
#else
// The entry `name` of `directory` in the long form the wide API takes
// ("\\?\D:\..."), the name exactly as listed.
std::wstring LongPathOf(const Directory& directory, const std::string& name);
#endif

// `directory` and `name` joined with the platform's separator.
std::string JoinPath(const std::string& directory, const std::string& name);

// True when `directory` took one of the last few descriptors the process
// may open, which the examinations need: the files waiting should then be
// examined first, so that their directories are closed.
bool DescriptorsRunLow(const DirectoryRef& directory);

// True for the errors that say the process or the system has no file
// descriptor (or handle) left.
bool IsOutOfDescriptors(const std::error_code& error);
