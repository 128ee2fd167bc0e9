// pelquaro-cli.exe as a user runs it: its output bytes and exit status.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/win32/scoped_handle.h"

namespace {

struct CliRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;
};

// Runs pelquaro-cli.exe with `arguments` (already quoted) and collects its
// standard output.
CliRun RunCli(const std::string& arguments) {
    CliRun run;
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return run;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    const ScopedHandle reader(readEnd);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    std::string commandLine = "\"" PELQUARO_CLI "\" " + arguments;
    const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
    CloseHandle(writeEnd);
    if (!started) return run;
    const ScopedHandle processHandle(process.hProcess);
    const ScopedHandle threadHandle(process.hThread);
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(reader.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) run.output.append(buffer, got);
    WaitForSingleObject(process.hProcess, 30000);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    return run;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

TEST(Win32Cli, RawOutputIsTheDialogsBytes) {
    TempDir dir;
    const std::string counted = dir.Write("counted.jpg", "head" + CountEntry(2345));
    const std::string plain = dir.Write("plain.jpg", "nothing");
    const std::string chinese = dir.Write("\xBF\xEC\xC3\xC5.jpg", CountEntry(6));  // 快门.jpg
    const std::string empty = dir.Write("empty.jpg", "");
    const std::string missing = dir.path() + "\\missing.jpg";
    const struct {
        std::string arguments;
        std::string output;
        DWORD exitCode;
    } cases[] = {
        {"--raw " + Quoted(counted), OpenedLine(counted) + CountLine(2345), 0},
        {"--raw " + Quoted(counted) + " " + Quoted(plain), OpenedLine(counted) + CountLine(2345) + OpenedLine(plain), 1},
        {"--raw " + Quoted(chinese), OpenedLine(chinese) + CountLine(6), 0},
        {"--raw " + Quoted(empty), "", 1},
        {"--raw " + Quoted(missing) + " " + Quoted(counted), kCannotOpenLine + OpenedLine(counted) + CountLine(2345), 2},
        {"--raw NUL", kCannotOpenLine, 2},
        // One file named twice: each examination has it to itself.
        {"--raw " + Quoted(counted) + " " + Quoted(counted), OpenedLine(counted) + CountLine(2345) +
                                                                 OpenedLine(counted) + CountLine(2345), 0},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.output, c.output) << c.arguments;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    }
}

TEST(Win32Cli, SamplesGiveTheirRuleCounts) {
    // Two rows of the samples' manifest: one with a count, one without.
    const std::string samples = PELQUARO_SAMPLES_DIR;
    const std::string counted = samples + "/photo-002.jpg";  // rule count 526
    const std::string plain = samples + "/photo-004.jpg";    // no count recorded
    const CliRun run = RunCli("--raw " + Quoted(counted) + " " + Quoted(plain));
    EXPECT_EQ(run.output, OpenedLine(counted) + CountLine(526) + OpenedLine(plain));
    EXPECT_EQ(run.exitCode, 1u);
}

TEST(Win32Cli, RecursiveWalkInByteOrderSkippingLinkedFolders) {
    const std::string tree = PELQUARO_LINK_TREE;
    ASSERT_TRUE(WriteFileBytes(tree + "\\file.jpg", CountEntry(3)));
    ASSERT_TRUE(WriteFileBytes(tree + "\\real\\inner.jpg", CountEntry(7)));
    const CliRun run = RunCli("--raw -r " + Quoted(tree));
    const std::string file = tree + "\\file.jpg";
    const std::string fileLink = tree + "\\filelink.jpg";
    const std::string inner = tree + "\\real\\inner.jpg";
    EXPECT_EQ(run.output, OpenedLine(file) + CountLine(3) + OpenedLine(fileLink) + CountLine(3) + OpenedLine(inner) +
                              CountLine(7));
    EXPECT_EQ(run.exitCode, 0u);
}

TEST(Win32Cli, JsonLine) {
    TempDir dir;
    const std::string counted = dir.Write("counted.jpg", CountEntry(12));
    const CliRun run = RunCli("--json " + Quoted(counted));
    std::string escaped;
    for (const char c : counted) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    const std::string head = "{\"path\":\"" + escaped + "\",\"status\":\"count\",\"count\":12";
    EXPECT_EQ(run.output.compare(0, head.size(), head), 0) << run.output;
    // One line, ended by LF alone whatever the platform.
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
    EXPECT_EQ(run.output.find('\r'), std::string::npos) << run.output;
    EXPECT_EQ(run.exitCode, 0u);
}

}  // namespace
