#include "tests/dialog/modal_script.h"

namespace {

std::vector<std::function<void()>> pendingSteps;

void CALLBACK RunPendingStep(HWND, UINT, UINT_PTR timer, DWORD) {
    ::KillTimer(nullptr, timer);
    if (pendingSteps.empty()) return;
    std::function<void()> step = std::move(pendingSteps.front());
    pendingSteps.erase(pendingSteps.begin());
    step();
}

}  // namespace

void Later(std::function<void()> step) {
    pendingSteps.push_back(std::move(step));
    ::SetTimer(nullptr, 0, 0, RunPendingStep);
}

INT_PTR RunModal(CDialog& dialog, std::function<void(HWND)> script) {
    Later([&dialog, script] { script(dialog.m_hWnd); });
    const INT_PTR result = dialog.DoModal();
    pendingSteps.clear();  // a step the dialog's end left unused
    return result;
}

namespace {

struct OwnedSearch {
    HWND owner;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectOwned(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<OwnedSearch*>(context);
    if (::GetWindow(window, GW_OWNER) == search->owner && ::IsWindowVisible(window) && ::IsWindowEnabled(window))
        search->found.push_back(window);
    return TRUE;
}

}  // namespace

std::vector<HWND> OwnedWindows(HWND owner) {
    OwnedSearch search{owner, {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), CollectOwned, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string TextA(HWND window) {
    std::string text(static_cast<std::size_t>(::GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextA(window, &text[0], static_cast<int>(text.size()))));
    return text;
}

std::wstring TextW(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, &text[0], static_cast<int>(text.size()))));
    return text;
}

std::vector<std::wstring> ChildTextsW(HWND window) {
    std::vector<std::wstring> texts;
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        texts.push_back(TextW(child));
    return texts;
}

TempFolder::TempFolder() {
    char base[MAX_PATH];
    ::GetTempPathA(MAX_PATH, base);
    path_ = std::string(base) + "pelquaro-dialog-" + std::to_string(::GetCurrentProcessId());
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
