/*
 * Starts the program as a child process, finds its main window by process id and exact title, and
 * closes the process when the object goes away. Both window searches share one EnumWindows
 * callback, which picks the main dialog or the windows it owns according to the search's owner
 * field. Text is fetched with sent messages, because GetWindowText does not read a control in
 * another process.
 */
#include "tests/dialog/program_driver.h"

namespace {

struct WindowSearch {
    DWORD process;
    HWND owner;  // null: the main dialog itself
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindows(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process != search->process || !::IsWindowVisible(window)) return TRUE;
    if (search->owner) {
        if (::GetWindow(window, GW_OWNER) == search->owner) search->found.push_back(window);
    } else {
        char title[32] = {};
        ::GetWindowTextA(window, title, sizeof title);
        if (std::string(title) == "Pelquaro") search->found.push_back(window);
    }
    return TRUE;
}

}  // namespace

RunningProgram::RunningProgram(const std::string& program, const std::string& folder) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // The command line is passed as a writable buffer, so it gets a string of its own; the quotes
    // keep a path with spaces together as one argument.
    std::string commandLine = "\"" + program + "\"";
    if (!::CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &startup, &process_)) {
        return;
    }
    WaitFor([this] {
        WindowSearch search{process_.dwProcessId, nullptr, {}};
        ::EnumWindows(CollectWindows, reinterpret_cast<LPARAM>(&search));
        if (!search.found.empty()) main_ = search.found.front();
        // A visible window is not enough: the wait goes on until it is enabled too, so that input
        // sent afterwards finds a dialog that accepts it.
        return main_ != nullptr && ::IsWindowEnabled(main_);
    });
}

RunningProgram::~RunningProgram() {
    if (!process_.hProcess) return;
    if (!WaitForExit(0)) {
        // A program that is still running is asked to close as its close box would ask, and is
        // terminated if five seconds pass without an exit.
        if (main_) ::PostMessageA(main_, WM_SYSCOMMAND, SC_CLOSE, 0);
        if (!WaitForExit(5000)) ::TerminateProcess(process_.hProcess, 1);
    }
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
}

std::string RunningProgram::Text(HWND window) const {
    const LRESULT length = ::SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const LRESULT copied = ::SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

std::wstring RunningProgram::TextW(HWND window) const {
    const LRESULT length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

std::vector<HWND> RunningProgram::OwnedWindows() const {
    WindowSearch search{process_.dwProcessId, main_, {}};
    ::EnumWindows(CollectWindows, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool RunningProgram::WaitForExit(DWORD milliseconds) const {
    // With no process started the handle is null and the answer is false, without a wait.
    return process_.hProcess && ::WaitForSingleObject(process_.hProcess, milliseconds) == WAIT_OBJECT_0;
}
