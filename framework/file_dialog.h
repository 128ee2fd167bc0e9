// The system's open-file and save-file dialogs.
//
// The framework adds OFN_EXPLORER and its own hook (OFN_ENABLEHOOK) to the
// flags given: the hook centres the dialog over its owner once the dialog has
// been laid out. The path buffer holds 260 bytes.
#pragma once

#include "framework/text.h"
#include "framework/window.h"
#include "framework/windows_api.h"

class CFileDialog {
public:
    // `filter`: pairs of description and pattern, each followed by '|', e.g.
    // "Images|*.jpg;*.nef||"; null lists every file. `parent` null: owned by the
    // innermost modal dialog running. `size` 0: the full OPENFILENAMEA.
    explicit CFileDialog(BOOL openFileDialog, const char* defaultExtension = nullptr, const char* fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                         CWnd* parent = nullptr, DWORD size = 0);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK (1) when the user chose a file, IDCANCEL (2) on cancel or failure.
    // The focus goes back to the window that had it.
    INT_PTR DoModal();
    // The chosen file's full path.
    CString GetPathName() const { return CString(m_fileName); }

    OPENFILENAMEA m_ofn;

private:
    static UINT_PTR CALLBACK HookProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    BOOL m_openFileDialog;
    CWnd* m_parent;
    std::string m_filter;
    char m_fileName[260] = {};
};
