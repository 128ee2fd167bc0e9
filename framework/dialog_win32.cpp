/*
 * Runs modal dialogs and routes their window messages into the message maps of the C++ objects.
 * DoModal puts the object at the head of a per-thread chain linked by m_outerModal and passes its
 * pointer through DialogBoxParamA; DialogProc stores that pointer in the window at WM_INITDIALOG
 * and uses it to hand later messages to OnWndMsg. The outermost DoModal also installs the keyboard
 * filter, which walks the chain to find the dialog a keystroke belongs to.
 */
#include "framework/dialog.h"

#include "framework/app.h"

namespace {

// Per thread: the innermost modal dialog, and the message filter hook, which
// the outermost modal dialog's DoModal owns.
thread_local CDialog* innermostModal = nullptr;
thread_local HHOOK messageFilterHook = nullptr;

// The high bit means the key is held; the low bit is only the toggle state, so it is masked out.
bool KeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

bool IsMultiLineEdit(HWND window) {
    char className[16];
    return ::GetClassNameA(window, className, sizeof className) > 0 && ::lstrcmpiA(className, "Edit") == 0 &&
           (::GetWindowLongA(window, GWL_STYLE) & ES_MULTILINE) != 0;
}

}  // namespace

void DDX_Control(CDataExchange* exchange, int id, CWnd& control) {
    if (!control.m_hWnd) control.Attach(::GetDlgItem(exchange->m_pDlgWnd->m_hWnd, id));
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_parent(parent) {}

CDialog::~CDialog() = default;

CDialog* CDialog::ActiveModal() { return innermostModal; }

INT_PTR CDialog::DoModal() {
    HWND owner = m_parent ? m_parent->m_hWnd : nullptr;
    if (!owner && innermostModal) owner = innermostModal->m_hWnd;
    CWinApp* app = AfxGetApp();
    // A dialog that is itself the main window is excluded, since it cannot own itself.
    if (!owner && app && app->m_pMainWnd && app->m_pMainWnd != this) owner = app->m_pMainWnd->m_hWnd;

    HookHandle filter;  // set by the thread's outermost modal dialog only
    if (!messageFilterHook) {
        filter = HookHandle(::SetWindowsHookExA(WH_MSGFILTER, MessageFilter, nullptr, ::GetCurrentThreadId()));
        messageFilterHook = filter.get();
    }
    // Linked in before the window is created, so code called from OnInitDialog already finds this
    // dialog through ActiveModal.
    m_outerModal = innermostModal;
    innermostModal = this;
    const INT_PTR result = ::DialogBoxParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_templateId), owner,
                                             DialogProc, reinterpret_cast<LPARAM>(this));
    innermostModal = m_outerModal;
    m_outerModal = nullptr;
    // Only the call that installed the hook clears the shared handle. In a nested DoModal `filter`
    // is empty, and the outer dialog keeps its filtering.
    if (filter) messageFilterHook = nullptr;  // `filter` unhooks as DoModal returns
    return result;
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::OnInitDialog() {
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    return TRUE;
}

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CDialog*>(lParam);
        // Set before OnInitDialog, because DDX_Control looks the controls up through this handle.
        dialog->m_hWnd = window;
        ::SetWindowLongPtrA(window, DWLP_USER, lParam);
        const BOOL focusFirst = dialog->OnInitDialog();
        // Centred after OnInitDialog, so a size changed there is taken into account.
        dialog->CenterWindow();
        return focusFirst;
    }
    auto* dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrA(window, DWLP_USER));
    if (!dialog) return FALSE;  // messages before WM_INITDIALOG
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrA(window, DWLP_USER, 0);
        // WM_NCDESTROY is the last message a window gets, so the object drops the handle here and
        // does not keep one to a destroyed window.
        dialog->m_hWnd = nullptr;
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd == dialog) app->m_pMainWnd = nullptr;
        return FALSE;
    }
    LRESULT result = 0;
    // FALSE leaves the message to the dialog manager's default processing. That covers both a
    // missing handler and one that called Default().
    if (!dialog->OnWndMsg(message, wParam, lParam, &result)) return FALSE;
    switch (message) {
    // The messages whose result a dialog procedure returns itself.
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_QUERYDRAGICON:
    case WM_VKEYTOITEM:
        return static_cast<INT_PTR>(result);
    // For other messages the return value only says "handled"; the actual result travels in
    // DWLP_MSGRESULT.
    default:
        ::SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
        return TRUE;
    }
}

LRESULT CALLBACK CDialog::MessageFilter(int code, WPARAM wParam, LPARAM lParam) {
    // The hook is also called for menus and scroll bars, hence the code check. Returning TRUE
    // swallows the key, so the dialog manager does not process it as well.
    if (code == MSGF_DIALOGBOX && FilterKey(*reinterpret_cast<const MSG*>(lParam))) return TRUE;
    return ::CallNextHookEx(messageFilterHook, code, wParam, lParam);
}

bool CDialog::FilterKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_F1 && msg.wParam != VK_ESCAPE)) return false;
    // The message is addressed to the focused control. GA_ROOT climbs parents but not owners, so a
    // nested dialog resolves to itself and not to the dialog that owns it.
    HWND dialogWindow = ::GetAncestor(msg.hwnd, GA_ROOT);
    CDialog* dialog = innermostModal;
    while (dialog && dialog->m_hWnd != dialogWindow) dialog = dialog->m_outerModal;
    if (!dialog) return false;  // a system dialog's: the open-file dialog, a message box
    if (msg.wParam == VK_F1) {
        if (KeyDown(VK_SHIFT) || KeyDown(VK_CONTROL) || KeyDown(VK_MENU)) return false;
        ::SendMessageA(dialogWindow, WM_COMMAND, ID_HELP, 0);
        return true;
    }
    // In other controls Esc is left to the dialog manager, which sends IDCANCEL itself.
    if (!IsMultiLineEdit(msg.hwnd)) return false;
    ::SendMessageA(dialogWindow, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return true;
}
