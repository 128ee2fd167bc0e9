// The application object and the program's start-up.
//
// The program defines exactly one global object of a class derived from
// CWinApp. The framework's WinMain (winmain_win32.cpp) runs AfxWinInit and
// then the object's InitInstance; InitInstance returning FALSE ends the program
// without entering the application message loop (Run).
#pragma once

#include "base/handles_win32.h"
#include "framework/message_map.h"
#include "framework/text.h"
#include "framework/window.h"
#include "framework/windows_api.h"

// The standard help command; F1 in a dialog sends it (CDialog).
inline constexpr UINT ID_HELP = 0xE146;

class CWinApp : public CCmdTarget {
public:
    // With no name the application is named after the program file (AfxWinInit).
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    // Takes dialogs, strings and icons from the satellite resource library
    // beside the program, when one is there (SatelliteLibraryPath).
    virtual BOOL InitInstance();
    // The application message loop, until WM_QUIT; returns ExitInstance().
    virtual int Run();
    // Lets go of the satellite library; the process's exit status.
    virtual int ExitInstance();

    // Names the registry key the framework would keep settings under; the
    // framework writes nothing there.
    void SetRegistryKey(const char* key);

    // ID_HELP: asks the help viewer for the active dialog's topic, 0x20000 plus
    // its template number, in the help file; on failure tells the user so.
    void OnHelp();
    BOOL WinHelp(DWORD_PTR data, UINT command);

    HINSTANCE m_hInstance = nullptr;
    CWnd* m_pMainWnd = nullptr;
    CString m_appName;       // message box captions; the settings subkey
    CString m_helpFilePath;  // the program's path with the extension ".HLP"
    CString m_registryKey;   // SetRegistryKey
    CString m_profileName;   // the settings subkey under m_registryKey

    DECLARE_MESSAGE_MAP()

private:
    ModuleHandle m_satellite;  // the resource library, when one was loaded
};

// The one application object; null before it is constructed.
CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
// Where dialogs, strings and icons come from: the satellite library or the program.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resources);

// The framework's start-up work before InitInstance: the error mode
// (SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX added), the instance, and
// the names taken from the program file. FALSE when there is no application object.
BOOL AfxWinInit(HINSTANCE instance);
// AfxWinInit, InitInstance, and Run when InitInstance succeeds: the program.
int AfxWinMain(HINSTANCE instance);

// Hosting ActiveX controls in dialogs. None of our dialogs holds one, so there
// is nothing to prepare; kept so that start-up reads as usual.
void AfxEnableControlContainer();

// The satellite library for `language`: the program's path without its
// extension, the language's three-letter abbreviation (CHS, ENU...) and ".dll".
// Empty when the language has no abbreviation.
CString SatelliteLibraryPath(const char* programPath, LANGID language);
