// CString: a narrow string in the ANSI code page, as the window functions take it.
#pragma once

#include <string>

#include "framework/windows_api.h"

class CString {
public:
    CString() = default;
    CString(const char* text) : text_(text ? text : "") {}
    CString(const char* text, int length) : text_(text, static_cast<std::size_t>(length)) {}

    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    operator const char*() const { return text_.c_str(); }

    CString& operator=(const char* text);
    CString& operator+=(const char* text);
    CString& operator+=(const std::string& text);

    // String `id` of the resource library, converted from its stored UTF-16 to
    // the thread's ANSI code page. FALSE, and an empty string, when it is missing.
    BOOL LoadString(UINT id);

    // Room for `length` bytes plus the terminator; ReleaseBuffer then cuts at
    // `newLength` or, by default, at the first NUL.
    char* GetBuffer(int length);
    void ReleaseBuffer(int newLength = -1);

private:
    std::string text_;
};
