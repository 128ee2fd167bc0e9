// The owners of kernel handles (see owner.h). Window-system handles are
// owned in framework/windows_api.h.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "base/owner.h"

// CreateFile's handles: INVALID_HANDLE_VALUE when there is none.
struct FileKind {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle file) { ::CloseHandle(file); }
};
using FileHandle = Owner<FileKind>;

// CreateFileMapping's handles: null when there is none.
struct MappingKind {
    using Handle = HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle mapping) { ::CloseHandle(mapping); }
};
using MappingHandle = Owner<MappingKind>;

struct MappedViewKind {
    using Handle = const void*;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle view) { ::UnmapViewOfFile(view); }
};
using MappedView = Owner<MappedViewKind>;

struct FindKind {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle search) { ::FindClose(search); }
};
using FindHandle = Owner<FindKind>;

struct ModuleKind {
    using Handle = HMODULE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle module) { ::FreeLibrary(module); }
};
using ModuleHandle = Owner<ModuleKind>;
