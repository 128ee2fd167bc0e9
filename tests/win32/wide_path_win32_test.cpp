// How the command line hands a path to the wide API: full, in the "\\?\"
// form that takes any length, whatever form it was given in.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "examine/access/wide_path_win32.h"
#include "tests/support/temp_dir.h"

namespace {

std::wstring Wide(const std::string& path) {
    std::wstring wide;
    return WidePathOf(path, &wide) ? wide : L"(none)";
}

std::wstring CurrentFolder() {
    wchar_t folder[MAX_PATH];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    return std::wstring(folder, length);
}

TEST(Win32WidePath, FullAndLongFormOfEveryForm) {
    TempDir dir;
    CurrentDirectory here(dir.path());
    const std::wstring current = CurrentFolder();
    ASSERT_EQ(current[1], L':');
    const std::string drive = std::string(1, static_cast<char>(current[0])) + ":";
    const struct {
        std::string given;
        std::wstring wide;
    } cases[] = {
        {"C:\\photos\\a.jpg", L"\\\\?\\C:\\photos\\a.jpg"},
        {"C:\\photos\\.\\x\\..\\a.jpg", L"\\\\?\\C:\\photos\\a.jpg"},
        {"C:/photos/a.jpg", L"\\\\?\\C:\\photos\\a.jpg"},
        // Relative, drive-relative and root-relative: from the current folder.
        {"a.jpg", L"\\\\?\\" + current + L"\\a.jpg"},
        {"..\\a.jpg", L"\\\\?\\" + current.substr(0, current.rfind(L'\\')) + L"\\a.jpg"},
        {drive + "a.jpg", L"\\\\?\\" + current + L"\\a.jpg"},
        {"\\a.jpg", L"\\\\?\\" + current.substr(0, 2) + L"\\a.jpg"},
        // A share, in either spelling.
        {"\\\\server\\share\\a.jpg", L"\\\\?\\UNC\\server\\share\\a.jpg"},
        {"//server/share/x/../a.jpg", L"\\\\?\\UNC\\server\\share\\a.jpg"},
        // Already long, or a device: as given.
        {"\\\\?\\C:\\photos\\..\\a.jpg", L"\\\\?\\C:\\photos\\..\\a.jpg"},
        {"\\\\.\\pipe\\photos", L"\\\\.\\pipe\\photos"},
        {"\\\\?\\UNC\\server\\share\\a.jpg", L"\\\\?\\UNC\\server\\share\\a.jpg"},
        // Characters outside every ANSI code page, and a surrogate alone.
        {"C:\\\xEC\x82\xAC\xEC\xA7\x84\\\xF0\x9F\x93\xB7.jpg", L"\\\\?\\C:\\\uc0ac\uc9c4\\\U0001F4F7.jpg"},
        {"C:\\a\xED\xA0\x80.jpg", std::wstring(L"\\\\?\\C:\\a") + wchar_t(0xD800) + L".jpg"},
        // No path, or bytes no UTF-16 gives.
        {"", L"(none)"},
        {"C:\\a\xFF.jpg", L"(none)"},
        {"C:\\a\xC0\x80.jpg", L"(none)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Wide(c.given), c.wide) << c.given;
}

// Past MAX_PATH, as given or once joined to the current folder.
TEST(Win32WidePath, AnyLength) {
    TempDir dir;
    CurrentDirectory here(dir.path());
    const std::string name(200, 'n');
    const std::wstring wideName(200, L'n');
    const std::wstring current = CurrentFolder();
    EXPECT_EQ(Wide(name + "\\" + name), L"\\\\?\\" + current + L"\\" + wideName + L"\\" + wideName);
    const std::string longer = "C:\\" + name + "\\" + name + "\\" + name;
    EXPECT_EQ(Wide(longer), L"\\\\?\\C:\\" + wideName + L"\\" + wideName + L"\\" + wideName);
}

}  // namespace
