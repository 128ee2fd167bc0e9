// The Windows API as the framework uses it: ANSI functions, no min/max macros.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include "base/owner.h"

// A hook set with SetWindowsHookEx (the kernel's handles: base/handles_win32.h).
struct HookKind {
    using Handle = HHOOK;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle hook) { ::UnhookWindowsHookEx(hook); }
};
using HookHandle = Owner<HookKind>;
