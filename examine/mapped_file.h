// Read-only access to a whole file as one contiguous byte range.
// Implemented per platform: mapped_file_posix.cpp, mapped_file_win32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

enum class OpenStatus {
    kMapped,      // open and mapped: data() and size() describe the whole file
    kCannotOpen,  // every failure to open: too long, missing, not a regular file, refused ...
    kNotMapped,   // opened, but no view of it could be made (length 0, no address space)
};

// Paths of this many bytes or more are refused, as given and in full form.
inline constexpr std::size_t kMaxPathBytes = 260;

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    OpenStatus Open(const char* path);
    void Close();

    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
#ifdef _WIN32
    void* file_ = nullptr;     // HANDLE, INVALID_HANDLE_VALUE when closed
    void* mapping_ = nullptr;  // HANDLE
#else
    int fd_ = -1;
#endif
};
