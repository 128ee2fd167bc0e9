// What a run examines, in output order: each path as given, and with
// `recursive` every file under each directory, depth first, entries in byte
// order of their names.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/directory.h"

// Calls visitor.File(path) for every file, visitor.Unreadable(directory, error)
// for a directory that cannot be listed. A visitor returning false ends the
// walk.
template <typename Visitor>
bool WalkDirectory(const std::string& directory, Visitor& visitor) {
    std::vector<DirectoryEntry> entries;
    if (const std::error_code error = ListDirectory(directory, &entries)) return visitor.Unreadable(directory, error);
    for (const DirectoryEntry& entry : entries) {
        const std::string path = JoinPath(directory, entry.name);
        if (entry.kind == EntryKind::kDirectory) {
            if (!WalkDirectory(path, visitor)) return false;
        } else if (entry.kind == EntryKind::kFile) {
            if (!visitor.File(path)) return false;
        }
    }
    return true;
}

template <typename Visitor>
bool VisitPaths(const std::vector<std::string>& paths, bool recursive, Visitor& visitor) {
    for (const std::string& path : paths) {
        const bool more = recursive && IsDirectory(path) ? WalkDirectory(path, visitor) : visitor.File(path);
        if (!more) return false;
    }
    return true;
}

// Counts, on a thread of its own, the results a walk will give (files and
// unreadable directories), and hands the total to `done` unless it is
// destroyed first.
class FileCounter {
public:
    FileCounter(const std::vector<std::string>& paths, bool recursive, std::function<void(std::size_t)> done);
    ~FileCounter();
    FileCounter(const FileCounter&) = delete;
    FileCounter& operator=(const FileCounter&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
