#include "tests/dialog/fixtures.h"

#include <algorithm>

#include "framework/windows_api.h"

std::string WindowsPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return path;
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

std::string CountFileBytes(unsigned count) {
    std::string bytes("MM\x00\x2A\x00\x00\x00\x08\x00\x01", 10);  // TIFF header, one entry
    bytes += CountEntry(count);
    bytes += std::string(4, '\0');
    return bytes;
}
