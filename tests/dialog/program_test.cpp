// Pelquaro.exe end to end, under Wine with an X server: started as its own
// process and driven from this one with posted keys, clicks and texts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "res/resource.h"
#include "tests/dialog/fixtures.h"
#include "tests/dialog/program_driver.h"

namespace {

const std::string kProgram = WindowsPath(PELQUARO_EXE);

// The folder belongs to the fixture and each RunningProgram is local to a test body, so the
// process has been closed before its files' folder object is destroyed.
class ProgramTest : public ::testing::Test {
protected:
    TempDir folder;
};

void Type(HWND box, const std::string& text) {
    // The cast keeps a byte above 0x7F from being sign-extended: 0xD3 must arrive as 0xD3, not as
    // 0xFFFFFFD3. The characters are posted, so this returns before the program has handled them
    // and the caller has to wait for the effect.
    for (char c : text) ::PostMessageA(box, WM_CHAR, static_cast<unsigned char>(c), 1);
}

TEST_F(ProgramTest, TypingAppendsAReportForEveryPrefix) {
    const std::string path = folder.Write("typed.bin", CountFileBytes(321));
    RunningProgram program(kProgram, folder.path());
    ASSERT_NE(program.main(), nullptr);
    Type(program.item(IDC_PATH), path);
    std::string expected;
    // A path of n characters passes through n - 1 shorter prefixes, none of which can be opened,
    // before the last character completes it. A path of 40 characters thus gives 39 failure lines
    // and then one successful report.
    for (std::size_t i = 1; i < path.size(); ++i) expected += kCannotOpenLine;
    expected += OpenedLine(path) + CountLine(321);
    EXPECT_TRUE(program.WaitFor([&] { return program.Text(program.item(IDC_REPORT)) == expected; }))
        << program.Text(program.item(IDC_REPORT));
}

TEST_F(ProgramTest, AThousandExaminationsAppendInOrderAndClearEmptiesTheBox) {
    // With 1000 files the largest product i * 61 is 60939, so the remainder by 65536 changes
    // nothing here; file 20, for instance, holds the count 1220.
    constexpr unsigned kFiles = 1000;
    std::vector<std::string> names;
    for (unsigned i = 0; i < kFiles; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04u.bin", i);
        // One in ten holds a count: the box's cost grows with its lines (Wine lays them all out again).
        folder.Write(name, i % 10 ? std::string(16, 'x') : CountFileBytes(i * 61 % 65536));
        names.push_back(name);
    }
    RunningProgram program(kProgram, folder.path());  // relative names are taken in this folder
    ASSERT_NE(program.main(), nullptr);
    std::string expected;
    const auto start = std::chrono::steady_clock::now();
    // WM_SETTEXT is sent, not posted, so each call returns after the program has handled it. The
    // timing therefore covers the examinations themselves, and the report can be compared
    // afterwards without polling.
    for (unsigned i = 0; i < kFiles; ++i) {
        ::SendMessageA(program.item(IDC_PATH), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(names[i].c_str()));
        expected += OpenedLine(names[i]) + (i % 10 ? "" : CountLine(i * 61 % 65536));
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%u examinations through the window: %.2f ms each\n", kFiles,
                std::chrono::duration<double, std::milli>(elapsed).count() / kFiles);
    EXPECT_EQ(program.Text(program.item(IDC_REPORT)), expected);

    // Still answering at once, and the clear button still works.
    DWORD_PTR answer = 0;
    EXPECT_NE(::SendMessageTimeoutA(program.main(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer), 0);
    ::SendMessageA(program.item(IDC_CLEAR), BM_CLICK, 0, 0);
    EXPECT_EQ(program.Text(program.item(IDC_REPORT)), "");
    EXPECT_EQ(program.Text(program.item(IDC_PATH)), names.back());
}

TEST_F(ProgramTest, AboutBoxFromTheSystemMenu) {
    RunningProgram program(kProgram, folder.path());
    ASSERT_NE(program.main(), nullptr);
    ::PostMessageA(program.main(), WM_SYSCOMMAND, IDM_ABOUT, 0);
    // The command above was posted because a sent one would return only when the box is closed,
    // and this thread has to go on to find the box and close it.
    HWND about = nullptr;
    ASSERT_TRUE(program.WaitFor([&] {
        const std::vector<HWND> owned = program.OwnedWindows();
        about = owned.empty() ? nullptr : owned.front();
        return about != nullptr;
    }));
    EXPECT_EQ(program.TextW(about), L"\x5173\x4E8E Pelquaro");
    EXPECT_FALSE(::IsWindowEnabled(program.main()));
    ::PostMessageA(::GetDlgItem(about, IDOK), BM_CLICK, 0, 0);
    // Two separate changes are awaited, the main dialog accepting input again and the box's window
    // being gone, so the result does not depend on which comes first.
    EXPECT_TRUE(program.WaitFor([&] { return ::IsWindowEnabled(program.main()) && !::IsWindow(about); }));
}

class BrowseTest : public ProgramTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BrowseTest, ChosenFileIsExaminedAndCancelChangesNothing) {
    const bool confirm = GetParam();
    const std::string path = folder.Write("chosen.bin", CountFileBytes(2024));
    RunningProgram program(kProgram, folder.path());
    ASSERT_NE(program.main(), nullptr);
    ::PostMessageA(program.item(IDC_BROWSE), BM_CLICK, 0, 0);
    // Stays null until the posted click has opened the file dialog; the polling below fills it in.
    HWND fileDialog = nullptr;
    ASSERT_TRUE(program.WaitFor([&] {
        const std::vector<HWND> owned = program.OwnedWindows();
        fileDialog = owned.empty() ? nullptr : owned.front();
        return fileDialog != nullptr;
    }));
    EXPECT_FALSE(::IsWindowEnabled(program.main()));
    if (confirm) {
        HWND name = ::GetDlgItem(fileDialog, 0x047C);       // cmb13, the file name box
        if (!name) name = ::GetDlgItem(fileDialog, 0x0480);  // edt1
        ::SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    }
    ::PostMessageA(fileDialog, WM_COMMAND, MAKEWPARAM(confirm ? IDOK : IDCANCEL, BN_CLICKED), 0);
    // An enabled main dialog shows that the file dialog has let go of it, but not yet that the
    // chosen file was examined. The confirming case therefore polls once more for the report.
    ASSERT_TRUE(program.WaitFor([&] { return ::IsWindowEnabled(program.main()); }));
    if (confirm) {
        EXPECT_TRUE(program.WaitFor(
            [&] { return program.Text(program.item(IDC_REPORT)) == OpenedLine(path) + CountLine(2024); }));
        EXPECT_EQ(program.Text(program.item(IDC_PATH)), path);
    } else {
        // Both boxes began empty, so empty texts here show that cancelling neither set a path nor
        // caused an examination.
        EXPECT_EQ(program.Text(program.item(IDC_REPORT)), "");
        EXPECT_EQ(program.Text(program.item(IDC_PATH)), "");
    }
}

INSTANTIATE_TEST_SUITE_P(ConfirmOrCancel, BrowseTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Confirm" : "Cancel");
                         });

// One way to end the program. The message is posted with lParam 0, and wParam carries the key code
// or system command where the message needs one.
struct Ending {
    const char* name;
    int target;  // the control the message goes to, 0 for the dialog
    UINT message;
    WPARAM wParam;
};

class EndingTest : public ProgramTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(EndingTest, EndsTheProgram) {
    const Ending& ending = GetParam();
    RunningProgram program(kProgram, folder.path());
    ASSERT_NE(program.main(), nullptr);
    // Keys go to a control and pass through the program's own message loop, where dialog keys are
    // handled; the close command goes to the dialog itself.
    HWND target = ending.target ? program.item(ending.target) : program.main();
    ::PostMessageA(target, ending.message, ending.wParam, 0);
    // The exit has to come from the message alone: the destructor's own close request follows only
    // after this wait is over.
    EXPECT_TRUE(program.WaitForExit());
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingTest,
                         ::testing::Values(Ending{"EnterInPathBox", IDC_PATH, WM_KEYDOWN, VK_RETURN},
                                           Ending{"EscInPathBox", IDC_PATH, WM_KEYDOWN, VK_ESCAPE},
                                           Ending{"EscInReportBox", IDC_REPORT, WM_KEYDOWN, VK_ESCAPE},
                                           Ending{"CloseBox", 0, WM_SYSCOMMAND, SC_CLOSE},
                                           Ending{"OkButton", IDOK, BM_CLICK, 0}),
                         [](const ::testing::TestParamInfo<Ending>& param) { return std::string(param.param.name); });

TEST_F(ProgramTest, TwoCopiesEachReportTheirOwnFile) {
    const std::string first = folder.Write("first.bin", CountFileBytes(1111));
    const std::string second = folder.Write("second.bin", CountFileBytes(2222));
    RunningProgram one(kProgram, folder.path());
    RunningProgram two(kProgram, folder.path());
    ASSERT_NE(one.main(), nullptr);
    ASSERT_NE(two.main(), nullptr);
    ASSERT_NE(one.main(), two.main());
    // Even rounds set the file and odd rounds set an empty path, so the text differs from the one
    // before in every round. Each copy ends with ten opened files and ten failures, alternating.
    for (int round = 0; round < 20; ++round) {  // interleaved, both mapping under the same object name
        ::SendMessageA(one.item(IDC_PATH), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(round % 2 ? "" : first.c_str()));
        ::SendMessageA(two.item(IDC_PATH), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(round % 2 ? "" : second.c_str()));
    }
    std::string expectOne, expectTwo;
    for (int round = 0; round < 20; ++round) {
        expectOne += round % 2 ? kCannotOpenLine : OpenedLine(first) + CountLine(1111);
        expectTwo += round % 2 ? kCannotOpenLine : OpenedLine(second) + CountLine(2222);
    }
    // The two counts differ, so a copy that read the other's file or mapping would show 2222 where
    // 1111 is expected, or the reverse.
    EXPECT_EQ(one.Text(one.item(IDC_REPORT)), expectOne);
    EXPECT_EQ(two.Text(two.item(IDC_REPORT)), expectTwo);
}

}  // namespace
