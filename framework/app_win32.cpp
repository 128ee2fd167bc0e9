/*
 * Takes the program from the instance handle to its exit status and keeps two globals: the
 * application object, registered by its constructor, and the module that resources come from.
 * AfxWinMain runs AfxWinInit, which fills in the instance and the names derived from the program
 * file, then InitInstance, which may redirect resources to a satellite library. AfxWinInit has to
 * come first because the satellite search starts from m_hInstance. Run follows when InitInstance
 * succeeds, otherwise ExitInstance, which points resources back at the program before unloading
 * the library.
 */
#include "framework/app.h"

#include <cstring>

#include "framework/dialog.h"

namespace {

CWinApp* theApplication = nullptr;
HINSTANCE resourceHandle = nullptr;

// The program file's path.
CString ProgramPath(HINSTANCE instance) {
    CString path;
    const DWORD length = ::GetModuleFileNameA(instance, path.GetBuffer(MAX_PATH), MAX_PATH);
    // A path that does not fit makes the call return the buffer size, so a length of MAX_PATH
    // gives an empty string instead of a truncated path. Failure returns 0 and ends the same way.
    path.ReleaseBuffer(length < MAX_PATH ? static_cast<int>(length) : 0);
    return path;
}

// Offsets of the file name and of its extension (the path's length when it has none).
void SplitFileName(const char* path, std::size_t* name, std::size_t* extension) {
    const std::size_t length = std::strlen(path);
    *name = 0;
    *extension = length;
    // Byte by byte with CharNextA: a trail byte in code page 936 can be 0x5C '\'.
    for (const char* p = path; *p; p = ::CharNextA(p)) {
        // A separator cancels any dot seen before it, so a dot in a directory name is not taken
        // for an extension: C:\a.b\prog gives name 7 and extension 11, the whole length.
        if (*p == '\\' || *p == '/' || *p == ':') {
            *name = static_cast<std::size_t>(p - path) + 1;
            *extension = length;
        } else if (*p == '.') {
            *extension = static_cast<std::size_t>(p - path);
        }
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* appName) : m_appName(appName) { theApplication = this; }

CWinApp::~CWinApp() {
    if (theApplication == this) theApplication = nullptr;
}

CWinApp* AfxGetApp() { return theApplication; }

HINSTANCE AfxGetInstanceHandle() { return theApplication ? theApplication->m_hInstance : nullptr; }

HINSTANCE AfxGetResourceHandle() { return resourceHandle ? resourceHandle : ::GetModuleHandleA(nullptr); }

void AfxSetResourceHandle(HINSTANCE resources) { resourceHandle = resources; }

void AfxEnableControlContainer() {}

CString SatelliteLibraryPath(const char* programPath, LANGID language) {
    char abbreviation[16];
    // The count includes the terminator, so 1 means an empty abbreviation and 0 a failed call.
    if (::GetLocaleInfoA(MAKELCID(language, SORT_DEFAULT), LOCALE_SABBREVLANGNAME, abbreviation,
                         sizeof abbreviation) <= 1) {
        return CString();
    }
    std::size_t name, extension;
    SplitFileName(programPath, &name, &extension);
    // The extension offset is that of the dot, so C:\App\Prog.exe with ENU becomes
    // C:\App\ProgENU.dll.
    CString path(programPath, static_cast<int>(extension));
    path += abbreviation;
    path += ".dll";
    return path;
}

BOOL AfxWinInit(HINSTANCE instance) {
    CWinApp* app = AfxGetApp();
    if (!app) return FALSE;
    // A path on a drive without a medium then fails quietly, with no system dialog.
    ::SetErrorMode(::SetErrorMode(0) | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    app->m_hInstance = instance;
    // A handle already chosen through AfxSetResourceHandle is kept.
    if (!resourceHandle) resourceHandle = instance;

    const CString program = ProgramPath(instance);
    std::size_t name, extension;
    SplitFileName(program, &name, &extension);
    if (app->m_appName.IsEmpty()) {
        app->m_appName = CString(program + name, static_cast<int>(extension - name));
    }
    app->m_helpFilePath = CString(program, static_cast<int>(extension));
    app->m_helpFilePath += ".HLP";
    return TRUE;
}

int AfxWinMain(HINSTANCE instance) {
    CWinApp* app = AfxGetApp();
    if (!AfxWinInit(instance)) return -1;
    return app->InitInstance() ? app->Run() : app->ExitInstance();
}

BOOL CWinApp::InitInstance() {
    if (m_satellite) return TRUE;
    const CString program = ProgramPath(m_hInstance);
    // The user's language is tried before the system's, and the first library that loads wins.
    // With neither, resources still come from the program.
    const LANGID languages[] = {::GetUserDefaultUILanguage(), ::GetSystemDefaultUILanguage()};
    for (LANGID language : languages) {
        const CString path = SatelliteLibraryPath(program, language);
        if (path.IsEmpty()) continue;
        m_satellite = ModuleHandle(::LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE));
        if (m_satellite) {
            AfxSetResourceHandle(m_satellite.get());
            break;
        }
    }
    return TRUE;
}

int CWinApp::Run() {
    MSG msg;
    // GetMessageA returns 0 for WM_QUIT and -1 on error; comparing with > 0 ends the loop on both.
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return ExitInstance();
}

int CWinApp::ExitInstance() {
    if (m_satellite) {
        // Redirected before the library closes, so no later lookup uses an unloaded module.
        AfxSetResourceHandle(m_hInstance);
        m_satellite.Close();
    }
    return 0;
}

void CWinApp::SetRegistryKey(const char* key) {
    m_registryKey = key;
    // Copies the name as it is now; a later change to m_appName does not reach m_profileName.
    m_profileName = m_appName;
}

BOOL CWinApp::WinHelp(DWORD_PTR data, UINT command) {
    CDialog* dialog = CDialog::ActiveModal();
    HWND owner = dialog ? dialog->m_hWnd : m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    if (::WinHelpA(owner, m_helpFilePath, command, data)) return TRUE;
    ::MessageBoxA(owner, "Failed to launch help.", m_appName, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

void CWinApp::OnHelp() {
    CDialog* dialog = CDialog::ActiveModal();
    // Template 130 asks for topic 0x20082; with no dialog running the topic is 0x20000 itself.
    WinHelp(0x20000 + (dialog ? dialog->TemplateId() : 0), HELP_CONTEXT);
}
