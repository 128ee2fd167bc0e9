// The main dialog and the About box, run modally in this process under Wine's
// null graphics driver: each test drives the modal loop from inside (Later).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/about_box.h"
#include "app/reader_app.h"
#include "app/reader_dlg.h"
#include "res/resource.h"
#include "tests/dialog/modal_script.h"

#include <dlgs.h>  // cmb13, edt1: after windows.h

namespace {

HWND Item(HWND dialog, int id) { return ::GetDlgItem(dialog, id); }
std::string Report(HWND dialog) { return TextA(Item(dialog, IDC_REPORT)); }
void SetPath(HWND dialog, const std::string& text) { ::SetWindowTextA(Item(dialog, IDC_PATH), text.c_str()); }
// Posted, so the dialog handles the command after the running step has returned to the modal loop,
// and the step can still use the window after calling this.
void End(HWND dialog, int id) { ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// Integer halves lose up to half a pixel: edges 0 and 101 give 50. ExpectCentredOn allows a
// difference of 1 on each axis for such rounding.
POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
RECT WindowRect(HWND window) {
    RECT r;
    ::GetWindowRect(window, &r);
    return r;
}
RECT WorkArea(HWND window) {
    MONITORINFO monitor = {};
    // GetMonitorInfoA requires the structure's size to be set before the call.
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoA(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork;
}
void ExpectCentredOn(const RECT& window, const RECT& area) {
    EXPECT_NEAR(Centre(window).x, Centre(area).x, 1);
    EXPECT_NEAR(Centre(window).y, Centre(area).y, 1);
}

class ReaderDialogTest : public ::testing::Test {
protected:
    TempDir folder;
};

TEST_F(ReaderDialogTest, OpensEmptyWithFocusIconsAboutItemAndCentred) {
    CReaderDlg dialog;
    // The checks sit in a callback, so a dialog that never reached its loop would skip them all;
    // this flag turns that into a failure.
    bool ran = false;
    RunModal(dialog, [&](HWND window) {
        ran = true;
        EXPECT_EQ(TextW(window), L"Pelquaro");
        EXPECT_EQ(Report(window), "");
        EXPECT_EQ(TextA(Item(window, IDC_PATH)), "");
        EXPECT_EQ(::GetFocus(), Item(window, IDC_PATH));
        ExpectCentredOn(WindowRect(window), WorkArea(window));

        const auto big = ::SendMessageA(window, WM_GETICON, ICON_BIG, 0);
        // Checked first because the two comparisons below would also hold if all three answers
        // were null.
        EXPECT_NE(big, 0);
        EXPECT_EQ(::SendMessageA(window, WM_GETICON, ICON_SMALL, 0), big);
        EXPECT_EQ(::SendMessageA(window, WM_QUERYDRAGICON, 0, 0), big);

        // FALSE asks for the window's own copy of the system menu, the one that items are added
        // to, and does not reset it.
        HMENU menu = ::GetSystemMenu(window, FALSE);
        ASSERT_NE(menu, nullptr);
        const int count = ::GetMenuItemCount(menu);
        // The checks below look at the last two positions. In a menu of nine items these are 7 for
        // the separator and 8 for the About item.
        ASSERT_GE(count, 2);
        EXPECT_NE(::GetMenuState(menu, count - 2, MF_BYPOSITION) & MF_SEPARATOR, 0u);
        EXPECT_EQ(::GetMenuItemID(menu, count - 1), static_cast<UINT>(IDM_ABOUT));
        wchar_t item[64] = {};
        ::GetMenuStringW(menu, count - 1, item, 64, MF_BYPOSITION);
        EXPECT_STREQ(item, L"\x5173\x4E8E Pelquaro(&A)...");
        End(window, IDOK);
    });
    EXPECT_TRUE(ran);
}

TEST_F(ReaderDialogTest, EveryPathChangeAppendsItsReport) {
    const std::string counted = folder.Write("counted.bin", CountFileBytes(1234));
    const std::string plain = folder.Write("plain.bin", std::string(64, 'x'));
    const std::string empty = folder.Write("empty.bin", "");
    // A stored count of zero still gives an opened line and a count line, while the zero-length
    // file above adds nothing to the report.
    const std::string zero = folder.Write("zero.bin", CountFileBytes(0));
    ::SetCurrentDirectoryA(folder.path().c_str());
    // The steps share one dialog and their reports add up. The counted file comes first and last,
    // which shows that the failures in between leave nothing behind that spoils a later
    // examination.
    const struct {
        std::string path;
        std::string appended;
    } steps[] = {
        {counted, OpenedLine(counted) + CountLine(1234)},
        {folder.path() + "\\missing.bin", kCannotOpenLine},
        {plain, OpenedLine(plain)},
        {empty, ""},  // opens, but a file of length 0 cannot be mapped
        {"", kCannotOpenLine},
        {"zero.bin", OpenedLine("zero.bin") + CountLine(0)},  // relative, repeated as typed
        {folder.path(), kCannotOpenLine},                     // a folder
        {counted, OpenedLine(counted) + CountLine(1234)},
    };
    CReaderDlg dialog;
    RunModal(dialog, [&](HWND window) {
        // The whole report is compared after each step, not just its tail, so a step that altered
        // earlier lines would be caught as well. Setting the text notifies the dialog before the
        // call returns, so no waiting is needed.
        std::string expected;
        for (const auto& step : steps) {
            SetPath(window, step.path);
            expected += step.appended;
            EXPECT_EQ(Report(window), expected) << "after " << step.path;
        }
        End(window, IDOK);
    });
}

TEST_F(ReaderDialogTest, TypingExaminesEveryPrefix) {
    const std::string path = folder.Write("typed.bin", CountFileBytes(77));
    CReaderDlg dialog;
    RunModal(dialog, [&](HWND window) {
        HWND pathBox = Item(window, IDC_PATH);
        std::string expected;
        for (std::size_t i = 0; i < path.size(); ++i) {
            ::SendMessageA(pathBox, WM_CHAR, static_cast<unsigned char>(path[i]), 1);
            // Only the last character completes the path. With 40 characters, indexes 0 to 38
            // expect a failure line and index 39 expects the opened file and its count.
            expected += i + 1 < path.size() ? kCannotOpenLine : OpenedLine(path) + CountLine(77);
        }
        EXPECT_EQ(Report(window), expected);
        ::SendMessageA(pathBox, WM_CHAR, VK_BACK, 1);  // "typed.bi"
        // Deleting a character is a change like any other and adds one more line; it does not take
        // back the report of the full path.
        expected += kCannotOpenLine;
        EXPECT_EQ(Report(window), expected);
        // Far more lines than the box shows, and nothing scrolls it to the new
        // ones: the view stays at the top.
        ASSERT_GT(path.size(), 30u);
        // The message returns a zero-based line index, so 0 is the first line of the report.
        EXPECT_EQ(::SendMessageA(Item(window, IDC_REPORT), EM_GETFIRSTVISIBLELINE, 0, 0), 0);
        End(window, IDOK);
    });
}

TEST_F(ReaderDialogTest, ClearEmptiesTheReportAndKeepsThePath) {
    const std::string path = folder.Write("clear.bin", CountFileBytes(5));
    CReaderDlg dialog;
    RunModal(dialog, [&](HWND window) {
        SetPath(window, path);
        // The longer name matches no file, which puts both a success and a failure in the box
        // before it is cleared.
        SetPath(window, path + "x");
        ASSERT_EQ(Report(window), OpenedLine(path) + CountLine(5) + kCannotOpenLine);
        ::SendMessageA(Item(window, IDC_CLEAR), BM_CLICK, 0, 0);
        EXPECT_EQ(Report(window), "");
        EXPECT_EQ(TextA(Item(window, IDC_PATH)), path + "x");
        // The path changes back to the existing file, and the report must then hold that one
        // examination without any of the cleared lines.
        SetPath(window, path);
        EXPECT_EQ(Report(window), OpenedLine(path) + CountLine(5));
        End(window, IDOK);
    });
}

// Ways to close the About box: its OK button, Enter, Esc, its close box.
struct AboutClose {
    const char* name;
    UINT message;  // posted to the box's OK button for keys, to the box otherwise
    WPARAM wParam;
};

class AboutBoxTest : public ::testing::TestWithParam<AboutClose> {};

TEST_P(AboutBoxTest, OpensFromTheSystemMenuOverTheDisabledMainDialog) {
    const AboutClose& close = GetParam();
    CReaderDlg dialog;
    bool shown = false;
    bool fallbackUsed = false;
    RunModal(dialog, [&](HWND window) {
        // Queued before the menu command is sent, because that call does not return while the box
        // is open. The box's nested modal loop fires the timer and so runs this step.
        Later([&] {
            CDialog* about = CDialog::ActiveModal();
            // A failed assertion leaves only this lambda, not the test. The flag set below then
            // stays false and the check after RunModal fails too.
            ASSERT_NE(about, &dialog);
            shown = true;
            HWND box = about->m_hWnd;
            EXPECT_EQ(about->TemplateId(), static_cast<UINT>(IDD_ABOUT));
            EXPECT_EQ(TextW(box), L"\x5173\x4E8E Pelquaro");
            EXPECT_EQ(::GetWindow(box, GW_OWNER), window);
            EXPECT_FALSE(::IsWindowEnabled(window));
            ExpectCentredOn(WindowRect(box), WindowRect(window));
            HWND ok = ::GetDlgItem(box, IDOK);
            ::PostMessageA(close.message == WM_KEYDOWN || close.message == BM_CLICK ? ok : box, close.message,
                           close.wParam, 0);
            // Timer messages are delivered after posted ones, so the closing message is handled
            // before this step looks at the box. The handle is copied because the enclosing step's
            // locals are gone by then; the flag lives in the test body and can be captured by
            // reference.
            Later([box, &fallbackUsed] {
                if (!::IsWindow(box)) return;
                fallbackUsed = true;  // it did not close
                End(box, 1234);
            });
        });
        ::SendMessageA(window, WM_SYSCOMMAND, IDM_ABOUT, 0);  // returns when the box is closed
        EXPECT_TRUE(::IsWindowEnabled(window));
        // Once the nested loop is over, the main dialog has to be the active modal dialog again,
        // not the closed box.
        EXPECT_EQ(CDialog::ActiveModal(), &dialog);
        End(window, IDOK);
    });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(fallbackUsed);
}

INSTANTIATE_TEST_SUITE_P(Closings, AboutBoxTest,
                         ::testing::Values(AboutClose{"OkButton", BM_CLICK, 0}, AboutClose{"Enter", WM_KEYDOWN, VK_RETURN},
                                           AboutClose{"Esc", WM_KEYDOWN, VK_ESCAPE},
                                           AboutClose{"CloseBox", WM_SYSCOMMAND, SC_CLOSE}),
                         [](const ::testing::TestParamInfo<AboutClose>& param) {
                             return std::string(param.param.name);
                         });

// The templates' mnemonics: Alt+F focuses the path box, Alt+. presses the
// browse button, Alt+C the clear button.
class MnemonicTest : public ::testing::TestWithParam<char> {};

TEST_P(MnemonicTest, AltKeyReachesItsControl) {
    const char key = GetParam();
    CReaderDlg dialog;
    bool fileDialogShown = false;
    RunModal(dialog, [&](HWND window) {
        // The failure line gives Alt+C something to clear and lets the Alt+F case show that moving
        // the focus leaves the report alone.
        SetPath(window, "missing");
        ASSERT_EQ(Report(window), kCannotOpenLine);
        ::SetFocus(Item(window, IDC_REPORT));
        if (key == '.') {
            // This step has to be ahead of the checking step in the queue: it runs in the file
            // dialog's own loop and cancels it, which lets the main dialog's loop go on. The other
            // keys open no dialog, so they queue no such step.
            Later([&, window] {
                for (HWND box : OwnedWindows(window)) {
                    fileDialogShown = true;
                    ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                }
            });
        }
        // Bit 29: Alt is held.
        ::PostMessageA(Item(window, IDC_REPORT), WM_SYSCHAR, static_cast<WPARAM>(key), 0x20000001);
        // The key was posted and timers wait for posted messages, so the mnemonic has taken effect
        // by the time this runs. It also ends the dialog, whichever key was tested.
        Later([&, window] {
            switch (key) {
            case 'f':
                EXPECT_EQ(::GetFocus(), Item(window, IDC_PATH));
                EXPECT_EQ(Report(window), kCannotOpenLine);
                break;
            case 'c':
                // An empty report is proof of the click, since the box held a line before the key
                // was posted.
                EXPECT_EQ(Report(window), "");
                break;
            case '.':
                EXPECT_TRUE(fileDialogShown);
                break;
            }
            End(window, IDOK);
        });
    });
}

INSTANTIATE_TEST_SUITE_P(Keys, MnemonicTest, ::testing::Values('f', 'c', '.'),
                         [](const ::testing::TestParamInfo<char>& param) {
                             return std::string(param.param == '.' ? "Dot" : param.param == 'c' ? "C" : "F");
                         });

// How each way of leaving the dialog ends it. Keys are posted, so that they go
// through the dialog's own message loop as typed keys do.
struct Ending {
    const char* name;
    int focus;  // control given the focus first
    UINT message;
    WPARAM wParam;
    INT_PTR result;
};

class EndingTest : public ::testing::TestWithParam<Ending> {};

TEST_P(EndingTest, EndsTheDialog) {
    const Ending& ending = GetParam();
    CReaderDlg dialog;
    const INT_PTR result = RunModal(dialog, [&](HWND window) {
        // The control receives the posted keys. The system and button commands go to the dialog
        // window instead, though the focus is set in those cases too.
        HWND control = Item(window, ending.focus);
        ::SetFocus(control);
        ::PostMessageA(ending.message == WM_KEYDOWN ? control : window, ending.message, ending.wParam, 0);
        Later([window] { End(window, 1234); });  // only if the above did not end it
    });
    // The fallback's 1234 equals none of the expected results, so an end that carried that value
    // could not pass for the one under test.
    EXPECT_EQ(result, ending.result);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EndingTest,
    ::testing::Values(Ending{"EnterInPathBox", IDC_PATH, WM_KEYDOWN, VK_RETURN, IDOK},
                      Ending{"EscInPathBox", IDC_PATH, WM_KEYDOWN, VK_ESCAPE, IDCANCEL},
                      Ending{"EscInReportBox", IDC_REPORT, WM_KEYDOWN, VK_ESCAPE, IDCANCEL},
                      Ending{"EnterInReportBox", IDC_REPORT, WM_KEYDOWN, VK_RETURN, IDOK},
                      Ending{"CloseCommand", IDC_PATH, WM_SYSCOMMAND, SC_CLOSE, IDCANCEL},
                      Ending{"OkButton", IDC_PATH, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), IDOK}),
    [](const ::testing::TestParamInfo<Ending>& param) { return std::string(param.param.name); });

// F1 asks for the dialog's help topic; the help viewer is disabled here, so
// the framework's failure message must appear, captioned with the app name.
struct HelpKey {
    const char* name;
    int modifier;  // held down while F1 is pressed, 0 for none
    bool opensHelp;
};

class HelpKeyTest : public ::testing::TestWithParam<HelpKey> {};

TEST_P(HelpKeyTest, F1AloneAsksForHelp) {
    const HelpKey& key = GetParam();
    BYTE keys[256] = {};
    // The table is indexed by virtual key code and the high bit, 0x80, marks a key as down. For
    // Shift, code 16, this makes keys[16] the single nonzero entry.
    if (key.modifier) keys[key.modifier] = 0x80;
    // Declared outside the script because they are filled inside it and checked after the dialog
    // has ended.
    std::vector<std::wstring> messageTexts;
    std::string caption;
    CReaderDlg dialog;
    RunModal(dialog, [&](HWND window) {
        ::SetKeyboardState(keys);
        ::PostMessageA(Item(window, IDC_PATH), WM_KEYDOWN, VK_F1, 0);
        Later([&, window] {
            // When F1 brings up a message box, this step runs in that box's loop and copies its
            // texts before asking it to close. When it does not, the loop body is skipped and the
            // texts stay empty.
            for (HWND box : OwnedWindows(window)) {
                caption = TextA(box);
                messageTexts = ChildTextsW(box);
                ::PostMessageA(box, WM_COMMAND, IDOK, 0);
            }
            // Queued from inside the step, so that the message box handles its posted IDOK before
            // the main dialog is told to end.
            Later([window] { End(window, IDOK); });
        });
    });
    // The key state belongs to the thread and outlasts the dialog; a modifier left down here would
    // affect the tests that run afterwards on the same thread.
    BYTE none[256] = {};
    ::SetKeyboardState(none);
    if (key.opensHelp) {
        EXPECT_EQ(caption, std::string(AfxGetApp()->m_appName));
        EXPECT_NE(std::find(messageTexts.begin(), messageTexts.end(), L"Failed to launch help."), messageTexts.end());
    } else {
        EXPECT_TRUE(messageTexts.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Modifiers, HelpKeyTest,
                         ::testing::Values(HelpKey{"None", 0, true}, HelpKey{"Shift", VK_SHIFT, false},
                                           HelpKey{"Ctrl", VK_CONTROL, false}, HelpKey{"Alt", VK_MENU, false}),
                         [](const ::testing::TestParamInfo<HelpKey>& param) { return std::string(param.param.name); });

// A stand-in for the help viewer: WinHelpA hands its request to the window of
// class MS_WINHELP when there is one.
struct HelpRequest {
    UINT command = 0;
    LONG context = 0;
    std::string file;
};
// A window procedure gets no pointer to the test, so the requests are gathered here, and each new
// HelpViewer starts with an empty list.
std::vector<HelpRequest> helpRequests;

LRESULT CALLBACK HelpViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Other messages, among them those sent while the window is being created, need the default
    // handling.
    if (message != WM_COPYDATA) return ::DefWindowProcA(window, message, wParam, lParam);
    // WORD size, WORD command, LONG data, LONG reserved, WORD file name offset, WORD data offset
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* bytes = static_cast<const BYTE*>(copy->lpData);
    HelpRequest request;
    WORD command, fileOffset;
    // The fields are copied out by byte offset: command at 2, context at 4, file name offset at
    // 12. An offset of 16 would mean that the name starts at the sixteenth byte after the start of
    // the block. The copy avoids any assumption about the buffer's alignment.
    std::memcpy(&command, bytes + 2, 2);
    std::memcpy(&request.context, bytes + 4, 4);
    std::memcpy(&fileOffset, bytes + 12, 2);
    request.command = command;
    // The name is copied into a string because the sender's buffer is valid only while this
    // message is being handled.
    request.file = reinterpret_cast<const char*>(bytes + fileOffset);
    helpRequests.push_back(request);
    return TRUE;
}

// Must exist before F1 is pressed, since the help call looks the window up by its class. The
// window has no size and is not shown. The destructor takes the window away first, because a class
// cannot be unregistered while a window of it exists.
class HelpViewer {
public:
    HelpViewer() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = HelpViewerProc;
        windowClass.hInstance = ::GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "MS_WINHELP";
        ::RegisterClassA(&windowClass);
        window_ = ::CreateWindowA("MS_WINHELP", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        helpRequests.clear();
    }
    ~HelpViewer() {
        ::DestroyWindow(window_);
        ::UnregisterClassA("MS_WINHELP", ::GetModuleHandleA(nullptr));
    }

private:
    HWND window_;
};

class HelpContextTest : public ::testing::TestWithParam<bool> {};

TEST_P(HelpContextTest, F1AsksForTheDialogsTopicInTheProgramsHelpFile) {
    const bool inAbout = GetParam();
    HelpViewer viewer;
    CReaderDlg dialog;
    RunModal(dialog, [&](HWND window) {
        // In the main dialog's case the key is posted and the end is queued behind it, so the help
        // request is made before the dialog goes away.
        if (!inAbout) {
            ::PostMessageA(Item(window, IDC_PATH), WM_KEYDOWN, VK_F1, 0);
            Later([window] { End(window, IDOK); });
            return;
        }
        // For the About box both steps run in its nested loop: the first posts F1 to the box's OK
        // button, the second closes the box. The call that opened it then returns and the main
        // dialog can end.
        Later([] {
            HWND about = CDialog::ActiveModal()->m_hWnd;
            ::PostMessageA(::GetDlgItem(about, IDOK), WM_KEYDOWN, VK_F1, 0);
            Later([about] { End(about, IDOK); });
        });
        ::SendMessageA(window, WM_SYSCOMMAND, IDM_ABOUT, 0);
        End(window, IDOK);
    });
    // Exactly one request is required, so a key press handled by both the box and the main dialog
    // behind it would fail here.
    ASSERT_EQ(helpRequests.size(), 1u);
    EXPECT_EQ(helpRequests[0].command, static_cast<UINT>(HELP_CONTEXT));
    // The two dialogs have different topics, so the number shows which dialog answered the key.
    EXPECT_EQ(helpRequests[0].context, inAbout ? 0x20064 : 0x20066);
    EXPECT_EQ(helpRequests[0].file, std::string(AfxGetApp()->m_helpFilePath));
}

INSTANTIATE_TEST_SUITE_P(MainOrAbout, HelpContextTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "AboutBox" : "MainDialog");
                         });

// The open-file dialog: owned by the main dialog, which it disables; its path
// goes into the path box on confirm; cancelling changes nothing.
class BrowseTest : public ::testing::TestWithParam<bool> {
protected:
    TempDir folder;
};

TEST_P(BrowseTest, ChosenFileIsExaminedAndCancelChangesNothing) {
    const bool confirm = GetParam();
    const std::string path = folder.Write("chosen.bin", CountFileBytes(4321));
    CReaderDlg dialog;
    bool shown = false;
    RunModal(dialog, [&](HWND window) {
        // A path and its report are in place beforehand, so that cancelling has something to
        // preserve and confirming something to append to.
        SetPath(window, "before");
        const std::string reportBefore = Report(window);
        HWND browse = Item(window, IDC_BROWSE);
        ::SetFocus(browse);
        Later([&, window] {
            std::vector<HWND> owned = OwnedWindows(window);
            // Just one owned window may be open; its handle is then used without further search.
            ASSERT_EQ(owned.size(), 1u);
            shown = true;
            HWND fileDialog = owned[0];
            EXPECT_FALSE(::IsWindowEnabled(window));
            ExpectCentredOn(WindowRect(fileDialog), WindowRect(window));
            if (confirm) {
                // The file name box: a combo box (cmb13) or an edit box (edt1).
                HWND name = ::GetDlgItem(fileDialog, cmb13);
                if (!name) name = ::GetDlgItem(fileDialog, edt1);
                ::SetWindowTextA(name, path.c_str());
            }
            ::PostMessageA(fileDialog, WM_COMMAND, MAKEWPARAM(confirm ? IDOK : IDCANCEL, BN_CLICKED), 0);
        });
        ::SendMessageA(browse, BM_CLICK, 0, 0);  // returns when the file dialog is closed
        EXPECT_TRUE(::IsWindowEnabled(window));
        // The button had the focus before the file dialog opened and must have it back, whether
        // the choice was confirmed or cancelled.
        EXPECT_EQ(::GetFocus(), browse);
        if (confirm) {
            EXPECT_EQ(TextA(Item(window, IDC_PATH)), path);
            EXPECT_EQ(Report(window), reportBefore + OpenedLine(path) + CountLine(4321));
        } else {
            EXPECT_EQ(TextA(Item(window, IDC_PATH)), "before");
            EXPECT_EQ(Report(window), reportBefore);
        }
        End(window, IDOK);
    });
    // Guards against the click opening nothing: the cancelling case would otherwise pass, as
    // nothing would have changed.
    EXPECT_TRUE(shown);
}

INSTANTIATE_TEST_SUITE_P(ConfirmOrCancel, BrowseTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Confirm" : "Cancel");
                         });

// Minimised, the dialog erases the icon background and draws its icon itself.
std::vector<WPARAM> iconBackgroundErasures;

// Sees messages sent to this thread's windows before their procedures do, and records the device
// context that comes with each icon background erasure. The code is tested before the message is
// read, and the call is passed on so that other hooks still work.
LRESULT CALLBACK WatchSentMessages(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_ICONERASEBKGND) iconBackgroundErasures.push_back(sent->wParam);
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

class PaintTest : public ::testing::TestWithParam<bool> {};

TEST_P(PaintTest, MinimisedDialogPaintsItsIcon) {
    const bool minimised = GetParam();
    CReaderDlg dialog;
    RunModal(dialog, [&](HWND window) {
        if (minimised) ::ShowWindow(window, SW_MINIMIZE);
        // IsIconic returns an integer, so it is reduced to a bool before the comparison. Without
        // the minimised state the paint check would test the wrong branch.
        ASSERT_EQ(::IsIconic(window) != 0, minimised);
        iconBackgroundErasures.clear();
        // The hook is limited to this thread and kept just for the one paint message; erasures
        // recorded while the window was being minimised have been discarded above.
        HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROC, WatchSentMessages, nullptr, ::GetCurrentThreadId());
        // Sent directly: Wine does not schedule painting for a minimised window here.
        ::SendMessageA(window, WM_PAINT, 0, 0);
        ::UnhookWindowsHookEx(hook);
        if (minimised) {
            ASSERT_EQ(iconBackgroundErasures.size(), 1u);
            // The message carries the device context in wParam; zero would mean that there was
            // nothing to draw on.
            EXPECT_NE(iconBackgroundErasures[0], 0u);  // the paint context's device
        } else {
            EXPECT_TRUE(iconBackgroundErasures.empty());
        }
        End(window, IDOK);
    });
}

INSTANTIATE_TEST_SUITE_P(MinimisedOrNot, PaintTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Minimised" : "Normal");
                         });

TEST(ReaderAppTest, InitInstanceRunsTheMainDialogThenReturnsFalse) {
    CWnd* mainDuringRun = nullptr;
    CDialog* running = nullptr;
    // InitInstance opens the dialog itself, so RunModal is not used: the step is queued first and
    // runs in the loop that InitInstance enters. The captured references stay valid because that
    // call does not return until the dialog has ended.
    Later([&] {
        running = CDialog::ActiveModal();
        mainDuringRun = theApp.m_pMainWnd;
        if (running) End(running->m_hWnd, IDCANCEL);
    });
    // False tells the framework not to go on to the application's message loop, since the dialog
    // was the whole run.
    EXPECT_FALSE(theApp.InitInstance());
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->TemplateId(), static_cast<UINT>(IDD_MAIN));
    // The main window pointer was read while the dialog was up; the next check shows that it no
    // longer points at the dialog once that has ended.
    EXPECT_EQ(mainDuringRun, static_cast<CWnd*>(running));
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    // "应用程序向导生成的本地应用程序" in code page 936
    EXPECT_STREQ(theApp.m_registryKey,
                 "\xD3\xA6\xD3\xC3\xB3\xCC\xD0\xF2\xCF\xF2\xB5\xBC\xC9\xFA\xB3\xC9\xB5\xC4\xB1\xBE\xB5\xD8\xD3\xA6"
                 "\xD3\xC3\xB3\xCC\xD0\xF2");
    EXPECT_STREQ(theApp.m_profileName, theApp.m_appName);
    // Named only: nothing was written under it.
    HKEY key = nullptr;
    const std::string software = std::string("Software\\") + static_cast<const char*>(theApp.m_registryKey);
    // Opening the key has to fail, which shows that the key name is held in memory without a key
    // having been created for it.
    EXPECT_NE(::RegOpenKeyExA(HKEY_CURRENT_USER, software.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
}

}  // namespace
