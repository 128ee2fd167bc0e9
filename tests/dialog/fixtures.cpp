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
    bytes += std::string("\x00\xA7\x00\x04\x00\x00\x00\x01\x00\x00", 10);
    bytes += static_cast<char>(count >> 8);
    bytes += static_cast<char>(count & 0xFF);
    bytes += std::string(4, '\0');
    return bytes;
}

const std::string kCannotOpenLine = "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE\r\n";

std::string OpenedLine(const std::string& path) { return "\xD2\xD1\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE: " + path + "\r\n"; }

std::string CountLine(unsigned count) {
    return "\xBF\xEC\xC3\xC5\xCA\xB9\xD3\xC3\xB4\xCE\xCA\xFD: " + std::to_string(count) + "\r\n";
}
