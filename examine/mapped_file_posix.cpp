#include "examine/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace {

// The length of the path's full form: the current directory joined with a
// relative path, links left unresolved. Returns false when the current
// directory cannot be had.
bool FullPathLength(const char* path, std::size_t* length) {
    const std::size_t pathLength = std::strlen(path);
    if (path[0] == '/') {
        *length = pathLength;
        return true;
    }
    std::string directory(256, '\0');
    while (getcwd(directory.data(), directory.size()) == nullptr) {
        if (errno != ERANGE) return false;
        directory.resize(directory.size() * 2);
    }
    const std::size_t directoryLength = std::strlen(directory.c_str());
    const bool needsSeparator = directoryLength == 0 || directory[directoryLength - 1] != '/';
    *length = directoryLength + (needsSeparator ? 1 : 0) + pathLength;
    return true;
}

}  // namespace

const unsigned char* MappedFile::data() const { return static_cast<const unsigned char*>(view_.get().address); }

std::size_t MappedFile::size() const { return view_.get().length; }

std::uint64_t MappedFile::fileSize() const { return fileSize_; }

bool MappedFile::ReadAt(std::uint64_t offset, unsigned char* buffer, std::size_t length) const {
    while (length > 0) {
        const ssize_t got = pread(file_.get(), buffer, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        buffer += got;
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

bool MappedFile::Map() {
    if (view_) return true;
    if (fileSize_ == 0 || fileSize_ > static_cast<std::uint64_t>(SIZE_MAX)) return false;
    const std::size_t size = static_cast<std::size_t>(fileSize_);
    void* view = mmap(nullptr, size, PROT_READ, MAP_SHARED, file_.get(), 0);
    if (view == MAP_FAILED) return false;
    view_ = MappedView({view, size});
    madvise(view, size, MADV_RANDOM);
    return true;
}

OpenStatus MappedFile::Open(const char* path, FileUse use) {
    *this = MappedFile();  // whatever was open before goes first
    if (path == nullptr || path[0] == '\0') return OpenStatus::kCannotOpen;
    if (std::strlen(path) >= kMaxPathBytes) return OpenStatus::kCannotOpen;
    std::size_t fullLength = 0;
    if (!FullPathLength(path, &fullLength) || fullLength >= kMaxPathBytes) return OpenStatus::kCannotOpen;

    // Only regular files: a device, FIFO or socket is refused before it is
    // opened, and O_NONBLOCK keeps a FIFO swapped in meanwhile from blocking.
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return OpenStatus::kCannotOpen;
    int descriptor;
    do {
        descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    } while (descriptor < 0 && errno == EINTR);
    FileDescriptor file(descriptor);
    if (!file) return OpenStatus::kCannotOpen;
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return OpenStatus::kCannotOpen;
    file_ = std::move(file);

    if (info.st_size <= 0) return OpenStatus::kNotMapped;
    fileSize_ = static_cast<std::uint64_t>(info.st_size);
    if (use == FileUse::kFewBytes) {
        // Read ahead, the system would read much of a photo to give the few
        // blocks that hold its structure.
        posix_fadvise(file_.get(), 0, 0, POSIX_FADV_RANDOM);
        return OpenStatus::kOpened;
    }
    if (fileSize_ > static_cast<std::uint64_t>(SIZE_MAX)) return OpenStatus::kNotMapped;
    const std::size_t size = static_cast<std::size_t>(fileSize_);
    void* view = mmap(nullptr, size, PROT_READ, MAP_SHARED, file_.get(), 0);
    if (view == MAP_FAILED) return OpenStatus::kNotMapped;
    view_ = MappedView({view, size});
    madvise(view, size, MADV_SEQUENTIAL);
    return OpenStatus::kMapped;
}
