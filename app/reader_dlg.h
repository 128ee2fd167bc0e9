// The main dialog: every change of the path box examines the file it names and
// appends the report to the report box.
#pragma once

#include "framework/framework.h"

class CReaderDlg : public CDialog {
public:
    explicit CReaderDlg(CWnd* parent = nullptr);
    ~CReaderDlg() override;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;

    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnPathChange();
    void OnBrowse();
    void OnClear();

    HICON m_icon;  // a shared resource icon: never destroyed
    CEdit m_report;
    CEdit m_path;
};
