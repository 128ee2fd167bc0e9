// The framework's pieces that need no running dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/framework.h"
#include "tests/dialog/fixtures.h"
#include "tests/dialog/satellite_copy.h"

namespace {

// Records which handler ran; the derived class's entries come first.
std::vector<std::string> calls;

class BaseWindow : public CWnd {
public:
    void OnPaint() { calls.push_back("base paint"); }
    void OnGo() { calls.push_back("base go"); }
    void OnChange() { calls.push_back("base change"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseWindow, CWnd)
    ON_WM_PAINT()
    ON_BN_CLICKED(7, &BaseWindow::OnGo)
    ON_EN_CHANGE(7, &BaseWindow::OnChange)
END_MESSAGE_MAP()

class DerivedWindow : public BaseWindow {
public:
    void OnPaint() { calls.push_back("derived paint"); }
    void OnSysCommand(UINT id, LPARAM lParam) {
        calls.push_back("syscommand " + std::to_string(id) + " " + std::to_string(lParam));
        if (id == SC_CLOSE) CWnd::OnSysCommand(id, lParam);  // default handling
    }
    HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(static_cast<INT_PTR>(0x1234)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DerivedWindow, BaseWindow)
    ON_WM_PAINT()
    ON_WM_SYSCOMMAND()
    ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

struct Dispatch {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool handled;
    const char* call;  // the handler that ran, or "" for none
    LRESULT result;
};

TEST(MessageMapTest, DispatchesToTheMostDerivedEntryThenTheBases) {
    const Dispatch table[] = {
        {WM_PAINT, 0, 0, true, "derived paint", 0},
        {WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), 1, true, "base go", 0},
        {WM_COMMAND, MAKEWPARAM(7, EN_CHANGE), 1, true, "base change", 0},
        {WM_COMMAND, MAKEWPARAM(8, BN_CLICKED), 1, false, "", 0},  // no entry for control 8
        {WM_COMMAND, MAKEWPARAM(7, EN_KILLFOCUS), 1, false, "", 0},
        {WM_SYSCOMMAND, SC_MOVE, 5, true, "syscommand 61456 5", 0},
        {WM_SYSCOMMAND, SC_CLOSE, 0, false, "syscommand 61536 0", 0},  // handler asked for the default
        {WM_QUERYDRAGICON, 0, 0, true, "", 0x1234},
        {WM_SIZE, 0, 0, false, "", 0},
    };
    DerivedWindow window;
    for (const Dispatch& row : table) {
        calls.clear();
        LRESULT result = -1;
        EXPECT_EQ(window.OnWndMsg(row.message, row.wParam, row.lParam, &result), row.handled) << row.message;
        EXPECT_EQ(calls.empty() ? "" : calls.front(), std::string(row.call)) << row.message;
        if (row.handled) {
            EXPECT_EQ(result, row.result) << row.message;
        }
    }
}

TEST(StartUpTest, NamesComeFromTheProgramFileAndErrorModeIsQuiet) {
    char program[MAX_PATH];
    ::GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string path = program;
    const std::string withoutExtension = path.substr(0, path.rfind('.'));
    const std::string name = withoutExtension.substr(withoutExtension.rfind('\\') + 1);

    CWinApp* app = AfxGetApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(std::string(app->m_appName), name);
    EXPECT_EQ(std::string(app->m_helpFilePath), withoutExtension + ".HLP");
    const UINT mode = ::SetErrorMode(0);
    ::SetErrorMode(mode);
    EXPECT_EQ(mode & 0x8001u, 0x8001u);
}

TEST(StartUpTest, SatelliteLibraryIsNamedAfterProgramAndLanguage) {
    const struct {
        const char* program;
        LANGID language;
        const char* library;
    } table[] = {
        {"C:\\Tools\\Pelquaro.exe", 0x0804, "C:\\Tools\\PelquaroCHS.dll"},
        {"C:\\Tools\\Pelquaro.exe", 0x0409, "C:\\Tools\\PelquaroENU.dll"},
        {"C:\\v1.2\\Pelquaro", 0x0409, "C:\\v1.2\\PelquaroENU.dll"},  // the folder's dot is no extension
        {"Pelquaro.exe", 0x0407, "PelquaroDEU.dll"},
    };
    for (const auto& row : table) {
        EXPECT_STREQ(SatelliteLibraryPath(row.program, row.language), row.library) << row.program;
    }
}

TEST(FileDialogTest, FrameworkAddsExplorerStyleAndItsHook) {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, nullptr, 0);
    EXPECT_EQ(dialog.m_ofn.Flags, 0x00080026u);
    EXPECT_NE(dialog.m_ofn.lpfnHook, nullptr);
    EXPECT_EQ(dialog.m_ofn.nMaxFile, 260u);
    EXPECT_EQ(dialog.m_ofn.lStructSize, sizeof(OPENFILENAMEA));
    EXPECT_EQ(dialog.m_ofn.lpstrFilter, nullptr);
    EXPECT_EQ(dialog.m_ofn.lpstrDefExt, nullptr);
    EXPECT_STREQ(dialog.GetPathName(), "");

    CFileDialog filtered(TRUE, "jpg", "a.jpg", 0, "Images|*.jpg;*.nef|All|*.*||");
    ASSERT_NE(filtered.m_ofn.lpstrFilter, nullptr);
    EXPECT_EQ(std::string(filtered.m_ofn.lpstrFilter, 30), std::string("Images\0*.jpg;*.nef\0All\0*.*\0\0\0\0", 30));
    EXPECT_STREQ(filtered.GetPathName(), "a.jpg");
}

TEST(StringTest, LoadsResourceStringsInTheAnsiCodePage) {
    CString text;
    ASSERT_TRUE(text.LoadString(101));
    // "关于 Pelquaro(&A)..." in the thread's ANSI code page, 936 here
    EXPECT_EQ(::GetACP(), 936u);
    EXPECT_STREQ(text, "\xB9\xD8\xD3\xDA Pelquaro(&A)...");
    EXPECT_FALSE(text.LoadString(4242));
    EXPECT_TRUE(text.IsEmpty());
}

}  // namespace

namespace {

// A library named like the test program plus the user's language abbreviation
// supplies the strings once the application's start-up has found it.
TEST(StartUpTest, SatelliteLibraryBesideTheProgramSuppliesTheStrings) {
    const SatelliteCopy satellite(SATELLITE_DLL);
    ASSERT_TRUE(satellite.placed()) << satellite.path();

    CWinApp* app = AfxGetApp();
    app->CWinApp::InitInstance();
    CString fromSatellite;
    fromSatellite.LoadString(101);
    app->ExitInstance();
    CString fromProgram;
    fromProgram.LoadString(101);

    EXPECT_STREQ(fromSatellite, "\xCE\xC0\xD0\xC7 About(&A)...");  // "卫星 About(&A)..." in code page 936
    EXPECT_STREQ(fromProgram, "\xB9\xD8\xD3\xDA Pelquaro(&A)...");
    EXPECT_EQ(AfxGetResourceHandle(), ::GetModuleHandleA(nullptr));
}

}  // namespace
