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

// Calls visitor.File(directory, name, path) for every file (directory null
// for a path as given), visitor.Unreadable(path, error) for a directory that
// cannot be opened or listed. A visitor returning false ends the walk. When
// no file descriptor is left, visitor.FreeDescriptors() is called and the
// opening tried once more.
//
// Depth first with a stack of its own, so that a deep tree needs no more of
// the thread's stack than a shallow one.
template <typename Visitor>
bool WalkDirectory(const std::string& root, Visitor& visitor) {
    struct Level {
        DirectoryRef directory;
        std::string path;
        std::vector<DirectoryEntry> entries;
        std::size_t next = 0;
    };
    std::vector<Level> stack;
    // Opens (through `open`) and lists one directory; false ends the walk.
    const auto enter = [&](const std::string& path, const auto& open) {
        Level level;
        level.path = path;
        std::error_code error = open(&level.directory);
        if (IsOutOfDescriptors(error)) {
            visitor.FreeDescriptors();
            error = open(&level.directory);
        }
        if (!error) error = ListDirectory(level.directory, &level.entries);
        if (error) return visitor.Unreadable(path, error);
        if (DescriptorsRunLow(level.directory)) visitor.FreeDescriptors();
        stack.push_back(std::move(level));
        return true;
    };
    if (!enter(root, [&](DirectoryRef* directory) { return OpenDirectory(root, directory); })) return false;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.entries.size()) {
            stack.pop_back();
            continue;
        }
        const DirectoryEntry& entry = level.entries[level.next++];
        if (entry.kind == EntryKind::kOther) continue;
        const std::string path = JoinPath(level.path, entry.name);
        if (entry.kind == EntryKind::kFile) {
            if (!visitor.File(level.directory, entry.name, path)) return false;
            continue;
        }
        const DirectoryRef parent = level.directory;  // `level` moves when the stack grows
        const std::string name = entry.name;
        // A directory whose last entry this is is not needed again: a deep
        // chain of them keeps one open, not one per level.
        if (level.next == level.entries.size()) level.directory.reset();
        const auto open = [&](DirectoryRef* directory) { return OpenSubdirectory(parent, name, path, directory); };
        if (!enter(path, open)) return false;
    }
    return true;
}

template <typename Visitor>
bool VisitPaths(const std::vector<std::string>& paths, bool recursive, Visitor& visitor) {
    for (const std::string& path : paths) {
        const bool more = recursive && IsDirectory(path) ? WalkDirectory(path, visitor) : visitor.File(nullptr, path, path);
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
