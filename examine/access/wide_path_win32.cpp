/*
 * Turns a WTF-8 path into a prefixed wide path, and Windows errors into errno values. The path is
 * made full before it gets its prefix, since the system resolves no relative parts or dots behind
 * "\\?\".
 */
#include "examine/access/wide_path_win32.h"

#include <cerrno>

#include "base/wtf8.h"

namespace {

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

bool WidePathOf(const std::string& path, std::wstring* wide) {
    std::wstring given;
    if (path.empty() || !Utf16FromWtf8(path, &given)) return false;
    // The wide API stops at the first null, so a longer name would open as its shorter beginning.
    if (given.find(L'\0') != std::wstring::npos) return false;
    if (StartsWith(given, L"\\\\?\\")) {
        *wide = std::move(given);  // the caller asked for the name exactly as written
        return true;
    }
    std::wstring full(given.size() + 260, L'\0');
    // Loops because another thread may change the current directory between calls, making the full
    // path longer again.
    for (;;) {
        const DWORD length = GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return false;
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);  // too small: `length` counts the ending null too
    }
    // Tested before shares, which also begin with "\\": "\\.\NUL" would otherwise become
    // "\\?\UNC\.\NUL".
    if (StartsWith(full, L"\\\\.\\") || StartsWith(full, L"\\\\?\\")) {
        *wide = std::move(full);
    } else if (StartsWith(full, L"\\\\")) {
        *wide = L"\\\\?\\UNC\\" + full.substr(2);
    } else {
        *wide = L"\\\\?\\" + full;
    }
    return true;
}

int ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    // Also the answer for 0, so a failure never maps to "no error".
    default:
        return EIO;
    }
}
