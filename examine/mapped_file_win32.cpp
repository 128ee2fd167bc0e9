#include "examine/mapped_file.h"

#include <utility>

#include "framework/file.h"

namespace {

// The mapping object's name, fixed so that other programs can find it.
const char kMappingName[] = "VostrelsPelquaroCounter";

// A read-only mapping of the whole file. The name may already be taken: by
// another copy of the program examining another file (the handle returned is
// then that object, showing that file's bytes) or by an object of another
// kind (the call fails). Either way this file gets a mapping without a name.
HANDLE CreateWholeFileMapping(HANDLE file) {
    SetLastError(ERROR_SUCCESS);  // a stale ERROR_ALREADY_EXISTS must not be read as this call's
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, kMappingName);
    if (mapping != nullptr && GetLastError() != ERROR_ALREADY_EXISTS) return mapping;
    if (mapping != nullptr) CloseHandle(mapping);
    return CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
}

}  // namespace

MappedFile::~MappedFile() { Close(); }

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      file_(std::exchange(other.file_, INVALID_HANDLE_VALUE)), mapping_(std::exchange(other.mapping_, nullptr)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        Close();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        file_ = std::exchange(other.file_, INVALID_HANDLE_VALUE);
        mapping_ = std::exchange(other.mapping_, nullptr);
    }
    return *this;
}

void MappedFile::Close() {
    // View first, file last.
    if (data_ != nullptr) UnmapViewOfFile(data_);
    data_ = nullptr;
    size_ = 0;
    if (mapping_ != nullptr) CloseHandle(mapping_);
    mapping_ = nullptr;
    if (file_ != nullptr && file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
}

OpenStatus MappedFile::Open(const char* path) {
    Close();
    CFile file;
    if (!file.Open(path, CFile::modeRead)) return OpenStatus::kCannotOpen;
    // Taken before the mapping is made, so the view is never shorter than
    // the length scanned even if the file grows meanwhile.
    const ULONGLONG length = file.GetLength();
    file_ = file.Detach();

    // An empty file cannot be mapped; a view larger than the address space
    // (4 GiB or more in a 32-bit process) cannot be made.
    if (length == 0 || length > static_cast<ULONGLONG>(SIZE_MAX)) return OpenStatus::kNotMapped;
    mapping_ = CreateWholeFileMapping(file_);
    if (mapping_ == nullptr) return OpenStatus::kNotMapped;
    const void* view = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0);
    if (view == nullptr) {
        CloseHandle(mapping_);
        mapping_ = nullptr;
        return OpenStatus::kNotMapped;
    }
    data_ = static_cast<const unsigned char*>(view);
    size_ = static_cast<std::size_t>(length);
    return OpenStatus::kMapped;
}
