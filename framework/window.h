// Window wrappers: CWnd holds a window handle it does not own (controls are
// attached, never created or subclassed), CMenu a menu handle, CPaintDC one
// BeginPaint/EndPaint pair.
#pragma once

#include "framework/message_map.h"
#include "framework/text.h"
#include "framework/windows_api.h"

class CDataExchange;
class CMenu;

class CWnd : public CCmdTarget {
public:
    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    void Attach(HWND window) { m_hWnd = window; }
    HWND Detach();

    // The whole text of the window.
    void GetWindowText(CString& text) const;
    // Replaces the whole text; an edit box raises EN_CHANGE as if typed.
    void SetWindowText(const char* text);

    // The window's system menu; null when it has none.
    CMenu* GetSystemMenu(BOOL revert) const;

    // Centres the window over its owner, or, with no visible owner, in the work
    // area of its monitor; it stays inside that work area either way.
    void CenterWindow();

    // Runs the message map's handler for a message; false when there is none,
    // or when the handler asked for the default handling (Default()).
    // Commands no entry takes are offered to the application object.
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

protected:
    // Binds controls to members (DDX_Control); dialogs call it when initialised.
    virtual void DoDataExchange(CDataExchange*) {}

    // Default handling for handlers that pass a message on: the system's
    // processing runs once the handler has returned.
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    void Default() { m_defaultRequested = true; }

    DECLARE_MESSAGE_MAP()

private:
    bool m_defaultRequested = false;
};

class CEdit : public CWnd {};

class CMenu {
public:
    HMENU m_hMenu = nullptr;

    // The wrapper of `menu`, made on first use and kept for the program's life
    // (it only names the handle; the menu belongs to its window). Null for null.
    static CMenu* FromHandle(HMENU menu);
    HMENU GetSafeHmenu() const { return m_hMenu; }
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr);
};

class CPaintDC {
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }

    HDC m_hDC;
    PAINTSTRUCT m_ps;

private:
    HWND m_window;
};
