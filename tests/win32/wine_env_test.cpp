// What tools/wine-env promises every test program: code page 936, a crash
// that ends the process instead of opening a dialog, windows without a
// display.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

namespace {

const char kCrashArgument[] = "--crash-now";

DWORD RunSelf(const char* argument) {
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 0xFFFFFFFF;
    std::string commandLine = "\"" + std::string(self) + "\" " + argument;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return 0xFFFFFFFF;
    }
    WaitForSingleObject(process.hProcess, INFINITE);  // CTest's timeout catches a crash dialog
    DWORD exitCode = 0xFFFFFFFF;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
}

TEST(WineEnvironment, AnsiCodePageIs936) { EXPECT_EQ(GetACP(), 936u); }

// The exception's code is the exit status (Linux sees its low byte, 5).
TEST(WineEnvironment, CrashEndsTheProcessWithItsExceptionCode) {
    EXPECT_EQ(RunSelf(kCrashArgument), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
}

TEST(WineEnvironment, WindowsWithoutADisplay) {
    const HWND window = CreateWindowExA(0, "STATIC", "test", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr) << GetLastError();
    EXPECT_TRUE(DestroyWindow(window));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], kCrashArgument) == 0) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
