// Listing a directory for the recursive walk. Implemented per platform:
// directory_posix.cpp, directory_win32.cpp.
#pragma once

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

// True when `path` names a directory (following links: the user named it).
bool IsDirectory(const std::string& path);

// The entries of `directory` without "." and "..", in byte order of their
// names. When the directory cannot be read, the error that says why (and
// no entries).
std::error_code ListDirectory(const std::string& directory, std::vector<DirectoryEntry>* entries);

// `directory` and `name` joined with the platform's separator.
std::string JoinPath(const std::string& directory, const std::string& name);
