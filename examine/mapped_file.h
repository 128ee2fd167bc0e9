// Read-only access to a whole file as one contiguous byte range.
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
};

// Paths of this many bytes or more are refused, as given and in full form.
inline constexpr std::size_t kMaxPathBytes = 260;

// Move-only through its members, which close in reverse order of
// declaration: view first, file last.
class MappedFile {
public:
    OpenStatus Open(const char* path);

    const unsigned char* data() const;
    std::size_t size() const;

private:
#ifdef _WIN32
    CFile file_;
    MappingHandle mapping_;
    MappedView view_;
    std::size_t size_ = 0;
#else
    FileDescriptor file_;
    MappedView view_;
#endif
};
