// The 32-bit Pelquaro.exe as it ships, started once and driven from this
// 32-bit program (tools/test-wine32 runs both under emulated 32-bit Wine):
// its window, its reports, the file a 32-bit process cannot map, the About
// box and Esc. The tests share the one running program, in the order written.
//   wine32_dialog_tests [--gtest options] [PELQUARO.EXE]
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/dialog/fixtures.h"
#include "tests/dialog/program_driver.h"

static_assert(sizeof(void*) == 4, "these tests are about the 32-bit program");

namespace {

std::string g_program = PELQUARO_EXE;

class Dialog32Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TempDir;
        program = new RunningProgram(WindowsPath(g_program), folder->path());
    }
    static void TearDownTestSuite() {
        delete program;
        delete folder;
    }
    void SetUp() override { ASSERT_NE(program->main(), nullptr) << "the dialog did not appear"; }

    // What setting the path box to `path` appended to the report box. The
    // examination runs in the program's EN_CHANGE handler, inside the
    // WM_SETTEXT this sends, so the report is complete when it returns.
    static std::string Appended(const std::string& path) {
        const std::string before = program->Text(program->item(IDC_REPORT));
        ::SendMessageA(program->item(IDC_PATH), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        const std::string after = program->Text(program->item(IDC_REPORT));
        if (after.compare(0, before.size(), before) != 0) return "(earlier reports changed) " + after;
        return after.substr(before.size());
    }

    static TempDir* folder;
    static RunningProgram* program;
};
TempDir* Dialog32Test::folder = nullptr;
RunningProgram* Dialog32Test::program = nullptr;

std::string ClassName(HWND window) {
    char name[64] = {};
    ::GetClassNameA(window, name, sizeof name);
    return name;
}

TEST_F(Dialog32Test, WindowHasTheTemplatesCaptionControlsAndTabOrder) {
    EXPECT_EQ(program->TextW(program->main()), L"Pelquaro");
    const struct {
        const char* className;
        int id;
        std::wstring text;
        bool tabStop;
    } expected[] = {
        {"Static", -1, L"\x6587\x4EF6(&F):", false},  // 文件(&F):
        {"Edit", IDC_PATH, L"", true},
        {"Button", IDC_BROWSE, L"&...", true},
        {"Edit", IDC_REPORT, L"", true},
        {"Button", IDOK, L"\x786E\x5B9A", true},               // 确定
        {"Button", IDC_CLEAR, L"\x6E05\x9664(&C)", true},  // 清除(&C)
    };
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(program->main(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    ASSERT_EQ(children.size(), std::size(expected));
    for (std::size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_STRCASEEQ(ClassName(children[i]).c_str(), expected[i].className);
        EXPECT_EQ(static_cast<int>(static_cast<short>(::GetDlgCtrlID(children[i]))), expected[i].id);
        if (expected[i].id != IDC_REPORT) {
            EXPECT_EQ(program->TextW(children[i]), expected[i].text);
        }
        const LONG style = ::GetWindowLongA(children[i], GWL_STYLE);
        EXPECT_EQ((style & WS_TABSTOP) != 0, expected[i].tabStop);
        EXPECT_TRUE(::IsWindowVisible(children[i]) && ::IsWindowEnabled(children[i]));
    }

    // Tab goes round the controls in template order, starting in the path box.
    GUITHREADINFO thread = {};
    thread.cbSize = sizeof thread;
    ASSERT_TRUE(::GetGUIThreadInfo(::GetWindowThreadProcessId(program->main(), nullptr), &thread));
    EXPECT_EQ(thread.hwndFocus, program->item(IDC_PATH));
    const int tabOrder[] = {IDC_PATH, IDC_BROWSE, IDC_REPORT, IDOK, IDC_CLEAR, IDC_PATH};
    for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i) {
        EXPECT_EQ(::GetNextDlgTabItem(program->main(), program->item(tabOrder[i]), FALSE),
                  program->item(tabOrder[i + 1]))
            << "after control " << tabOrder[i];
    }
}

TEST_F(Dialog32Test, PathBoxAppendsTheReportBytes) {
    const struct {
        const char* name;
        bool exists;
        std::string bytes;
        bool opened;        // the opened-file line, then:
        std::string count;  // the count line, if any
    } cases[] = {
        {"count.bin", true, CountFileBytes(321), true, CountLine(321)},
        {"\xBF\xEC\xC3\xC5.jpg", true, CountFileBytes(65535), true, CountLine(65535)},  // 快门.jpg, code page 936
        {"none.jpg", true, std::string(64, 'x'), true, ""},
        {"empty.jpg", true, "", false, ""},  // opens, but an empty file gives no line
        {"missing.jpg", false, "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.exists ? folder->Write(c.name, c.bytes) : folder->path() + "\\" + c.name;
        const std::string expected = !c.exists ? kCannotOpenLine : c.opened ? OpenedLine(path) + c.count : "";
        EXPECT_EQ(Appended(path), expected);
    }
}

// A file of 4 GiB and more cannot be mapped whole in a 32-bit process: no
// line, even though count entries sit at both ends (the one at the start is
// what a length cut to 32 bits would find), and the program carries on.
TEST_F(Dialog32Test, FileOf4GiBOrMoreGivesNoLine) {
    const std::string path = folder->path() + "\\big.jpg";
    const std::string head = CountFileBytes(1234);
    const std::string tail = CountEntry(4321);
    {
        HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD done = 0;
        ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &done, nullptr);
        bool written = ::WriteFile(file, head.data(), static_cast<DWORD>(head.size()), &done, nullptr);
        LARGE_INTEGER end;
        end.QuadPart = (LONGLONG{1} << 32) + 4096 - static_cast<LONGLONG>(tail.size());
        written = written && ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) &&
                  ::WriteFile(file, tail.data(), static_cast<DWORD>(tail.size()), &done, nullptr);
        ::CloseHandle(file);
        ASSERT_TRUE(written);
    }
    EXPECT_EQ(Appended(path), "");
    ::DeleteFileA(path.c_str());
    const std::string small = folder->Write("after-big.jpg", CountFileBytes(7));
    EXPECT_EQ(Appended(small), OpenedLine(small) + CountLine(7));
}

struct ClassSearch {
    DWORD process;
    const char* className;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectOfClass(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<ClassSearch*>(context);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process == search->process && ::IsWindowVisible(window) && ClassName(window) == search->className)
        search->found.push_back(window);
    return TRUE;
}

// The visible top-level windows of the program's process with `className`.
std::vector<HWND> WindowsOfClass(HWND main, const char* className) {
    ClassSearch search = {0, className, {}};
    ::GetWindowThreadProcessId(main, &search.process);
    ::EnumWindows(CollectOfClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Alt+Space opens the system menu; Up selects its last item, Enter picks it.
TEST_F(Dialog32Test, AboutBoxOpensFromTheSystemMenu) {
    ::PostMessageA(program->main(), WM_SYSCOMMAND, SC_KEYMENU, ' ');
    ASSERT_TRUE(program->WaitFor([&] { return !WindowsOfClass(program->main(), "#32768").empty(); }))
        << "the system menu did not open";
    ::PostMessageA(program->main(), WM_KEYDOWN, VK_UP, 0);
    ::PostMessageA(program->main(), WM_KEYDOWN, VK_RETURN, 0);
    HWND about = nullptr;
    ASSERT_TRUE(program->WaitFor([&] {
        const std::vector<HWND> dialogs = WindowsOfClass(program->main(), "#32770");
        for (HWND dialog : dialogs) {
            if (dialog != program->main()) about = dialog;
        }
        return about != nullptr;
    })) << "no About box";
    EXPECT_EQ(::GetWindow(about, GW_OWNER), program->main());
    EXPECT_EQ(program->TextW(about), L"\x5173\x4E8E Pelquaro");  // 关于 Pelquaro
    EXPECT_FALSE(::IsWindowEnabled(program->main()));
    ::PostMessageA(::GetDlgItem(about, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(program->WaitFor([&] { return ::IsWindowEnabled(program->main()) && !::IsWindow(about); }));
}

// Last: it ends the program the others share.
TEST_F(Dialog32Test, EscEndsTheProgram) {
    ::PostMessageA(program->item(IDC_PATH), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(program->WaitForExit());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1) g_program = argv[1];
    return RUN_ALL_TESTS();
}
