// The examination over the Windows API: the report shapes, what cannot be
// opened, the mapping name taken by another object, and handle release.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "examine/examination/examination.h"
#include "examine/examine.h"
#include "examine/access/opened_file.h"
#include "base/file.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_files.h"
#include "tests/win32/scoped_handle.h"

namespace {

const char kMappingName[] = "VostrelsPelquaroCounter";

// True when some view mapped in this process begins with `head`.
bool SomeViewStartsWith(const char* head, std::size_t length) {
    MEMORY_BASIC_INFORMATION region;
    for (const char* address = nullptr; VirtualQuery(address, &region, sizeof region) == sizeof region;) {
        const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ;
        if (region.Type == MEM_MAPPED && region.State == MEM_COMMIT && region.BaseAddress == region.AllocationBase &&
            (region.Protect & readable) != 0 && (region.Protect & PAGE_GUARD) == 0 && region.RegionSize >= length &&
            std::memcmp(region.BaseAddress, head, length) == 0) {
            return true;
        }
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= address) break;
        address = next;
    }
    return false;
}

// True when nothing of an examination is left: the file opens exclusively
// for writing (no handle remains), no view in this process shows its bytes,
// and no object carries the mapping name with its bytes.
// Other test programs under the same Wine server may hold the name meanwhile
// for their own files.
::testing::AssertionResult NothingLeftOpen(const std::string& path) {
    const ScopedHandle file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return ::testing::AssertionFailure() << path << " still held, error " << GetLastError();
    char head[64];
    DWORD headLength = 0;
    if (!ReadFile(file.get(), head, sizeof head, &headLength, nullptr)) return ::testing::AssertionFailure() << "read";
    if (headLength > 0 && SomeViewStartsWith(head, headLength)) {
        return ::testing::AssertionFailure() << "a view of " << path << " is still mapped";
    }
    const ScopedHandle mapping(OpenFileMappingA(FILE_MAP_READ, FALSE, kMappingName));
    if (!mapping.valid() || headLength == 0) return ::testing::AssertionSuccess();
    const void* view = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0);
    if (view == nullptr) return ::testing::AssertionSuccess();
    MEMORY_BASIC_INFORMATION region;
    const bool same = VirtualQuery(view, &region, sizeof region) == sizeof region && region.RegionSize >= headLength &&
                      std::memcmp(view, head, headLength) == 0;
    UnmapViewOfFile(view);
    if (same) return ::testing::AssertionFailure() << "the named mapping of " << path << " is still open";
    return ::testing::AssertionSuccess();
}

// Whatever the outcome, nothing of an examination outlives it. (The report
// shapes themselves: tests/examination/examination_test.cpp.)
TEST(Win32ExamineFile, LeavesNothingOpen) {
    TempDir dir;
    const std::string withCount = dir.Write("count.jpg", "release-count" + CountEntry(4321) + "tail");
    const std::string withoutCount = dir.Write("plain.jpg", "release-plain: no entry in here");
    const std::string empty = dir.Write("empty.jpg", "");
    for (const std::string& path : {withCount, withoutCount, empty}) {
        ExamineReport(path);
        EXPECT_TRUE(NothingLeftOpen(path));
    }
}

TEST(Win32ExamineFile, OpenedLineRepeatsTheNameInTheCaseTyped) {
    TempDir dir;
    dir.Write("a.jpg", CountEntry(1));
    CurrentDirectory here(dir.path());
    EXPECT_EQ(ExamineReport("A.JPG").report, OpenedLine("A.JPG") + CountLine(1));
}

// A short (8.3) name keeps a typed path short; on a volume that does not
// store names in Unicode, the full form is checked with the stored long name.
TEST(Win32ExamineFile, FullFormTakesTheStoredNameOnVolumesWithoutUnicodeNames) {
    TempDir dir;
    const char root[4] = {dir.path()[0], ':', '\\', '\0'};
    DWORD flags = 0;
    ASSERT_TRUE(GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0));
    const bool storesUnicode = (flags & FS_UNICODE_STORED_ON_DISK) != 0;

    const std::string deep = PathOfLength(dir, 220);
    ASSERT_TRUE(MakeDirs(deep));
    const std::string longName = "a-long-name-of-a-photo-file-for-this-test.jpg";  // 266 bytes in full
    const std::string fitting = "a-long-name-but-it-fits.jpg";                      // 248 bytes in full
    for (const std::string& name : {longName, fitting}) {
        const std::string path = deep + "\\" + name;
        ASSERT_TRUE(WriteFileBytes(path, CountEntry(83)));
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW(LongPath(path).c_str(), &found);
        ASSERT_NE(search, INVALID_HANDLE_VALUE);
        FindClose(search);
        ASSERT_NE(found.cAlternateFileName[0], L'\0') << "no short name for " << name;
        std::string shortName;
        for (const wchar_t* c = found.cAlternateFileName; *c != L'\0'; ++c) shortName += static_cast<char>(*c);
        const std::string typed = deep + "\\" + shortName;
        ASSERT_LT(typed.size(), 260u);
        const bool opens = storesUnicode || path.size() < 260;
        EXPECT_EQ(ExamineReport(typed).report, opens ? OpenedLine(typed) + CountLine(83) : kCannotOpenLine) << name;
    }
}

TEST(Win32ExamineFile, DevicesAndPipesCannotBeOpenedAndNeverBlock) {
    // A pipe with a listening server: opening it succeeds at the system
    // level, and reading it would wait for the server forever.
    const char pipeName[] = "\\\\.\\pipe\\pelquaro-test-pipe";
    const ScopedHandle server(CreateNamedPipeA(pipeName, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                               PIPE_UNLIMITED_INSTANCES, 0, 0, 0, nullptr));
    ASSERT_TRUE(server.valid()) << GetLastError();
    // PELQUARO_FIFO: a FIFO on the Linux side with no writer.
    for (const char* path : {"CON", "NUL", "nul", "\\\\.\\NUL", "CONIN$", "C:\\NUL", pipeName,
                             "\\\\.\\pipe\\pelquaro-no-such-pipe", PELQUARO_FIFO}) {
        EXPECT_EQ(ExamineReport(path).report, kCannotOpenLine) << path;
    }
}

// The command line's opening (PathPolicy::kSystem) takes only disk files
// too, never blocks, says why, and leaves nothing open.
TEST(Win32Examine, SystemPolicyTakesDiskFilesOnly) {
    const char pipeName[] = "\\\\.\\pipe\\pelquaro-test-pipe-system";
    const ScopedHandle server(CreateNamedPipeA(pipeName, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                               PIPE_UNLIMITED_INSTANCES, 0, 0, 0, nullptr));
    ASSERT_TRUE(server.valid()) << GetLastError();
    TempDir dir;
    const std::string counted = dir.Write("count.jpg", "head" + CountEntry(4321));
    const std::string folder = dir.MakeDir("folder.jpg");
    const struct {
        std::string path;
        ExamineStatus status;
        int error;
    } cases[] = {
        {counted, ExamineStatus::kCount, 0},
        {dir.Write("empty.jpg", ""), ExamineStatus::kEmpty, 0},
        {dir.path() + "\\missing.jpg", ExamineStatus::kCannotOpen, ENOENT},
        {folder, ExamineStatus::kCannotOpen, EISDIR},
        {"", ExamineStatus::kCannotOpen, ENOENT},
        {"NUL", ExamineStatus::kCannotOpen, kNotRegularFile},
        {"CON", ExamineStatus::kCannotOpen, -2},  // without a console the system refuses it
        {"\\\\.\\NUL", ExamineStatus::kCannotOpen, kNotRegularFile},
        {pipeName, ExamineStatus::kCannotOpen, kNotRegularFile},
        {PELQUARO_FIFO, ExamineStatus::kCannotOpen, -2},  // whichever reason Wine gives, never a wait
    };
    for (const auto& c : cases) {
        const Examination examination =
            Examine(c.path.c_str(), {PathPolicy::kSystem, CountMethod::kRule, Facts::kCountOnly});
        EXPECT_EQ(examination.status, c.status) << c.path;
        if (c.error != -2) {
            EXPECT_EQ(examination.error, c.error) << c.path;
        }
    }
    EXPECT_TRUE(NothingLeftOpen(counted));
}

TEST(Win32ExamineFile, DriveThatDoesNotExist) {
    const DWORD drives = GetLogicalDrives();
    char letter = 'Y';
    while (letter > 'D' && (drives & (1u << (letter - 'A'))) != 0) --letter;
    ASSERT_EQ(drives & (1u << (letter - 'A')), 0u) << "every drive letter is taken";
    for (const std::string& path : {std::string(1, letter) + ":\\photo.jpg", std::string(1, letter) + ":photo.jpg"}) {
        EXPECT_EQ(ExamineReport(path).report, kCannotOpenLine) << path;
    }
}

TEST(Win32ExamineFile, ChineseFileNameInCodePage936) {
    ASSERT_EQ(GetACP(), 936u) << "the tests expect the ANSI code page 936";
    TempDir dir;
    const std::string name = "\xBF\xEC\xC3\xC5\xB2\xE2\xCA\xD4.jpg";  // 快门测试.jpg
    const std::string path = dir.Write(name, CountEntry(936));
    EXPECT_EQ(ExamineReport(path).report, OpenedLine(path) + CountLine(936));
    CurrentDirectory here(dir.path());
    EXPECT_EQ(ExamineReport(name).report, OpenedLine(name) + CountLine(936));
}

TEST(Win32ExamineFile, FileHeldOpenByAnotherHandleCannotBeOpened) {
    TempDir dir;
    const std::string path = dir.Write("held.jpg", CountEntry(77));
    // The examination shares nothing, so even a holder that shares
    // everything keeps it out.
    for (const DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
        {
            const ScopedHandle holder(
                CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(holder.valid()) << GetLastError();
            EXPECT_EQ(ExamineReport(path).report, kCannotOpenLine) << "share " << share;
        }
        EXPECT_EQ(ExamineReport(path).report, OpenedLine(path) + CountLine(77)) << "share " << share;
    }
}

// An object that `create` makes under kMappingName, once the name is this
// test's own: other test programs under the same Wine server hold it for a
// moment while they examine their files, and an object made then would be
// theirs (a mapping of their file) or none (another kind).
template <typename Create>
HANDLE HoldMappingName(Create create) {
    for (int tries = 0; tries < 1000; ++tries) {
        SetLastError(ERROR_SUCCESS);
        const HANDLE held = create();
        if (held != nullptr && GetLastError() != ERROR_ALREADY_EXISTS) return held;
        if (held != nullptr) CloseHandle(held);
        Sleep(10);
    }
    return nullptr;
}

TEST(Win32ExamineFile, TakenMappingNameStillShowsThisFile) {
    TempDir dir;
    const std::string other = dir.Write("other.jpg", "other" + CountEntry(111));
    // The same length: a view of the wrong file would show its count.
    const std::string mine = dir.Write("mine.jpg", "mine." + CountEntry(222));
    const ScopedHandle otherFile(CreateFileA(other.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(otherFile.valid());
    {
        // Another copy of the program, examining another file right now.
        const ScopedHandle otherMapping(HoldMappingName(
            [&] { return CreateFileMappingA(otherFile.get(), nullptr, PAGE_READONLY, 0, 0, kMappingName); }));
        ASSERT_TRUE(otherMapping.valid());
        EXPECT_EQ(ExamineReport(mine).report, OpenedLine(mine) + CountLine(222));
        // Still there, and still the other file's.
        const ScopedHandle reopened(OpenFileMappingA(FILE_MAP_READ, FALSE, kMappingName));
        ASSERT_TRUE(reopened.valid());
        const void* view = MapViewOfFile(reopened.get(), FILE_MAP_READ, 0, 0, 0);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(std::memcmp(view, "other", 5), 0);
        UnmapViewOfFile(view);
    }
    {
        // The name held by an object of another kind.
        const ScopedHandle event(HoldMappingName([] { return CreateEventA(nullptr, TRUE, FALSE, kMappingName); }));
        ASSERT_TRUE(event.valid());
        EXPECT_EQ(ExamineReport(mine).report, OpenedLine(mine) + CountLine(222));
    }
    EXPECT_TRUE(NothingLeftOpen(mine));
}

TEST(Win32CFile, OpensExclusivelyWithAnInheritableHandle) {
    TempDir dir;
    const std::string path = dir.Write("file.jpg", "0123456789");
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    EXPECT_EQ(file.GetLength(), 10u);
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(file.GetHandle(), &flags));
    EXPECT_NE(flags & HANDLE_FLAG_INHERIT, 0u);

    const ScopedHandle second(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_FALSE(second.valid());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CFile another;
    EXPECT_FALSE(another.Open(path.c_str(), CFile::modeRead));

    CFile moved(std::move(file));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_EQ(moved.GetLength(), 10u);
    moved.Close();
    EXPECT_TRUE(another.Open(path.c_str(), CFile::modeRead));
}

TEST(Win32CFile, RefusesModesOtherThanRead) {
    TempDir dir;
    const std::string path = dir.Write("file.jpg", "x");
    CFile file;
    EXPECT_FALSE(file.Open(path.c_str(), 0x0001));  // write
    EXPECT_FALSE(file.Open(nullptr, CFile::modeRead));
    EXPECT_TRUE(file.Open(path.c_str(), CFile::modeRead));
}

// A sparse file a little over 4 GiB with a count entry at its very end. A
// 64-bit process maps and sees all of it; a 32-bit one cannot map it.
TEST(Win32OpenedFile, FileOf4GiBOrMore) {
    TempDir dir;
    const std::string path = dir.path() + "\\big.jpg";
    const std::string entry = CountEntry(4242);
    const std::uint64_t length = (std::uint64_t{1} << 32) + 4096;
    {
        const ScopedHandle file(
            CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file.valid());
        DWORD returned = 0;
        DeviceIoControl(file.get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(length - entry.size());
        ASSERT_TRUE(SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN));
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.get(), entry.data(), static_cast<DWORD>(entry.size()), &written, nullptr));
    }
    for (const PathPolicy policy : {PathPolicy::kDialog, PathPolicy::kSystem}) {
        {
            OpenedFile mapped;
            const OpenStatus status = mapped.Open(path.c_str(), policy);
#if SIZE_MAX > 0xFFFFFFFFu
            ASSERT_EQ(status, OpenStatus::kMapped);
            ASSERT_EQ(mapped.viewSize(), length);
            EXPECT_EQ(std::memcmp(mapped.data() + mapped.viewSize() - entry.size(), entry.data(), entry.size()), 0);
#else
            EXPECT_EQ(status, OpenStatus::kEmpty);
            EXPECT_EQ(mapped.data(), nullptr);
#endif
        }
        EXPECT_TRUE(NothingLeftOpen(path));
    }
}

}  // namespace
