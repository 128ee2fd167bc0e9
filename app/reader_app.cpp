#include "app/reader_app.h"

#include "app/reader_dlg.h"

BEGIN_MESSAGE_MAP(CReaderApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CReaderApp::CReaderApp() = default;

CReaderApp::~CReaderApp() = default;

CReaderApp theApp;

BOOL CReaderApp::InitInstance() {
    ::InitCommonControls();
    CWinApp::InitInstance();
    AfxEnableControlContainer();
    // "应用程序向导生成的本地应用程序" in code page 936.
    SetRegistryKey("\xD3\xA6\xD3\xC3\xB3\xCC\xD0\xF2\xCF\xF2\xB5\xBC\xC9\xFA\xB3\xC9\xB5\xC4\xB1\xBE\xB5\xD8\xD3\xA6"
                   "\xD3\xC3\xB3\xCC\xD0\xF2");

    CReaderDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();  // OK and cancel end the program alike
    if (m_pMainWnd == &dialog) m_pMainWnd = nullptr;
    // FALSE: the program ends here instead of entering the message loop.
    return FALSE;
}
