// Pelquaro.exe and pelquaro-cli.exe as their own processes, under Wine: a
// file shortened on the Linux side while it is examined, two copies
// examining at the same moment, and a report box past its default size.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/dialog/fixtures.h"
#include "tests/win32/scoped_handle.h"
#include "tests/dialog/program_driver.h"

#include <tlhelp32.h>  // after windows.h

namespace {

const std::string kProgram = WindowsPath(PELQUARO_EXE);
const std::string kCli = WindowsPath(PELQUARO_CLI);

// Under Wine only: the file's name on the Linux side, or "" on Windows.
std::string UnixPath(const std::string& path) {
    using ToUnix = char*(CDECL*)(const wchar_t*);
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (toUnix == nullptr) return "";
    wchar_t wide[MAX_PATH];
    if (!::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH)) return "";
    char* unix = toUnix(wide);
    if (unix == nullptr) return "";
    std::string result = unix;
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return result;
}

ULONGLONG FileLength(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return ~0ull;
    return (ULONGLONG{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// Shortens the file to `length` from the Linux side, where the examination's
// exclusive open does not reach (Windows refuses SetEndOfFile on a mapped file).
bool ShortenOnLinuxSide(const std::string& path, ULONGLONG length) {
    std::string command = "truncate -s " + std::to_string(length) + " \"" + UnixPath(path) + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessA("Z:\\usr\\bin\\truncate", &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // The handle of a Linux process does not tell when it ends: watch the length.
    for (int waited = 0; waited < 10000; waited += 5, ::Sleep(5)) {
        if (FileLength(path) == length) return true;
    }
    return false;
}

// A sparse file of `length` bytes: `head`, nothing, and a count entry at its
// very end, so that the scan reads all of it before it finds the count.
bool WriteLongFile(const std::string& path, const std::string& head, ULONGLONG length, unsigned count) {
    const ScopedHandle file(
        ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    DWORD returned = 0;
    ::DeviceIoControl(file.get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    if (!::WriteFile(file.get(), head.data(), static_cast<DWORD>(head.size()), &written, nullptr)) return false;
    const std::string entry = CountEntry(count);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(length - entry.size());
    return ::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) &&
           ::WriteFile(file.get(), entry.data(), static_cast<DWORD>(entry.size()), &written, nullptr);
}

constexpr ULONGLONG kLongFile = ULONGLONG{256} << 20;

// True when the object named as the examination names its mapping shows `head`.
bool NamedMappingShows(const std::string& head) {
    const ScopedHandle mapping(::OpenFileMappingA(FILE_MAP_READ, FALSE, "VostrelsPelquaroCounter"));
    if (mapping.get() == nullptr) return false;
    const void* view = ::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, head.size());
    if (view == nullptr) return false;
    const bool shows = std::memcmp(view, head.data(), head.size()) == 0;
    ::UnmapViewOfFile(view);
    return shows;
}

// Suspends every thread of `process` and waits until each has stopped;
// resumes them when the object goes.
class Suspended {
public:
    explicit Suspended(DWORD process) {
        const ScopedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
        THREADENTRY32 entry = {};
        entry.dwSize = sizeof entry;
        for (BOOL more = ::Thread32First(snapshot.get(), &entry); more; more = ::Thread32Next(snapshot.get(), &entry)) {
            if (entry.th32OwnerProcessID != process) continue;
            HANDLE thread = ::OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, entry.th32ThreadID);
            if (thread == nullptr) continue;
            if (::SuspendThread(thread) == static_cast<DWORD>(-1)) {
                ::CloseHandle(thread);
                continue;
            }
            CONTEXT context = {};
            context.ContextFlags = CONTEXT_CONTROL;
            ::GetThreadContext(thread, &context);  // returns once the thread has stopped
            threads_.push_back(thread);
        }
    }
    ~Suspended() {
        for (HANDLE thread : threads_) {
            ::ResumeThread(thread);
            ::CloseHandle(thread);
        }
    }
    Suspended(const Suspended&) = delete;
    Suspended& operator=(const Suspended&) = delete;

private:
    std::vector<HANDLE> threads_;
};

// Waits until `process` holds the named mapping of the file beginning with
// `head` and stops it there; then, still stopped, `whileHeld()`. False when it
// ended (`ended()`) before it was caught, e.g. because another program held
// the name meanwhile.
template <typename Ended, typename WhileHeld>
bool CatchHoldingTheName(DWORD process, const std::string& head, Ended ended, WhileHeld whileHeld) {
    while (!ended()) {
        if (!NamedMappingShows(head)) continue;
        const Suspended suspended(process);
        if (NamedMappingShows(head)) {
            whileHeld();
            return true;
        }
    }
    return false;
}

// Sets the path box's text from another thread: the call returns when the
// examination has ended.
class SetPathInBackground {
public:
    SetPathInBackground(HWND pathBox, const std::string& path) : pathBox_(pathBox), path_(path) {
        thread_ = ::CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    ~SetPathInBackground() {
        ::WaitForSingleObject(thread_, INFINITE);
        ::CloseHandle(thread_);
    }
    bool ended() const { return ::WaitForSingleObject(thread_, 0) == WAIT_OBJECT_0; }

private:
    static DWORD WINAPI Run(void* self) {
        auto* me = static_cast<SetPathInBackground*>(self);
        ::SendMessageA(me->pathBox_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(me->path_.c_str()));
        return 0;
    }
    HWND pathBox_;
    std::string path_;
    HANDLE thread_;
};

class HardeningTest : public ::testing::Test {
protected:
    TempDir folder;
    const std::string head = "examined at this moment";
};

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    return process;
}

// Each attempt examines a file of its own; one not caught adds its whole report.
constexpr int kAttempts = 5;

TEST_F(HardeningTest, FileShortenedWhileTheDialogExaminesItKeepsTheOpenedLine) {
    if (UnixPath(folder.path()).empty()) GTEST_SKIP() << "shortens files on the Linux side: Wine only";
    RunningProgram program(kProgram, folder.path());
    ASSERT_NE(program.main(), nullptr);
    std::string expected;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string path = folder.Write("shortened" + std::to_string(attempt) + ".jpg", head);
        ASSERT_TRUE(WriteLongFile(path, head, kLongFile, 4321));
        bool shortened = false;
        {
            const SetPathInBackground examining(program.item(IDC_PATH), path);
            shortened = CatchHoldingTheName(ProcessOf(program.main()), head, [&] { return examining.ended(); },
                                            [&] { ASSERT_TRUE(ShortenOnLinuxSide(path, 4096)); });
        }
        expected += OpenedLine(path) + (shortened ? "" : CountLine(4321));
        if (shortened) {
            EXPECT_EQ(program.Text(program.item(IDC_REPORT)), expected);
            ::PostMessageA(program.main(), WM_SYSCOMMAND, SC_CLOSE, 0);
            EXPECT_TRUE(program.WaitForExit(5000));  // still answering
            return;
        }
    }
    FAIL() << "no examination was caught holding its mapping";
}

TEST_F(HardeningTest, FileShortenedWhileTheCommandLineExaminesItKeepsTheOpenedLine) {
    if (UnixPath(folder.path()).empty()) GTEST_SKIP() << "shortens files on the Linux side: Wine only";
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string path = folder.Write("shortened" + std::to_string(attempt) + ".jpg", head);
        ASSERT_TRUE(WriteLongFile(path, head, kLongFile, 4321));
        SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;
        ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, &inheritable, 0));
        ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        const ScopedHandle reader(readEnd);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = writeEnd;
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION process = {};
        std::string commandLine = "\"" + kCli + "\" --raw \"" + path + "\"";
        const BOOL started = ::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                              &startup, &process);
        ::CloseHandle(writeEnd);
        ASSERT_TRUE(started);
        const ScopedHandle processHandle(process.hProcess);
        const ScopedHandle threadHandle(process.hThread);
        const bool shortened = CatchHoldingTheName(
            process.dwProcessId, head, [&] { return ::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; },
            [&] { ASSERT_TRUE(ShortenOnLinuxSide(path, 4096)); });
        std::string output;
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(reader.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
        ::WaitForSingleObject(process.hProcess, 30000);
        DWORD exitCode = 0;
        ::GetExitCodeProcess(process.hProcess, &exitCode);
        if (!shortened) continue;
        EXPECT_EQ(output, OpenedLine(path));
        EXPECT_EQ(exitCode, 1u);  // opened, no count
        return;
    }
    FAIL() << "no examination was caught holding its mapping";
}

// The first copy is stopped in the middle of its examination, holding the
// mapping object under its name (nobody else held it); the second examines
// its own file meanwhile, and then the first goes on.
TEST_F(HardeningTest, TwoCopiesExaminingAtTheSameMomentEachShowTheirOwnFile) {
    RunningProgram first(kProgram, folder.path());
    RunningProgram second(kProgram, folder.path());
    ASSERT_NE(first.main(), nullptr);
    ASSERT_NE(second.main(), nullptr);
    const std::string secondPath = folder.Write("second.jpg", CountFileBytes(2222));
    std::string expectFirst, expectSecond;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string firstPath = folder.Write("first" + std::to_string(attempt) + ".jpg", head);
        ASSERT_TRUE(WriteLongFile(firstPath, head, kLongFile, 1111));
        bool caught = false;
        {
            const SetPathInBackground examining(first.item(IDC_PATH), firstPath);
            caught = CatchHoldingTheName(ProcessOf(first.main()), head, [&] { return examining.ended(); }, [&] {
                ::SendMessageA(second.item(IDC_PATH), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(secondPath.c_str()));
            });
        }
        expectFirst += OpenedLine(firstPath) + CountLine(1111);
        if (caught) {
            expectSecond += OpenedLine(secondPath) + CountLine(2222);
            EXPECT_EQ(second.Text(second.item(IDC_REPORT)), expectSecond);
            EXPECT_EQ(first.Text(first.item(IDC_REPORT)), expectFirst);
            return;
        }
    }
    FAIL() << "the first copy was never caught holding the named mapping of its file";
}

// An edit box takes 30,000 characters unless told otherwise; the report box
// takes every report. It is filled close to that by hand: reaching it by
// examinations alone takes a minute under Wine, which lays out the box's whole
// text on every change.
TEST_F(HardeningTest, ReportBoxGrowsPast30000Characters) {
    const std::string name = std::string(200, 'n') + ".jpg";
    const std::string path = folder.Write(name, CountFileBytes(65535));
    RunningProgram program(kProgram, folder.path());
    ASSERT_NE(program.main(), nullptr);
    std::string expected;
    for (int line = 0; line < 299; ++line) expected += std::string(98, 'r') + "\r\n";  // 29,900 characters
    ::SendMessageA(program.item(IDC_REPORT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(expected.c_str()));
    for (const std::string& typed : {path, name}) {  // 282 and 232 characters
        ::SendMessageA(program.item(IDC_PATH), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
        expected += OpenedLine(typed) + CountLine(65535);
    }
    const std::string text = program.Text(program.item(IDC_REPORT));
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected);  // (the whole text would flood the output)
}

}  // namespace
