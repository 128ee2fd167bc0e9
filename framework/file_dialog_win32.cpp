/*
 * Prepares an OPENFILENAMEA in the constructor and shows the open or save dialog from it in
 * DoModal. The structure points into the object's own m_filter and m_fileName, and the system
 * writes the chosen path into the latter, where GetPathName reads it.
 */
#include "framework/file_dialog.h"

#include <cstring>

#include "framework/dialog.h"

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent, DWORD size)
    : m_ofn(), m_openFileDialog(openFileDialog), m_parent(parent) {
    m_ofn.lStructSize = size && size <= sizeof m_ofn ? size : sizeof m_ofn;
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLEHOOK;
    m_ofn.lpfnHook = HookProc;
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
    // Only the pointer is stored, so the caller's extension text must outlive DoModal.
    m_ofn.lpstrDefExt = defaultExtension;
    m_ofn.lpstrFile = m_fileName;
    m_ofn.nMaxFile = sizeof m_fileName;
    if (fileName) ::lstrcpynA(m_fileName, fileName, sizeof m_fileName);
    if (filter) {
        // '|' separates the strings; the system wants NULs and a double NUL at the end.
        m_filter = filter;
        for (char& c : m_filter) {
            if (c == '|') c = '\0';
        }
        // Added even when the filter already ends in "||", so a filter written without the closing
        // bars is still terminated.
        m_filter.append(2, '\0');
        m_ofn.lpstrFilter = m_filter.c_str();
    }
}

INT_PTR CFileDialog::DoModal() {
    CDialog* modal = CDialog::ActiveModal();
    m_ofn.hwndOwner = m_parent ? m_parent->m_hWnd : modal ? modal->m_hWnd : nullptr;
    HWND focus = ::GetFocus();
    const BOOL chosen = m_openFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    // The window may have been destroyed while the dialog ran, hence the IsWindow check.
    if (focus && ::IsWindow(focus)) ::SetFocus(focus);
    return chosen ? IDOK : IDCANCEL;
}

UINT_PTR CALLBACK CFileDialog::HookProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
    // The hook's window is a child of the explorer dialog, which is laid out
    // when CDN_INITDONE arrives.
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == CDN_INITDONE) {
        // CWnd does not own its handle, so the end of this local wrapper leaves the dialog open.
        CWnd dialog;
        dialog.Attach(::GetParent(window));
        dialog.CenterWindow();
    }
    return 0;
}
