#include "examine/access/mapped_file.h"

#include <utility>

namespace {

// The mapping object's name, fixed so that other programs can find it.
const char kMappingName[] = "VostrelsPelquaroCounter";

// A read-only mapping of the whole file. The name may already be taken: by
// another copy of the program examining another file (the handle returned is
// then that object, showing that file's bytes) or by an object of another
// kind (the call fails). Either way this file gets a mapping without a name.
MappingHandle CreateWholeFileMapping(HANDLE file) {
    SetLastError(ERROR_SUCCESS);  // a stale ERROR_ALREADY_EXISTS must not be read as this call's
    MappingHandle named(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, kMappingName));
    if (named && GetLastError() != ERROR_ALREADY_EXISTS) return named;
    return MappingHandle(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr));
}

}  // namespace

const unsigned char* MappedFile::data() const { return static_cast<const unsigned char*>(view_.get()); }

std::size_t MappedFile::size() const { return size_; }

OpenStatus MappedFile::Open(const char* path, FileUse /*use: every file is mapped here*/) {
    *this = MappedFile();  // whatever was open before goes first
    CFile file;
    if (!file.Open(path, CFile::modeRead)) return OpenStatus::kCannotOpen;
    // Taken before the mapping is made, so the view is never shorter than
    // the length scanned even if the file grows meanwhile.
    const ULONGLONG length = file.GetLength();
    file_ = std::move(file);

    // An empty file cannot be mapped; a view larger than the address space
    // (4 GiB or more in a 32-bit process) cannot be made.
    if (length == 0 || length > static_cast<ULONGLONG>(SIZE_MAX)) return OpenStatus::kNotMapped;
    mapping_ = CreateWholeFileMapping(file_.GetHandle());
    if (!mapping_) return OpenStatus::kNotMapped;
    view_ = MappedView(MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, 0));
    if (!view_) return OpenStatus::kNotMapped;
    size_ = static_cast<std::size_t>(length);
    return OpenStatus::kMapped;
}
