// pelquaro-cli.exe as a user runs it: its output bytes and exit status.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/wtf8.h"
#include "tests/support/png_bytes.h"
#include "tests/support/test_files.h"
#include "tests/win32/scoped_handle.h"

namespace {

struct CliRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;
};

// Text as the command line takes it (UTF-8, WTF-8 for a surrogate alone) and
// as Windows does (UTF-16); ANSI code page bytes as UTF-16.
std::wstring Wide(const std::string& text) {
    std::wstring wide;
    Utf16FromWtf8(text, &wide);
    return wide;
}
std::wstring WideOfAnsi(const std::string& ansi) {
    std::wstring wide(ansi.size(), L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(length));
    return wide;
}
std::string Utf8OfAnsi(const std::string& ansi) {
    const std::wstring wide = WideOfAnsi(ansi);
    return Wtf8FromUtf16(wide.data(), wide.size());
}

// Runs pelquaro-cli.exe with `arguments` (already quoted) in `folder` (null:
// this program's) and collects its standard output, and its standard error
// after it where `errors` is given.
CliRun RunCliWide(const std::wstring& arguments, const wchar_t* folder = nullptr, std::string* errors = nullptr) {
    CliRun run;
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return run;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    const ScopedHandle reader(readEnd);
    HANDLE errorRead = nullptr;
    HANDLE errorWrite = nullptr;
    if (errors && !CreatePipe(&errorRead, &errorWrite, &inheritable, 0)) return run;
    if (errors) SetHandleInformation(errorRead, HANDLE_FLAG_INHERIT, 0);
    const ScopedHandle errorReader(errorRead);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = errors ? errorWrite : GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    std::wstring commandLine = L"\"" + WideOfAnsi(PELQUARO_CLI) + L"\" " + arguments;
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder,
                                        &startup, &process);
    CloseHandle(writeEnd);
    if (errors) CloseHandle(errorWrite);
    if (!started) return run;
    const ScopedHandle processHandle(process.hProcess);
    const ScopedHandle threadHandle(process.hThread);
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(reader.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) run.output.append(buffer, got);
    // What goes to standard error is a few lines, which the pipe holds
    // while standard output is read.
    if (errors)
        while (ReadFile(errorReader.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
            errors->append(buffer, got);
    WaitForSingleObject(process.hProcess, 30000);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    return run;
}

// The same with arguments in the ANSI code page, as the tests' folders are named.
CliRun RunCli(const std::string& arguments) { return RunCliWide(WideOfAnsi(arguments)); }

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// What follows the path on the line of a file that names no camera.
const std::string kNoCamera = "  camera unknown                  date unknown\n";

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

// Windows builds read no camera over USB: the help offers none of its
// options, and asking for one is a clear refusal.
TEST(Win32Cli, HelpOffersNoCameraOptions) {
    const CliRun help = RunCli("--help");
    EXPECT_EQ(help.exitCode, 0u);
    EXPECT_NE(help.output.find("--recursive"), std::string::npos) << help.output;
    for (const char* absent : {"--camera", "--port", "--list-cameras", "USB"})
        EXPECT_EQ(help.output.find(absent), std::string::npos) << absent << " in:\n" << help.output;
    EXPECT_EQ(help.output.rfind("Usage: pelquaro-cli ", 0), 0u) << help.output;
    EXPECT_LE(std::count(help.output.begin(), help.output.end(), '\n'), 40) << help.output;
    // A usage error: its reason, and the command that tells the rest (on
    // standard error, a text stream: CR LF).
    std::string errors;
    const CliRun wrong = RunCliWide(L"--bogus x.jpg", nullptr, &errors);
    EXPECT_EQ(wrong.output, "");
    EXPECT_EQ(wrong.exitCode, 2u);
    EXPECT_EQ(errors, "pelquaro: unknown option '--bogus'\r\nsee pelquaro-cli --help\r\n");
    for (const char* asked : {"--camera", "--list-cameras"}) {
        const CliRun run = RunCli(asked);
        EXPECT_EQ(run.output, "") << asked;
        EXPECT_EQ(run.exitCode, 2u) << asked;
    }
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

// A photo's Exif kept as ImageMagick keeps it in a PNG (hex text in a zTXt
// chunk, which zlib inflates): the same line as the photo, but the path.
TEST(Win32Cli, PngCopyReadsAsThePhoto) {
    TempDir dir;
    const std::string jpeg = ReadFileBytes(SamplePath("photo-032.jpg"));
    const std::string segment = png_bytes::ExifSegmentOf(jpeg);
    ASSERT_FALSE(segment.empty());
    const std::string photo = dir.Write("photo.jpg", jpeg);
    const std::string copy =
        dir.Write("copy.png", png_bytes::Png(png_bytes::Ztxt(png_bytes::kExifKeyword, png_bytes::RawProfileText(segment))));
    const auto fields = [](const std::string& line) { return line.substr(line.find("\"status\"")); };
    const CliRun fromPhoto = RunCli("--json " + Quoted(photo)), fromCopy = RunCli("--json " + Quoted(copy));
    EXPECT_NE(fromPhoto.output.find("\"count\":1193,"), std::string::npos) << fromPhoto.output;
    EXPECT_EQ(fields(fromCopy.output), fields(fromPhoto.output)) << fromCopy.output;
    EXPECT_EQ(fromCopy.exitCode, 0u);
}

// A file or folder named in UTF-8, at a full path of any length.
bool WriteUtf8Named(const std::string& path, const std::string& bytes) {
    const ScopedHandle file(CreateFileW((L"\\\\?\\" + Wide(path)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file.valid() && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}
bool MakeUtf8NamedDir(const std::string& path) { return CreateDirectoryW((L"\\\\?\\" + Wide(path)).c_str(), nullptr); }

// Whether code page 936 has no form for `name`: the dialog could not be given it.
bool OutsideCodePage936(const std::string& name) {
    const std::wstring wide = Wide(name);
    BOOL usedDefault = FALSE;
    char bytes[64];
    WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), bytes, sizeof bytes,
                        nullptr, &usedDefault);
    return usedDefault != FALSE;
}

std::string JsonString(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return "\"" + escaped + "\"";
}

std::string JsonHead(const std::string& path, unsigned count) {
    return "{\"path\":" + JsonString(path) + ",\"status\":\"count\",\"count\":" + std::to_string(count) +
           ",\"count_resets\":false,\"method\":\"rule\",\"mechanical_count\":null,\"make\":null,\"model\":null,"
           "\"serial\":null,\"taken\":null,\"no_count\":null,\"edited_with\":null,\"usb_counter\":null,\"caveats\":[],"
           "\"firmware\":null}\n";
}

// Names in scripts code page 936 lacks, and one it has, in a folder named
// in plain ASCII; one file in a folder of a Hangul name.
class Win32CliNames : public ::testing::Test {
protected:
    void SetUp() override {
        album_ = Utf8OfAnsi(dir_.path()) + "\\album";
        ASSERT_TRUE(MakeUtf8NamedDir(album_));
        ASSERT_TRUE(MakeUtf8NamedDir(album_ + "\\" + kHangulFolder));
        for (const auto& file : files_) {
            ASSERT_TRUE(WriteUtf8Named(album_ + "\\" + file.name, CountEntry(file.count))) << file.name;
            ASSERT_EQ(OutsideCodePage936(file.name), file.name != kChinese) << file.name;
        }
        ASSERT_TRUE(OutsideCodePage936(kHangulFolder));
    }

    static constexpr const char* kChinese = "\xE5\xBF\xAB\xE9\x97\xA8.jpg";       // 快门.jpg
    static constexpr const char* kHangulFolder = "\xEC\x95\xA8\xEB\xB2\x94";       // 앨범
    struct File {
        std::string name;
        unsigned count;
    };
    // In byte order of their UTF-8 names, the walk's order.
    const std::vector<File> files_ = {
        {"\xD0\x9A\xD0\xB8\xD1\x97\xD0\xB2.jpg", 14},                                   // Київ.jpg (ї)
        {"\xE0\xA4\xAB\xE0\xA4\xBC\xE0\xA5\x8B\xE0\xA4\x9F\xE0\xA5\x8B.jpg", 12},      // फ़ोटो.jpg
        {kChinese, 10},
        {"\xEC\x82\xAC\xEC\xA7\x84.jpg", 11},                                            // 사진.jpg
        {std::string(kHangulFolder) + "\\a.jpg", 15},
        {"\xF0\x9F\x93\xB7.jpg", 13},                                                    // U+1F4F7
    };
    TempDir dir_;
    std::string album_;
};

TEST_F(Win32CliNames, NamedAndWalkedGiveTheirCountsAndUtf8Names) {
    std::string named;
    std::string expected;
    for (const File& file : files_) {
        named += " \"" + album_ + "\\" + file.name + "\"";
        expected += JsonHead(album_ + "\\" + file.name, file.count);
    }
    const CliRun byName = RunCliWide(L"--json" + Wide(named));
    EXPECT_EQ(byName.output, expected);
    EXPECT_EQ(byName.exitCode, 0u);
    const CliRun walked = RunCliWide(L"--json -r \"" + Wide(album_) + L"\"");
    EXPECT_EQ(walked.output, expected);
    EXPECT_EQ(walked.exitCode, 0u);
    // For a person too, to a pipe: UTF-8, the path as Windows users write
    // it (each backslash once).
    const std::string hangul = album_ + "\\" + files_[3].name;
    const CliRun human = RunCliWide(L"\"" + Wide(hangul) + L"\"");
    EXPECT_EQ(human.output, "         11  " + hangul + kNoCamera);
}

// The dialog's bytes: a name code page 936 has keeps its bytes there; one it
// lacks could not be given to the dialog, whose answer is then "cannot open".
TEST_F(Win32CliNames, RawKeepsTheDialogsCodePage) {
    const std::string chinese = dir_.path() + "\\album\\\xBF\xEC\xC3\xC5.jpg";  // 快门.jpg in code page 936
    std::string expected;
    for (const File& file : files_) expected += file.name == kChinese ? OpenedLine(chinese) + CountLine(10) : kCannotOpenLine;
    const CliRun walked = RunCliWide(L"--raw -r \"" + Wide(album_) + L"\"");
    EXPECT_EQ(walked.output, expected);
    EXPECT_EQ(walked.exitCode, 2u);
    const CliRun named = RunCliWide(L"--raw \"" + Wide(album_ + "\\" + kChinese) + L"\" \"" +
                                    Wide(album_ + "\\" + files_[3].name) + L"\"");
    EXPECT_EQ(named.output, OpenedLine(chinese) + CountLine(10) + kCannotOpenLine);
    EXPECT_EQ(named.exitCode, 2u);
}

// A console of this program's own for the life of the object, cleared;
// the command line is started writing to it and its screen read back.
class OwnConsole {
public:
    OwnConsole() {
        FreeConsole();
        if (!AllocConsole()) return;
        SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
        screen_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                              OPEN_EXISTING, 0, nullptr);
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (screen_ == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen_, &info)) return;
        width_ = info.dwSize.X;
        DWORD done = 0;
        FillConsoleOutputCharacterW(screen_, L' ', static_cast<DWORD>(width_) * kRows, COORD{0, 0}, &done);
        SetConsoleCursorPosition(screen_, COORD{0, 0});
    }
    ~OwnConsole() {
        if (screen_ != INVALID_HANDLE_VALUE) CloseHandle(screen_);
        FreeConsole();
    }
    bool ready() const { return width_ > 0; }

    // Runs the command line with both output streams on the console; its
    // exit status.
    DWORD Run(const std::wstring& arguments) {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = screen_;
        startup.hStdError = screen_;
        PROCESS_INFORMATION process = {};
        std::wstring commandLine = L"\"" + WideOfAnsi(PELQUARO_CLI) + L"\" " + arguments;
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
            return 0xFFFFFFFF;
        const ScopedHandle processHandle(process.hProcess);
        const ScopedHandle threadHandle(process.hThread);
        DWORD exitCode = 0xFFFFFFFF;
        WaitForSingleObject(process.hProcess, 30000);
        GetExitCodeProcess(process.hProcess, &exitCode);
        return exitCode;
    }

    // The screen's first rows as one text, each row its full width (a long
    // line wraps onto the next with nothing lost).
    std::wstring Shown() const {
        std::wstring text(static_cast<std::size_t>(width_) * kRows, L'\0');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen_, text.data(), static_cast<DWORD>(text.size()), COORD{0, 0}, &read);
        text.resize(read);
        return text;
    }

private:
    static constexpr SHORT kRows = 20;
    HANDLE screen_ = INVALID_HANDLE_VALUE;
    SHORT width_ = 0;
};

// To a console the command line writes text: a name in a script the
// console's code page (936 here) lacks shows as itself; --raw still writes
// its code page 936 bytes, which the console shows as the dialog's texts.
TEST_F(Win32CliNames, ConsoleShowsNamesInAnyScript) {
    OwnConsole console;
    ASSERT_TRUE(console.ready());
    ASSERT_EQ(GetConsoleOutputCP(), 936u);
    const std::string cyrillic = album_ + "\\" + files_[0].name;  // Київ.jpg
    EXPECT_EQ(console.Run(L"\"" + Wide(cyrillic) + L"\""), 0u);
    const std::wstring screen = console.Shown();
    const std::size_t at = screen.find(Wide("         14  " + cyrillic + "  camera unknown"));
    EXPECT_NE(at, std::wstring::npos) << Wtf8FromUtf16(screen.data(), screen.size());

    EXPECT_EQ(console.Run(L"--raw \"" + Wide(album_ + "\\" + kChinese) + L"\""), 0u);
    const std::wstring raw = console.Shown();
    // 已打开文件: and 快门使用次数: 10
    EXPECT_NE(raw.find(L"\u5df2\u6253\u5f00\u6587\u4ef6: " + Wide(album_)), std::wstring::npos)
        << Wtf8FromUtf16(raw.data(), raw.size());
    EXPECT_NE(raw.find(L"\u5feb\u95e8\u4f7f\u7528\u6b21\u6570: 10"), std::wstring::npos)
        << Wtf8FromUtf16(raw.data(), raw.size());
}

// A name holding a surrogate alone cannot be UTF-8: its WTF-8 bytes are kept
// in path_hex, each of them U+FFFD in path.
TEST(Win32Cli, SurrogateAloneInAName) {
    const std::wstring name = std::wstring(L"lone") + wchar_t(0xD800) + L".jpg";
    const CliRun run = RunCliWide(L"--json \"" + name + L"\"");
    EXPECT_EQ(run.output,
              "{\"path\":\"lone\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.jpg\",\"path_hex\":\"6c6f6e65eda0802e6a7067\","
              "\"status\":\"cannot-open\",\"count\":null,\"count_resets\":null,\"method\":\"exif\",\"mechanical_"
              "count\":null,"
              "\"make\":null,\"model\":null,\"serial\":null,\"taken\":null,\"no_count\":null,\"edited_with\":null,"
              "\"usb_counter\":null,\"caveats\":[],\"firmware\":null}\n");
    EXPECT_EQ(run.exitCode, 2u);
}

// Names the system lists but would change if a path were made full again:
// a trailing dot or space (dropped), a device's name (the device). A walk
// opens each as listed, beside the file or folder its changed form names.
TEST(Win32Cli, WalkedNamesAreOpenedAsListed) {
    TempDir dir;
    const std::string album = Utf8OfAnsi(dir.path()) + "\\album";
    for (const char* folder : {"", "\\d", "\\d."}) ASSERT_TRUE(MakeUtf8NamedDir(album + folder)) << folder;
    const struct {
        const char* name;
        unsigned count;
    } files[] = {  // in the walk's order
        {"CON.jpg", 21}, {"a", 22}, {"a.", 23}, {"b ", 24}, {"d\\one.jpg", 25}, {"d.\\two.jpg", 26}, {"nul", 27},
    };
    std::string expected;
    for (const auto& file : files) {
        ASSERT_TRUE(WriteUtf8Named(album + "\\" + file.name, CountEntry(file.count))) << file.name;
        expected += JsonHead(album + "\\" + file.name, file.count);
    }
    const CliRun walked = RunCliWide(L"--json -r \"" + Wide(album) + L"\"");
    EXPECT_EQ(walked.output, expected);
    EXPECT_EQ(walked.exitCode, 0u);
}

// Past MAX_PATH: named (full, relative to the current folder, relative to
// the drive's current folder) and walked, every form but the dialog's
// bytes gives the count.
TEST(Win32Cli, PathsBeyondMaxPath) {
    TempDir dir;
    const std::string relative = std::string(120, 'd') + "\\" + std::string(120, 'e') + "\\" +
                                 "\xEC\x82\xAC\xEC\xA7\x84-" + std::string(40, 'f') + ".jpg";
    const std::string full = Utf8OfAnsi(dir.path()) + "\\" + relative;
    ASSERT_TRUE(MakeDirs(dir.path() + "\\" + std::string(120, 'd') + "\\" + std::string(120, 'e')));
    ASSERT_TRUE(WriteUtf8Named(full, CountEntry(260)));
    ASSERT_GT(Wide(full).size(), 300u);
    ASSERT_LT(dir.path().size(), 100u);
    const std::wstring folder = WideOfAnsi(dir.path());
    const std::string drive = dir.path().substr(0, 2);
    const struct {
        std::string given;
        const wchar_t* in;  // the current folder, or null
    } cases[] = {{full, nullptr}, {relative, folder.c_str()}, {drive + relative, folder.c_str()}};
    for (const auto& c : cases) {
        const CliRun json = RunCliWide(L"--json \"" + Wide(c.given) + L"\"", c.in);
        EXPECT_EQ(json.output, JsonHead(c.given, 260)) << c.given.substr(0, 20);
        EXPECT_EQ(json.exitCode, 0u) << c.given.substr(0, 20);
        const CliRun raw = RunCliWide(L"--raw \"" + Wide(c.given) + L"\"", c.in);
        EXPECT_EQ(raw.output, kCannotOpenLine) << c.given.substr(0, 20);
        EXPECT_EQ(raw.exitCode, 2u);
    }
    const CliRun walked = RunCliWide(L"--json -r \"" + folder + L"\"");
    EXPECT_EQ(walked.output, JsonHead(full, 260));
    EXPECT_EQ(walked.exitCode, 0u);
    const CliRun walkedRaw = RunCliWide(L"--raw -r \"" + folder + L"\"");
    EXPECT_EQ(walkedRaw.output, kCannotOpenLine);
    EXPECT_EQ(walkedRaw.exitCode, 2u);
}

// Paths as Windows users write them, in the lines for a person and in
// messages: each backslash once (a path that pastes back into Explorer),
// and what cannot be shown as it is (here a right-to-left override, which
// a Windows name may hold) as its code point between < and >, which no
// Windows name can hold. A folder named is walked without -r.
TEST(Win32Cli, PathsShownAsWindowsWritesThem) {
    TempDir dir;
    const std::string full = Utf8OfAnsi(dir.path()) + "\\card";
    ASSERT_TRUE(MakeUtf8NamedDir(full));
    ASSERT_TRUE(MakeUtf8NamedDir(full + "\\DCIM"));
    const std::string override = "photo_\xE2\x80\xAEgpj.jpg";  // U+202E: shown reversed, were it not escaped
    ASSERT_TRUE(WriteUtf8Named(full + "\\DCIM\\" + override, CountEntry(31)));
    ASSERT_TRUE(WriteUtf8Named(full + "\\DCIM\\plain.jpg", CountEntry(32)));
    // Relative to the test's folder, so that the paths are short enough to pad.
    const std::wstring in = WideOfAnsi(dir.path());
    const std::string shownOverride = "card\\DCIM\\photo_<U+202E>gpj.jpg";
    const std::string plain = "card\\DCIM\\plain.jpg";
    const auto line = [](const char* count, const std::string& shown, std::size_t width) {
        return std::string(count) + "  " + shown + std::string(width - shown.size(), ' ') + kNoCamera;
    };
    // Padded as a card's files are: the folder's 4 columns and 27.
    for (const wchar_t* options : {L"", L"-r "}) {
        const CliRun walked = RunCliWide(std::wstring(options) + L"card", in.c_str());
        EXPECT_EQ(walked.output, line("         31", shownOverride, 31) + line("         32", plain, 31));
        EXPECT_EQ(walked.exitCode, 0u);
    }
    std::string errors;
    const std::string missing = "card\\DCIM\\missing.jpg";
    const CliRun named = RunCliWide(L"\"card\\DCIM\\" + Wide(override) + L"\" " + Wide(missing), in.c_str(), &errors);
    EXPECT_EQ(named.output,
              line("         31", shownOverride, shownOverride.size()) + "cannot open  " + missing + "\n");
    EXPECT_EQ(named.exitCode, 2u);
    EXPECT_EQ(errors.rfind("pelquaro: cannot open " + missing + ": ", 0), 0u) << errors;
    EXPECT_EQ(errors.find("\\\\"), std::string::npos) << errors;
    // JSON keeps the exact name.
    const CliRun json = RunCliWide(L"--json \"card\\DCIM\\" + Wide(override) + L"\"", in.c_str());
    EXPECT_EQ(json.output, JsonHead("card\\DCIM\\" + override, 31));
}

}  // namespace
