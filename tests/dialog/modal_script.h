// Drives a modal loop from inside: a step runs once the loop is idle, as a
// thread timer's callback, so the dialog (or the nested dialog the step before
// opened) is up and running by then.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/framework.h"
#include "tests/dialog/fixtures.h"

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
