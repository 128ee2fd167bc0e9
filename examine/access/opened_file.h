// A file opened for reading only: its bytes as one contiguous range (a view
// of the whole file, mapped), or, on POSIX, through its descriptor for
// readers that need few of them. Implemented per platform:
// opened_file_posix.cpp, opened_file_win32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include "base/handles_win32.h"
#include "base/file.h"
#else
#include "base/handles_posix.h"
#endif
#include "examine/access/path_policy.h"

enum class OpenStatus {
    kMapped,      // open and mapped: data() and viewSize() describe the whole file
    kCannotOpen,  // every failure to open: too long, missing, not a regular file, refused ...
    kEmpty,       // opened, nothing to read: no bytes (on Windows also none that a view could be made of)
    kOpened,      // POSIX: opened, fileSize() > 0, with no view (FileUse::kFew*, a large kEveryByteRead, or none
                  // could be made):
                  // read it through descriptor()
};

// What the opener is going to read, which decides whether the file is mapped
// and what the system is asked to read ahead.
enum class FileUse {
    kEveryByte,       // mapped at once, read ahead in order
    kEveryByteRead,   // the same, but Linux reads a file of kReadInPiecesFrom bytes or more in pieces (kOpened)
                      // where that costs less than a view's faults: below kProbedFrom always, from it on when a
                      // MiB of the view comes a page or a few at a time (the page cache holds the file in small
                      // folios, or the pages come from a device)
    kFewBytes,        // POSIX: not mapped, the system asked to read nothing ahead (Windows maps it all the same)
    kFewCachedBytes,  // the same, but nothing asked: the bytes are expected in memory, where asking costs a call
};

// FileUse::kEveryByteRead (Linux): from kReadInPiecesFrom bytes a file is
// read in pieces; from kProbedFrom, only when touching a MiB of its view
// takes many faults. bench/rule_sizes measures the ways by size.
inline constexpr std::uint64_t kReadInPiecesFrom = std::uint64_t(1) << 20;
inline constexpr std::uint64_t kProbedFrom = std::uint64_t(4) << 20;

// Why a file could not be opened, when it is not one of the system's errors.
inline constexpr int kNotRegularFile = -1;

// Move-only through its members, which close in reverse order of
// declaration: view first, file last. What was opened stays open until the
// OpenedFile goes or opens another.
class OpenedFile {
public:
    // Opens `path` as the user named it: what it leads to is checked before
    // anything is opened, so a device or a FIFO is never opened. No opening
    // waits: a file under another program's lease cannot be opened
    // (EWOULDBLOCK on POSIX).
    OpenStatus Open(const char* path, PathPolicy policy, FileUse use = FileUse::kEveryByte);
#ifndef _WIN32
    // Opens `name`, which the open directory `directory` (or AT_FDCWD) listed
    // as a file a moment ago: with one open that follows no link and waits
    // for nothing, and a check of what was opened, so that a FIFO or device
    // put in its place meanwhile is closed unread. A name that is a link is
    // opened as Open opens. `path` is how the caller names it, which kDialog
    // holds to its limit.
    OpenStatus OpenAt(int directory, const char* name, const char* path, PathPolicy policy,
                      FileUse use = FileUse::kEveryByte);
    int descriptor() const { return file_.get(); }
    // The file's size when it was opened, with or without a view.
    std::uint64_t fileSize() const { return fileSize_; }
#endif
    // After kCannotOpen: an errno value, kNotRegularFile, or 0 when unknown.
    int error() const { return error_; }

    // The view of the file (kMapped), or null and 0.
    const unsigned char* data() const;
    std::size_t viewSize() const;

private:
#ifndef _WIN32
    OpenStatus OpenNamed(int directory, const char* name, const char* path, PathPolicy policy, FileUse use,
                         bool listed);
#endif
#ifdef _WIN32
    CFile dialogFile_;  // PathPolicy::kDialog: opened as the dialog opens
    FileHandle file_;   // PathPolicy::kSystem: opened through the wide API
    MappingHandle mapping_;
    MappedView view_;
    std::size_t viewSize_ = 0;
#else
    FileDescriptor file_;
    MappedView view_;
    std::uint64_t fileSize_ = 0;
#endif
    int error_ = 0;
};

#ifndef _WIN32
// Tests only: called between checking what a name leads to and opening it
// for reading.
extern void (*g_betweenCheckAndOpen)();
#endif
