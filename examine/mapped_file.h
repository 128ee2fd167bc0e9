// Read-only access to a file: as one contiguous byte range (mapped), or by
// reading the few pieces a reader asks for.
// Implemented per platform: mapped_file_posix.cpp, mapped_file_win32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include "examine/handles_win32.h"
#include "framework/file.h"
#else
#include "examine/handles_posix.h"
#endif

enum class OpenStatus {
    kMapped,      // open and mapped: data() and size() describe the whole file
    kCannotOpen,  // every failure to open: too long, missing, not a regular file, refused ...
    kNotMapped,   // opened, but no view of it could be made (length 0, no address space)
    kOpened,      // opened, not mapped (FileUse::kFewBytes): fileSize(), ReadAt() and Map()
};

// What the opener is going to read, which decides how the file is opened
// and what the system is asked to read ahead.
enum class FileUse {
    kEveryByte,  // mapped at once, read ahead in order
    kFewBytes,   // not mapped where reading pieces is cheaper (POSIX), and nothing read ahead
};

// Paths of this many bytes or more are refused, as given and in full form.
inline constexpr std::size_t kMaxPathBytes = 260;

// Move-only through its members, which close in reverse order of
// declaration: view first, file last.
class MappedFile {
public:
    OpenStatus Open(const char* path, FileUse use = FileUse::kEveryByte);

    // The mapped bytes (null before Map() after kOpened) and their number.
    const unsigned char* data() const;
    std::size_t size() const;

    // The file's length when it was opened.
    std::uint64_t fileSize() const;
    // Reads the file's bytes [offset, offset + length) into `buffer`; false
    // when they cannot all be read (the file was shortened meanwhile).
    bool ReadAt(std::uint64_t offset, unsigned char* buffer, std::size_t length) const;
    // Maps the whole opened file, with nothing read ahead; true when data()
    // then holds it.
    bool Map();

private:
#ifdef _WIN32
    CFile file_;
    MappingHandle mapping_;
    MappedView view_;
    std::size_t size_ = 0;
#else
    FileDescriptor file_;
    MappedView view_;
    std::uint64_t fileSize_ = 0;
#endif
};
