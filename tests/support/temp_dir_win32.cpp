#include "tests/support/temp_dir.h"

#include <windows.h>

#include <cstdlib>

namespace {

void RemoveTreeWide(const std::wstring& root) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((root + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring child = root + L"\\" + name;
            const DWORD attributes = found.dwFileAttributes;
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) DeleteFileW(child.c_str());
            else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) RemoveDirectoryW(child.c_str());
            else RemoveTreeWide(child);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(root.c_str());
}

}  // namespace

// "\\?\" lifts the MAX_PATH limit from the wide functions. It takes only
// full paths, so the path is made full first.
std::wstring LongPath(const std::string& path) {
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
    std::wstring full(32768, L'\0');
    const DWORD fullLength = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (fullLength == 0 || fullLength >= full.size()) std::abort();
    full.resize(fullLength);
    return L"\\\\?\\" + full;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    const HANDLE file = CreateFileW(LongPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

bool MakeDirs(const std::string& path) {
    const std::wstring wide = LongPath(path);
    // Every separator after the "\\?\C:\" prefix ends a folder to make.
    for (size_t i = 7; i <= wide.size(); ++i) {
        if (i < wide.size() && wide[i] != L'\\') continue;
        const std::wstring part = wide.substr(0, i);
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return true;
}

TempDir::TempDir() {
    char base[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, base);
    if (length == 0 || length >= MAX_PATH) std::abort();
    for (unsigned attempt = 0;; ++attempt) {
        const std::string candidate = std::string(base) + "pelquaro-" + std::to_string(GetCurrentProcessId()) + "-" +
                                      std::to_string(GetTickCount()) + "-" + std::to_string(attempt);
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS || attempt > 100) std::abort();
    }
}

TempDir::~TempDir() { RemoveTreeWide(LongPath(path_)); }

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    const std::string path = path_ + kPathSeparator + name;
    if (!WriteFileBytes(path, bytes)) std::abort();
    return path;
}

std::string TempDir::MakeDir(const std::string& name) const {
    const std::string path = path_ + kPathSeparator + name;
    if (!MakeDirs(path)) std::abort();
    return path;
}

CurrentDirectory::CurrentDirectory(const std::string& path) {
    char saved[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, saved);
    if (length == 0 || length >= MAX_PATH || !SetCurrentDirectoryA(path.c_str())) std::abort();
    saved_ = saved;
}

CurrentDirectory::~CurrentDirectory() { SetCurrentDirectoryA(saved_.c_str()); }
