#include "tests/dialog/fixtures.h"

#include <algorithm>

#include "framework/windows_api.h"

std::string WindowsPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return path;
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

TempFolder::TempFolder() {
    char base[MAX_PATH];
    ::GetTempPathA(MAX_PATH, base);
    static int made = 0;
    path_ = std::string(base) + "pelquaro-dialog-" + std::to_string(::GetCurrentProcessId()) + "-" +
            std::to_string(++made);
    ::CreateDirectoryA(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() {
    for (const std::string& file : files_) ::DeleteFileA(file.c_str());
    ::RemoveDirectoryA(path_.c_str());
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) {
    const std::string file = path_ + "\\" + name;
    HANDLE handle = ::CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(handle);
    files_.push_back(file);
    return file;
}

std::string CountFileBytes(unsigned count) {
    std::string bytes("MM\x00\x2A\x00\x00\x00\x08\x00\x01", 10);  // TIFF header, one entry
    bytes += CountEntry(count);
    bytes += std::string(4, '\0');
    return bytes;
}
