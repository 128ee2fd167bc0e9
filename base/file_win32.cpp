#include "base/file.h"

#include <cstring>
#include <utility>

namespace {

bool IsUncPath(const char* fullPath) { return fullPath[0] == '\\' && fullPath[1] == '\\'; }

// Queries the volume of a full drive-letter path. An empty removable drive
// fails here without the system's "insert a disk" box.
bool QueryVolumeFlags(const char* fullPath, DWORD* flags) {
    if (fullPath[0] == '\0' || fullPath[1] != ':' || fullPath[2] != '\\') return false;
    const char root[4] = {fullPath[0], ':', '\\', '\0'};
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    DWORD maxComponentLength = 0;
    const BOOL ok = GetVolumeInformationA(root, nullptr, 0, nullptr, &maxComponentLength, flags, nullptr, 0);
    SetErrorMode(oldMode);
    return ok != FALSE;
}

// The checks made before the system open: the typed path and its full form
// stay under MAX_PATH bytes, and a drive-letter volume answers. On a volume
// that does not store names in Unicode, the full form carries the file's
// stored name in place of the typed last component.
bool PathIsAcceptable(const char* fileName) {
    if (std::strlen(fileName) >= MAX_PATH) return false;
    char fullPath[MAX_PATH];
    char* lastComponent = nullptr;
    const DWORD fullLength = GetFullPathNameA(fileName, MAX_PATH, fullPath, &lastComponent);
    if (fullLength == 0 || fullLength >= MAX_PATH) return false;
    if (IsUncPath(fullPath)) return true;

    DWORD flags = 0;
    if (!QueryVolumeFlags(fullPath, &flags)) return false;
    if ((flags & FS_UNICODE_STORED_ON_DISK) != 0 || lastComponent == nullptr) return true;
    WIN32_FIND_DATAA found;
    if (!FindHandle(FindFirstFileA(fullPath, &found))) return true;
    const size_t directoryLength = static_cast<size_t>(lastComponent - fullPath);
    return directoryLength + std::strlen(found.cFileName) < MAX_PATH;
}

// Only disk files: a device (CON, NUL, COM1), a pipe or a directory is
// refused before anything reads from it.
bool IsDiskFile(HANDLE file) {
    if (GetFileType(file) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file, &information)) return false;
    return (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

BOOL CFile::Open(LPCSTR fileName, UINT openFlags) {
    Close();
    if (fileName == nullptr || openFlags != modeRead) return FALSE;
    if (!PathIsAcceptable(fileName)) return FALSE;

    SECURITY_ATTRIBUTES security = {};
    security.nLength = sizeof security;
    security.bInheritHandle = TRUE;
    FileHandle file(CreateFileA(fileName, GENERIC_READ, 0, &security, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || !IsDiskFile(file.get())) return FALSE;
    m_file = std::move(file);
    return TRUE;
}

void CFile::Close() { m_file.Close(); }

ULONGLONG CFile::GetLength() const {
    LARGE_INTEGER size;
    if (!m_file || !GetFileSizeEx(m_file.get(), &size)) return 0;
    return static_cast<ULONGLONG>(size.QuadPart);
}
