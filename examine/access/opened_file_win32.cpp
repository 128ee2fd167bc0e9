#include "examine/access/opened_file.h"

#include <cerrno>
#include <utility>

#include "examine/access/wide_path_win32.h"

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

// Opens `path` (WTF-8) for reading through the wide API at any length,
// unshared as the dialog opens; only a disk file that is no directory.
// Errors as errno values in `error`.
FileHandle OpenSystemPath(const char* path, int* error) {
    std::wstring wide;
    if (!WidePathOf(path, &wide)) {
        *error = ENOENT;
        return {};
    }
    // No "insert a disk" box for an empty removable drive: the open fails.
    DWORD oldMode = 0;
    const bool modeSet = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &oldMode) != FALSE;
    FileHandle file(CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    const DWORD openError = GetLastError();
    if (modeSet) SetThreadErrorMode(oldMode, nullptr);
    if (!file) {
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        const bool directory = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        *error = directory ? EISDIR : ErrnoOf(openError);
        return {};
    }
    // A device (CON, NUL, COM1) or a pipe is refused before anything reads from it.
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &information)) {
        *error = kNotRegularFile;
        return {};
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        *error = EISDIR;
        return {};
    }
    return file;
}

}  // namespace

const unsigned char* OpenedFile::data() const { return static_cast<const unsigned char*>(view_.get()); }

std::size_t OpenedFile::viewSize() const { return viewSize_; }

OpenStatus OpenedFile::Open(const char* path, PathPolicy policy, FileUse /*use: every file is mapped here*/) {
    *this = OpenedFile();  // whatever was open before goes first
    if (path == nullptr) path = "";
    HANDLE handle;
    if (policy == PathPolicy::kDialog) {
        CFile file;
        if (!file.Open(path, CFile::modeRead)) return OpenStatus::kCannotOpen;
        dialogFile_ = std::move(file);
        handle = dialogFile_.GetHandle();
    } else {
        file_ = OpenSystemPath(path, &error_);
        if (!file_) return OpenStatus::kCannotOpen;
        handle = file_.get();
    }
    // Taken before the mapping is made, so the view is never shorter than
    // the length scanned even if the file grows meanwhile.
    LARGE_INTEGER length;
    if (!GetFileSizeEx(handle, &length)) length.QuadPart = 0;

    // An empty file cannot be mapped; a view larger than the address space
    // (4 GiB or more in a 32-bit process) cannot be made.
    const auto bytes = static_cast<ULONGLONG>(length.QuadPart);
    if (bytes == 0 || bytes > static_cast<ULONGLONG>(SIZE_MAX)) return OpenStatus::kEmpty;
    mapping_ = CreateWholeFileMapping(handle);
    if (!mapping_) return OpenStatus::kEmpty;
    view_ = MappedView(MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, 0));
    if (!view_) return OpenStatus::kEmpty;
    viewSize_ = static_cast<std::size_t>(bytes);
    return OpenStatus::kMapped;
}
