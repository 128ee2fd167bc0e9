#include "app/reader_dlg.h"

#include <sstream>

#include "app/about_box.h"
#include "examine/examine.h"
#include "res/resource.h"

CReaderDlg::CReaderDlg(CWnd* parent) : CDialog(IDD_MAIN, parent) {
    m_icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_MAIN));
}

CReaderDlg::~CReaderDlg() = default;

void CReaderDlg::DoDataExchange(CDataExchange* exchange) {
    DDX_Control(exchange, IDC_REPORT, m_report);
    DDX_Control(exchange, IDC_PATH, m_path);
}

BEGIN_MESSAGE_MAP(CReaderDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_EN_CHANGE(IDC_PATH, &CReaderDlg::OnPathChange)
    ON_BN_CLICKED(IDC_BROWSE, &CReaderDlg::OnBrowse)
    ON_BN_CLICKED(IDC_CLEAR, &CReaderDlg::OnClear)
END_MESSAGE_MAP()

BOOL CReaderDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    CMenu* systemMenu = GetSystemMenu(FALSE);
    if (systemMenu) {
        CString aboutItem;
        aboutItem.LoadString(IDS_ABOUT_ITEM);
        if (!aboutItem.IsEmpty()) {
            systemMenu->AppendMenu(MF_SEPARATOR);
            systemMenu->AppendMenu(MF_STRING, IDM_ABOUT, aboutItem);
        }
    }

    ::SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    ::SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
    return TRUE;  // the system focuses the path box
}

void CReaderDlg::OnSysCommand(UINT id, LPARAM lParam) {
    if ((id & 0xFFF0) == IDM_ABOUT) {
        CAboutBox about;
        about.DoModal();
    } else {
        CDialog::OnSysCommand(id, lParam);
    }
}

void CReaderDlg::OnPaint() {
    if (!::IsIconic(m_hWnd)) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    ::SendMessageA(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int iconWidth = ::GetSystemMetrics(SM_CXICON);
    const int iconHeight = ::GetSystemMetrics(SM_CYICON);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    ::DrawIcon(dc.GetSafeHdc(), x, y, m_icon);
}

HCURSOR CReaderDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_icon); }

void CReaderDlg::OnPathChange() {
    std::ostringstream report;
    CString path;
    m_path.GetWindowText(path);
    ExamineFile(path, kCountEntryPattern, kCountEntryPatternLength, report);
    CString text;
    m_report.GetWindowText(text);
    text += report.str();
    m_report.SetWindowText(text);
}

void CReaderDlg::OnBrowse() {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, nullptr, 0);
    if (dialog.DoModal() == IDOK) m_path.SetWindowText(dialog.GetPathName());
}

void CReaderDlg::OnClear() { m_report.SetWindowText(""); }
