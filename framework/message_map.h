// Static message maps: one table of entries per class, searched from the most
// derived class to its bases by one dispatcher (CCmdTarget::FindMessageEntry).
//
//   class CMyDlg : public CDialog { ... DECLARE_MESSAGE_MAP() };
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//       ON_WM_PAINT()
//       ON_BN_CLICKED(IDC_GO, &CMyDlg::OnGo)
//   END_MESSAGE_MAP()
//
// Each entry holds a small function that casts the target back to the class
// that declared the map and calls the handler, so a handler with the wrong
// signature fails to compile instead of being called with the wrong arguments.
#pragma once

#include "framework/windows_api.h"

class CCmdTarget;

struct MessageMapEntry {
    UINT message;  // WM_...
    UINT code;     // WM_COMMAND: the notification code (0 for menu commands and BN_CLICKED)
    UINT id;       // WM_COMMAND: the control or command id
    LRESULT (*call)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);
};

struct MessageMap {
    const MessageMap* (*base)();  // the base class's map, null at the root
    const MessageMapEntry* entries;  // ends with an entry whose call is null
};

#define DECLARE_MESSAGE_MAP()                                 \
protected:                                                    \
    static const MessageMap* GetThisMessageMap();             \
    const MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                          \
    const MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); }   \
    const MessageMap* theClass::GetThisMessageMap() {                                   \
        using ThisClass [[maybe_unused]] = theClass;                                    \
        using TheBaseClass = baseClass;                                                 \
        static const MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                    \
            {0, 0, 0, nullptr}};                                             \
        static const MessageMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
        return &map;                                                         \
    }

// Handler: void OnSysCommand(UINT id, LPARAM lParam)
#define ON_WM_SYSCOMMAND()                                                          \
    {WM_SYSCOMMAND, 0, 0, [](CCmdTarget* target, WPARAM wParam, LPARAM lParam) -> LRESULT { \
         static_cast<ThisClass*>(target)->OnSysCommand(static_cast<UINT>(wParam), lParam);  \
         return 0;                                                                  \
     }},

// Handler: void OnPaint()
#define ON_WM_PAINT()                                                    \
    {WM_PAINT, 0, 0, [](CCmdTarget* target, WPARAM, LPARAM) -> LRESULT { \
         static_cast<ThisClass*>(target)->OnPaint();                     \
         return 0;                                                       \
     }},

// Handler: HCURSOR OnQueryDragIcon(); the cursor to show while the minimised window is dragged.
#define ON_WM_QUERYDRAGICON()                                                     \
    {WM_QUERYDRAGICON, 0, 0, [](CCmdTarget* target, WPARAM, LPARAM) -> LRESULT { \
         return reinterpret_cast<LRESULT>(static_cast<ThisClass*>(target)->OnQueryDragIcon()); \
     }},

// WM_COMMAND with notification `code` from control or command `id`.
// Handler: void memberFxn(), given as &Class::Name.
#define ON_CONTROL(code, id, memberFxn)                                                        \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id),                               \
     [](CCmdTarget* target, WPARAM, LPARAM) -> LRESULT {                                       \
         (static_cast<ThisClass*>(target)->*static_cast<void (ThisClass::*)()>(memberFxn))();  \
         return 0;                                                                             \
     }},

// Handler: void memberFxn(); a menu command, an accelerator-free command such as ID_HELP.
#define ON_COMMAND(id, memberFxn) ON_CONTROL(0, id, memberFxn)
// Handler: void memberFxn(); the edit box's text changed.
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
// Handler: void memberFxn(); the button was clicked.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)

// The root of every class with a message map.
class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;
    virtual const MessageMap* GetMessageMap() const;

    // The first entry for the message, searching this class's map, then its bases'.
    const MessageMapEntry* FindMessageEntry(UINT message, UINT code, UINT id) const;
    // Runs the handler of a command (WM_COMMAND code/id); false when there is none.
    bool OnCmdMsg(UINT id, UINT code);

protected:
    static const MessageMap* GetThisMessageMap();
};
