// Drives a modal loop from inside: a step runs once the loop is idle, as a
// thread timer's callback, so the dialog (or the nested dialog the step before
// opened) is up and running by then.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/framework.h"

// Runs `step` at the next idle moment of whichever modal loop is running.
void Later(std::function<void()> step);

// Runs dialog.DoModal(); `script` runs first thing in its loop, with the
// dialog's window. The script must end the dialog (or arrange for it to end).
INT_PTR RunModal(CDialog& dialog, std::function<void(HWND)> script);

// Our thread's enabled, visible top-level windows that `owner` owns.
std::vector<HWND> OwnedWindows(HWND owner);

std::string TextA(HWND window);
std::wstring TextW(HWND window);
// The texts of a window's children, in Z order.
std::vector<std::wstring> ChildTextsW(HWND window);

// A fresh folder under the temporary folder, removed with its files at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    // Writes `bytes` to the file `name` in the folder; its full path.
    std::string Write(const std::string& name, const std::string& bytes);
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::vector<std::string> files_;
};

// Bytes of a small file holding a big-endian count entry with `count`.
std::string CountFileBytes(unsigned count);

// The report lines in code page 936 with CR LF.
extern const std::string kCannotOpenLine;
std::string OpenedLine(const std::string& path);
std::string CountLine(unsigned count);
