// Pelquaro.exe run as its own process and driven from this one through the
// Windows API, as another program or an accessibility tool would.
#pragma once

#include <string>
#include <vector>

#include "framework/windows_api.h"

class RunningProgram {
public:
    // Starts `program` in `folder` and waits for its main dialog.
    RunningProgram(const std::string& program, const std::string& folder);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    HWND main() const { return main_; }
    HWND item(int id) const { return ::GetDlgItem(main_, id); }
    // The whole text of a window of the program, as code page 936 bytes or UTF-16.
    std::string Text(HWND window) const;
    std::wstring TextW(HWND window) const;
    // Waits until `done` holds, up to `milliseconds`; false if it never did.
    template <typename Condition>
    bool WaitFor(Condition done, DWORD milliseconds = 10000) const {
        for (DWORD waited = 0; !done(); waited += 20) {
            if (waited >= milliseconds) return false;
            ::Sleep(20);
        }
        return true;
    }
    // The program's visible top-level windows owned by its main dialog.
    std::vector<HWND> OwnedWindows() const;
    bool WaitForExit(DWORD milliseconds = 10000) const;

private:
    PROCESS_INFORMATION process_ = {};
    HWND main_ = nullptr;
};
