/*
 * Finds and runs message handlers, and wraps the window, menu and painting calls. OnWndMsg splits
 * a message into message, code and id, searches the maps from the object's own class down to the
 * root and calls the first match; an unmatched command that no control sent goes to the
 * application object. A handler that calls Default sets a flag, which OnWndMsg turns into a false
 * return so that its caller lets the system process the message.
 */
#include "framework/window.h"

#include <map>

#include "framework/app.h"

const MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const MessageMap* CCmdTarget::GetThisMessageMap() {
    static const MessageMapEntry entries[] = {{0, 0, 0, nullptr}};
    // The null base ends the search in FindMessageEntry.
    static const MessageMap map = {nullptr, entries};
    return &map;
}

const MessageMapEntry* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const {
    // GetMessageMap is virtual, so the walk starts at the most derived class and an entry there
    // hides a base's entry for the same message, code and id.
    for (const MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const MessageMapEntry* entry = map->entries; entry->call; ++entry) {
            if (entry->message == message && entry->code == code && entry->id == id) return entry;
        }
    }
    return nullptr;
}

bool CCmdTarget::OnCmdMsg(UINT id, UINT code) {
    const MessageMapEntry* entry = FindMessageEntry(WM_COMMAND, code, id);
    if (!entry) return false;
    entry->call(this, MAKEWPARAM(id, code), 0);
    return true;
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

HWND CWnd::Detach() {
    HWND window = m_hWnd;
    m_hWnd = nullptr;
    return window;
}

void CWnd::GetWindowText(CString& text) const {
    const int length = ::GetWindowTextLengthA(m_hWnd);
    char* buffer = text.GetBuffer(length);
    // The length may be an overestimate (double-byte texts); the copy ends with NUL.
    const int copied = length > 0 ? ::GetWindowTextA(m_hWnd, buffer, length + 1) : 0;
    // An empty window or a failed copy gives 0 here and so an empty string, whatever `text` held
    // before.
    text.ReleaseBuffer(copied);
}

void CWnd::SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }

CMenu* CWnd::GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }

void CWnd::CenterWindow() {
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    // A hidden or minimised owner has no useful position on screen, so the monitor's work area is
    // used instead.
    if (owner && (!::IsWindowVisible(owner) || ::IsIconic(owner))) owner = nullptr;

    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoA(::MonitorFromWindow(owner ? owner : m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT area = monitor.rcWork;
    RECT centre = area;
    if (owner) ::GetWindowRect(owner, &centre);

    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    // An owner from 100 to 500 and a window 300 wide give 300 - 150 = 150.
    LONG left = (centre.left + centre.right) / 2 - width / 2;
    LONG top = (centre.top + centre.bottom) / 2 - height / 2;
    // Keep it on the work area, its top-left corner first.
    if (left + width > area.right) left = area.right - width;
    // Checked last so that it wins: a window 1000 wide on an area from 0 to 800 gets -200 above,
    // then 0 here.
    if (left < area.left) left = area.left;
    if (top + height > area.bottom) top = area.bottom - height;
    if (top < area.top) top = area.top;
    ::SetWindowPos(m_hWnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Other messages search with code and id 0, which is what the ON_WM_ entries hold.
    const UINT code = message == WM_COMMAND ? HIWORD(wParam) : 0;
    const UINT id = message == WM_COMMAND ? LOWORD(wParam) : 0;
    const MessageMapEntry* entry = FindMessageEntry(message, code, id);
    if (!entry) {
        // A command no control sent (lParam 0), such as ID_HELP: the application's.
        CWinApp* app = AfxGetApp();
        if (message == WM_COMMAND && lParam == 0 && app && app->OnCmdMsg(id, code)) {
            *result = 0;
            return true;
        }
        return false;
    }
    // Handlers nest (a modal loop inside one): each keeps its own request.
    const bool outerRequest = m_defaultRequested;
    m_defaultRequested = false;
    *result = entry->call(this, wParam, lParam);
    // When the handler asked for default handling, the value in *result is not meant to be used.
    const bool handled = !m_defaultRequested;
    m_defaultRequested = outerRequest;
    return handled;
}

// CWnd's own map is empty, so this runs only when a derived class's entry or handler calls it.
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }

void CWnd::OnPaint() { Default(); }

CMenu* CMenu::FromHandle(HMENU menu) {
    if (!menu) return nullptr;
    static std::map<HMENU, CMenu> wrappers;
    // Inserting into a std::map does not move its elements, so pointers returned earlier stay
    // valid as wrappers are added.
    CMenu& wrapper = wrappers[menu];
    wrapper.m_hMenu = menu;
    return &wrapper;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const char* text) { return ::AppendMenuA(m_hMenu, flags, id, text); }

// The handle is copied so that the destructor ends painting on the same window even if the CWnd is
// detached meanwhile.
CPaintDC::CPaintDC(CWnd* window) : m_window(window->m_hWnd) { m_hDC = ::BeginPaint(m_window, &m_ps); }

CPaintDC::~CPaintDC() { ::EndPaint(m_window, &m_ps); }
