// Modal dialogs from templates in the resource library.
//
// While a CDialog runs modally the framework watches its keystrokes (a
// message filter hook of the dialog loop): F1 with no Shift, Ctrl or Alt sends
// the ID_HELP command, which the application answers (CWinApp::OnHelp); Esc in
// a multi-line edit box, which takes every key for itself, ends the dialog
// through OnCancel like Esc anywhere else.
#pragma once

#include "framework/message_map.h"
#include "framework/window.h"
#include "framework/windows_api.h"

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

// Attaches the dialog's control `id` to `control`, once.
void DDX_Control(CDataExchange* exchange, int id, CWnd& control);

class CDialog : public CWnd {
public:
    // `parent` null: owned by the innermost modal dialog running, if any, or
    // else by the application's main window, if it has one.
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog until EndDialog: its result, or -1 when it cannot be created.
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    // The innermost of our dialogs running modally on this thread, or null.
    static CDialog* ActiveModal();
    UINT TemplateId() const { return m_templateId; }

protected:
    // Binds the controls (DoDataExchange); the dialog is then centred.
    // TRUE lets the system focus the first tab-stop control.
    virtual BOOL OnInitDialog();
    virtual void OnOK();      // ends the dialog with IDOK
    virtual void OnCancel();  // ends it with IDCANCEL

    DECLARE_MESSAGE_MAP()

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK MessageFilter(int code, WPARAM wParam, LPARAM lParam);
    static bool FilterKey(const MSG& msg);

    UINT m_templateId;
    CWnd* m_parent;
    CDialog* m_outerModal = nullptr;  // the dialog running when this one started
};
