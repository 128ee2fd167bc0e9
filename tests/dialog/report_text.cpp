// Prints the report box of the running Pelquaro.exe as UTF-8 (LF line ends).
//   report_text.exe [PATH]
//   report_text.exe --paste PATH
// With PATH, first waits until the path box holds exactly PATH, so that the
// report of its last change is in the box. With --paste, first puts PATH into
// the path box in one change, as pasting it would (WM_SETTEXT). Exit status 1
// if the dialog does not appear or the path never arrives within 20 seconds.
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/windows_api.h"

namespace {

constexpr int kReport = 1000;  // IDC_REPORT
constexpr int kPath = 1001;    // IDC_PATH

std::string PathText(HWND dialog) {
    char text[1024] = {};
    ::SendMessageA(::GetDlgItem(dialog, kPath), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

std::string ReportUtf8(HWND dialog) {
    HWND report = ::GetDlgItem(dialog, kReport);
    std::wstring text(static_cast<std::size_t>(::SendMessageW(report, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::SendMessageW(report, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]))));
    std::string utf8(text.size() * 3, '\0');
    utf8.resize(static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                               &utf8[0], static_cast<int>(utf8.size()), nullptr,
                                                               nullptr)));
    std::string lines;
    for (char c : utf8) {
        if (c != '\r') lines += c;
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    bool paste = argc > 2 && std::strcmp(argv[1], "--paste") == 0;
    const char* path = paste ? argv[2] : argc > 1 ? argv[1] : nullptr;
    HWND dialog = nullptr;
    for (int waited = 0; waited < 20000; waited += 50) {
        dialog = ::FindWindowA("#32770", "Pelquaro");
        if (dialog && paste) {
            // Returns once the dialog has handled the change.
            ::SendMessageA(::GetDlgItem(dialog, kPath), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path));
            paste = false;
        }
        if (dialog && (!path || PathText(dialog) == path)) break;
        ::Sleep(50);
    }
    if (!dialog) {
        std::fprintf(stderr, "report_text: no Pelquaro dialog\n");
        return 1;
    }
    if (path && PathText(dialog) != path) {
        std::fprintf(stderr, "report_text: the path box holds \"%s\", not \"%s\"\n", PathText(dialog).c_str(), path);
        return 1;
    }
    const std::string report = ReportUtf8(dialog);
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    return 0;
}
