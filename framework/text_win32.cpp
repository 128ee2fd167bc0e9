/*
 * Implements a narrow string over std::string in which a null pointer counts as empty text, and
 * which lets Windows calls write straight into its storage between GetBuffer and ReleaseBuffer.
 */
#include "framework/text.h"

#include <cstring>

#include "framework/app.h"

CString& CString::operator=(const char* text) {
    text_.assign(text ? text : "");
    return *this;
}

CString& CString::operator+=(const char* text) {
    if (text) text_.append(text);
    return *this;
}

CString& CString::operator+=(const std::string& text) {
    text_.append(text);
    return *this;
}

BOOL CString::LoadString(UINT id) {
    text_.clear();
    // Length 0 asks for a read-only pointer to the stored text, not NUL-terminated.
    const wchar_t* stored = nullptr;
    const int length = ::LoadStringW(AfxGetResourceHandle(), id, reinterpret_cast<wchar_t*>(&stored), 0);
    if (length <= 0 || !stored) return FALSE;
    // The first call only measures. With an explicit length no terminator is counted, so the size
    // fits the text exactly.
    const int bytes = ::WideCharToMultiByte(CP_THREAD_ACP, 0, stored, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return FALSE;
    text_.resize(static_cast<std::size_t>(bytes));
    ::WideCharToMultiByte(CP_THREAD_ACP, 0, stored, length, &text_[0], bytes, nullptr, nullptr);
    return TRUE;
}

char* CString::GetBuffer(int length) {
    // Only grows: a longer existing text keeps its size until ReleaseBuffer cuts it.
    if (length > GetLength()) text_.resize(static_cast<std::size_t>(length));
    return &text_[0];
}

void CString::ReleaseBuffer(int newLength) {
    text_.resize(newLength < 0 ? std::strlen(text_.c_str()) : static_cast<std::size_t>(newLength));
}
