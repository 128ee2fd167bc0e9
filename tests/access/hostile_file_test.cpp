// Files that misbehave while they are opened and read: files shortened or
// grown while they are mapped, the fault guard that stops a read of bytes
// gone, files past 4 GiB, sparse files and files that cannot be mapped, a
// file swapped for a FIFO after its check. (Through the command line: not
// regular files, files the user may not read, leases,
// tests/program/hostile_files_test.cpp.)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "examine/examination/examination.h"
#include "examine/examine.h"
#include "examine/access/fault_guard.h"
#include "examine/examination/file_reading.h"
#include "examine/access/opened_file.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_files.h"

namespace {

constexpr std::size_t kPage = 4096;

// ---------------------------------------------------------------------------
// Files that change while they are mapped

// A report stream that runs `action` once, when its first line ends: the
// opened-file line, written after the file is mapped and before it is read.
class ActOnFirstLine : public std::streambuf {
public:
    explicit ActOnFirstLine(std::function<void()> action) : action_(std::move(action)) {}
    const std::string& text() const { return text_; }

protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) Append(static_cast<char>(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        for (std::streamsize i = 0; i < n; ++i) Append(s[i]);
        return n;
    }

private:
    void Append(char c) {
        text_.push_back(c);
        if (c == '\n' && action_) {
            std::function<void()> action = std::move(action_);
            action_ = nullptr;
            action();
        }
    }
    std::string text_;
    std::function<void()> action_;
};

// The dialog's report of `path`, with `change` made to the file once it is
// open and mapped.
std::string ExamineWhileChanging(const std::string& path, std::function<void()> change) {
    ActOnFirstLine buffer(std::move(change));
    std::ostream report(&buffer);
    EXPECT_TRUE(ExamineFile(path.c_str(), kCountEntryPattern, kCountEntryPatternLength, report)) << path;
    return buffer.text();
}

std::string FileWithEntryAt(std::size_t size, std::size_t entryAt, unsigned count) {
    std::string bytes(size, 'x');
    bytes.replace(entryAt, 12, CountEntry(count));
    return bytes;
}

TEST(HostileFile, ShortenedWhileMappedGivesNoCountForTheBytesGone) {
    TempDir dir;
    const struct {
        const char* name;
        std::size_t size;
        std::size_t entryAt;
        off_t shortenTo;
        bool counted;
    } cases[] = {
        {"to nothing", 3 * kPage, 2 * kPage + 7, 0, false},
        {"into its first page", 3 * kPage, 2 * kPage + 7, 100, false},
        {"past its entry", 3 * kPage, 10, static_cast<off_t>(kPage + 50), true},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Write("shortened.jpg", FileWithEntryAt(c.size, c.entryAt, 31));
        const std::string report = ExamineWhileChanging(path, [&] { ASSERT_EQ(truncate(path.c_str(), c.shortenTo), 0); });
        const std::string opened = kOpenedLabel + path + "\r\n";
        EXPECT_EQ(report, c.counted ? opened + kCountLabel + "31\r\n" : opened) << c.name;
    }
}

TEST(HostileFile, GrownWhileMappedIsReadToItsMappedLength) {
    TempDir dir;
    const struct {
        const char* name;
        std::string before;
        std::string appended;
        const char* countLine;
    } cases[] = {
        // The new entry lies in the last mapped page, past the mapped length.
        {"entry added in the same page", "xx", CountEntry(41), nullptr},
        {"entry added pages later", std::string(100, 'x'), std::string(3 * kPage, 'y') + CountEntry(42), nullptr},
        {"entry before the growth", CountEntry(43), CountEntry(44), "43"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Write("grown.jpg", c.before);
        const std::string report = ExamineWhileChanging(path, [&] {
            std::ofstream(path, std::ios::binary | std::ios::app) << c.appended;
        });
        std::string expected = kOpenedLabel + path + "\r\n";
        if (c.countLine != nullptr) expected += kCountLabel + c.countLine + "\r\n";
        EXPECT_EQ(report, expected) << c.name;
    }
}

TEST(HostileFile, ShortenedFilesOnSeveralThreadsAtOnce) {
    TempDir dir;
    std::vector<std::thread> threads;
    std::vector<std::string> failures(4);
    for (std::size_t t = 0; t < failures.size(); ++t) {
        threads.emplace_back([&, t] {
            const std::string path = dir.path() + "/thread" + std::to_string(t) + ".jpg";
            for (int round = 0; round < 25; ++round) {
                std::ofstream(path, std::ios::binary | std::ios::trunc) << FileWithEntryAt(4 * kPage, 3 * kPage, 5);
                const std::string report = ExamineWhileChanging(path, [&] { truncate(path.c_str(), 0); });
                if (report != kOpenedLabel + path + "\r\n") failures[t] = report;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const std::string& failure : failures) EXPECT_EQ(failure, "");
}

// ---------------------------------------------------------------------------
// The guard itself

// A mapping of two pages whose file is then shortened to nothing and removed:
// every read of it faults.
class VanishedMapping {
public:
    explicit VanishedMapping(const std::string& name) {
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("pelquaro-" + name + "-" + std::to_string(getpid()))).string();
        std::ofstream(path, std::ios::binary) << std::string(2 * kPage, 'v');
        const bool mapped = file_.Open(path.c_str(), PathPolicy::kSystem) == OpenStatus::kMapped;
        const bool shortened = truncate(path.c_str(), 0) == 0;
        unlink(path.c_str());
        if (!mapped || !shortened) std::abort();
    }
    const unsigned char* data() const { return file_.data(); }
    std::size_t size() const { return file_.viewSize(); }

private:
    OpenedFile file_;
};

unsigned char Touch(const unsigned char* byte) { return *static_cast<const volatile unsigned char*>(byte); }

TEST(FaultGuard, StopsAReadOfVanishedBytesAndOnlyThat) {
    TempDir dir;
    VanishedMapping vanished("vanished");
    const std::string path = dir.Write("intact", std::string(kPage, 'i'));
    OpenedFile intact;
    ASSERT_EQ(intact.Open(path.c_str(), PathPolicy::kSystem), OpenStatus::kMapped);

    bool finished = false;
    auto readVanished = [&] { Touch(vanished.data() + kPage); finished = true; };
    EXPECT_FALSE(ReadGuarded(vanished.data(), vanished.size(), readVanished));
    EXPECT_FALSE(finished);

    unsigned char seen = 0;
    auto readIntact = [&] { seen = Touch(intact.data() + 10); };
    EXPECT_TRUE(ReadGuarded(intact.data(), intact.viewSize(), readIntact));
    EXPECT_EQ(seen, 'i');

    // A fault outside the guarded range, or with no guard at all, is not ours.
    auto readVanishedUnderIntactsGuard = [&] {
        auto read = [&] { Touch(vanished.data()); };
        ReadGuarded(intact.data(), intact.viewSize(), read);
    };
    EXPECT_DEATH(readVanishedUnderIntactsGuard(), "");
    EXPECT_DEATH(Touch(vanished.data()), "");
}

void ExitWith42(int) { _exit(42); }
void ExitWith43(int, siginfo_t*, void*) { _exit(43); }

TEST(FaultGuard, FaultsOutsideAGuardStillReachTheHandlerInstalledBefore) {
    // A fresh process for each, so that the handler is installed before the guard.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto faultOutsideTheGuard = [](const struct sigaction& before) {
        sigaction(SIGBUS, &before, nullptr);
        VanishedMapping vanished("vanished");
        auto read = [&] { Touch(vanished.data()); };
        if (ReadGuarded(vanished.data(), vanished.size(), read)) _exit(1);
        Touch(vanished.data());
    };
    struct sigaction plain = {};
    plain.sa_handler = ExitWith42;
    sigemptyset(&plain.sa_mask);
    struct sigaction withInfo = {};
    withInfo.sa_sigaction = ExitWith43;
    withInfo.sa_flags = SA_SIGINFO;
    sigemptyset(&withInfo.sa_mask);
    EXPECT_EXIT(faultOutsideTheGuard(plain), ::testing::ExitedWithCode(42), "");
    EXPECT_EXIT(faultOutsideTheGuard(withInfo), ::testing::ExitedWithCode(43), "");
}

TEST(FaultGuard, EachThreadReturnsToItsOwnGuard) {
    // Thread A faults after thread B has entered a guarded read of its own.
    VanishedMapping vanishedA("a");
    VanishedMapping vanishedB("b");
    std::mutex mutex;
    std::condition_variable changed;
    bool aInside = false, bInside = false, aDone = false, bResult = false;
    std::thread b([&] {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return aInside; });
        }
        auto wait = [&] {
            std::unique_lock<std::mutex> lock(mutex);
            bInside = true;
            changed.notify_all();
            changed.wait(lock, [&] { return aDone; });
        };
        bResult = ReadGuarded(vanishedB.data(), vanishedB.size(), wait);
    });
    auto read = [&] {
        {
            std::unique_lock<std::mutex> lock(mutex);
            aInside = true;
            changed.notify_all();
            changed.wait(lock, [&] { return bInside; });
        }
        Touch(vanishedA.data());
    };
    EXPECT_FALSE(ReadGuarded(vanishedA.data(), vanishedA.size(), read));
    {
        std::lock_guard<std::mutex> lock(mutex);
        aDone = true;
    }
    changed.notify_all();
    b.join();
    EXPECT_TRUE(bResult);
}

// ---------------------------------------------------------------------------
// Past 4 GiB

// A sparse file costs no disk; tmpfs keeps its pages in memory only while they
// are read, and reads them faster than a disk file system.
std::string SparseFileDirectory(std::uint64_t size, const std::string& fallback) {
    struct statvfs info;
    if (statvfs("/dev/shm", &info) == 0 && access("/dev/shm", W_OK) == 0 &&
        static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize > size + (std::uint64_t(1) << 30))
        return "/dev/shm";
    return fallback;
}

TEST(HostileFile, EntryPast4GiBIsFoundByThe64BitBuild) {
    if (sizeof(std::size_t) < 8) GTEST_SKIP() << "a 32-bit build cannot map a file past 4 GiB";
    TempDir fallback;
    const std::uint64_t entryAt = (std::uint64_t(1) << 32) + 100;
    const std::uint64_t size = entryAt + kPage;
    const std::string path = SparseFileDirectory(size, fallback.path()) + "/pelquaro-sparse-" + std::to_string(getpid());
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << path;
    struct Remover {
        std::string path;
        ~Remover() { unlink(path.c_str()); }
    } remover{path};
    const std::string entry = CountEntry(4660);
    const bool written = ftruncate(fd, static_cast<off_t>(size)) == 0 &&
                         pwrite(fd, entry.data(), entry.size(), static_cast<off_t>(entryAt)) ==
                             static_cast<ssize_t>(entry.size());
    struct stat info;
    const bool sparse = fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_blocks) * 512 < (1u << 20);
    close(fd);
    if (!written || !sparse) GTEST_SKIP() << "the file system of " << path << " does not keep sparse files of 4 GiB";

    std::ostringstream report;
    const Examination examination =
        ExamineWithReport(report, path.c_str(), CountMethod::kRule);
    EXPECT_EQ(examination.status, ExamineStatus::kCount);
    EXPECT_EQ(report.str(), kOpenedLabel + path + "\r\n" + kCountLabel + "4660\r\n");
}

// ---------------------------------------------------------------------------
// Sparse files, and files that cannot be mapped

// Runs `body` in a child process whose address space is limited to `bytes`
// (so that no large file can be mapped there) and returns what it returns.
std::string InChildWithAddressSpace(rlim_t bytes, const std::function<std::string()>& body) {
    int channel[2];
    if (pipe(channel) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const struct rlimit limit = {bytes, bytes};
        std::string text = setrlimit(RLIMIT_AS, &limit) == 0 ? body() : "no limit";
        if (write(channel[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(1);
        _exit(0);
    }
    close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return text;
}

// The report and the bytes searched, as text: "<report>|<bytes>".
std::string ExamineCountingWork(const std::string& path) {
    std::ostringstream report;
    const std::uint64_t before = RuleBytesSearched();
    ExamineWithReport(report, path.c_str(), CountMethod::kRule);
    return report.str() + "|" + std::to_string(RuleBytesSearched() - before);
}

constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;

// Makes an 8 GiB file that holds `writes` (offset, bytes) and zeros (holes)
// everywhere else. False when the file system does not keep it sparse.
bool MakeSparseFile(const std::string& path, const std::vector<std::pair<std::uint64_t, std::string>>& writes) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    bool written = ftruncate(fd, static_cast<off_t>(8 * kGiB)) == 0;
    for (const auto& [offset, bytes] : writes)
        written = written && pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) == static_cast<ssize_t>(bytes.size());
    struct stat info;
    const bool sparse = fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_blocks) * 512 < (std::uint64_t(64) << 20);
    close(fd);
    return written && sparse;
}

// Holes hold zero bytes and the entry holds 0xA7: only data, and the bytes
// an entry could reach from it, are searched, yet the first entry is found
// wherever it starts or ends. Through the mapping (the dialog's reading), as
// the command line reads (in pieces on Linux, from kReadInPiecesFrom bytes
// on), and in pieces when the file cannot be mapped.
TEST(HostileFile, SparseFilesAreSearchedOnlyAroundTheirData) {
    if (sizeof(std::size_t) < 8) GTEST_SKIP() << "a 32-bit build cannot map 8 GiB";
    TempDir dir;
    constexpr std::uint64_t kBlock = 1 << 16;  // a whole block on any file system
    const std::string entry77 = CountEntry(77);
    const struct {
        const char* name;
        std::vector<std::pair<std::uint64_t, std::string>> writes;
        std::string countLine;
    } cases[] = {
        {"no entry", {{0, "header"}, {4 * kGiB, "middle"}}, ""},
        {"entry after the hole", {{0, "header"}, {8 * kGiB - 100, CountEntry(4660)}}, CountLine(4660)},
        // The entry's first byte, 00, is the hole's last.
        {"entry starting in a hole", {{3 * kBlock, std::string("\xA7\x00\x04\x00\x00\x00\x01\x00\x00\x12\x34", 11)}, {5 * kBlock, entry77}},
         CountLine(0x1234)},
        // Its last two pattern bytes and its count, 00 00 00 00, are the hole's first.
        {"entry ending in a hole", {{4 * kBlock - 8, std::string("\x00\xA7\x00\x04\x00\x00\x00\x01", 8)}, {6 * kGiB, entry77}},
         CountLine(0)},
        {"the first of two", {{5 * kGiB + 3, entry77}, {kGiB - 6, CountEntry(2)}}, CountLine(2)},
    };
    std::vector<std::string> paths;
    for (const auto& c : cases) {
        paths.push_back(dir.path() + "/sparse" + std::to_string(paths.size()) + ".jpg");
        if (!MakeSparseFile(paths.back(), c.writes)) GTEST_SKIP() << "the file system does not keep sparse files";
    }
    const auto check = [&](const std::string& outcomes, const char* how) {
        std::istringstream lines(outcomes);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            std::string report, bytes;
            std::getline(lines, report, '|');
            std::getline(lines, bytes, '\n');
            EXPECT_EQ(report, OpenedLine(paths[i]) + cases[i].countLine) << how << ": " << cases[i].name;
            EXPECT_LT(std::stoull("0" + bytes), 1u << 20) << how << ": " << cases[i].name;
        }
    };
    const auto examineAll = [&] {
        std::string outcomes;
        for (const std::string& path : paths) outcomes += ExamineCountingWork(path) + "\n";
        return outcomes;
    };
    const auto viewAll = [&] {
        std::string outcomes;
        for (const std::string& path : paths) {
            std::ostringstream report;
            const std::uint64_t before = RuleBytesSearched();
            ExamineFile(path.c_str(), kCountEntryPattern, kCountEntryPatternLength, report);
            outcomes += report.str() + "|" + std::to_string(RuleBytesSearched() - before) + "\n";
        }
        return outcomes;
    };
    check(viewAll(), "mapped");
    check(examineAll(), "as the command line reads");
#ifndef PELQUARO_ADDRESS_SANITIZER
    check(InChildWithAddressSpace(kGiB, examineAll), "in pieces");
#endif
}

// A file that cannot be mapped (here: more than the address space allows) is
// read in pieces, and an entry across two pieces is found at every split.
TEST(HostileFile, UnmappableFileIsReadInPieces) {
#ifdef PELQUARO_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer needs an unlimited address space";
#endif
    TempDir dir;
    constexpr std::uint64_t kPiece = 1 << 20;  // kPieceBytes, examine/examination/file_rule_posix.cpp
    std::vector<std::string> paths;
    std::string expected;
    for (std::uint64_t back = 1; back <= 12; ++back) {
        paths.push_back(dir.path() + "/piece" + std::to_string(back) + ".jpg");
        std::string data(2 * kPiece, 'x');
        data.replace(kPiece - back, 12, CountEntry(static_cast<unsigned>(back)));
        if (!MakeSparseFile(paths.back(), {{0, data}})) GTEST_SKIP() << "the file system does not keep sparse files";
        expected += OpenedLine(paths.back()) + CountLine(static_cast<unsigned>(back));
    }
    const std::string empty = dir.Write("empty.jpg", "");
    const auto examineAll = [&] {
        std::ostringstream report;
        for (const std::string& path : paths) ExamineWithReport(report, path.c_str(), CountMethod::kRule);
        const Examination none = ExamineWithReport(report, empty.c_str(), CountMethod::kRule);
        return report.str() + (none.status == ExamineStatus::kEmpty ? "empty" : "not empty");
    };
    EXPECT_EQ(InChildWithAddressSpace(kGiB, examineAll), expected + "empty");
    // As the command line reads them where they can be mapped: in pieces on
    // Linux (kReadInPiecesFrom), through the view elsewhere.
    EXPECT_EQ(examineAll(), expected + "empty");
}

// A large file shortened to nothing between the check of what its name
// leads to and its opening: the command line reads it by the size it had, in
// pieces or (from kProbedFrom) through a view whose first pages it touches
// to choose, and finds no count in the bytes gone, nor faults.
TEST(HostileFile, LargeFileShortenedBeforeItIsReadGivesNoCount) {
    TempDir dir;
    static std::string s_path;
    for (const std::uint64_t size : {kReadInPiecesFrom * 4, kProbedFrom * 2}) {
        std::string bytes(static_cast<std::size_t>(size), 'x');
        bytes.replace(static_cast<std::size_t>(size / 2) + 7, 12, CountEntry(66));
        s_path = dir.Write("large.jpg", bytes);
        std::ostringstream whole;
        ASSERT_EQ(ExamineWithReport(whole, s_path.c_str(), CountMethod::kRule).count, 66u) << size;
        g_betweenCheckAndOpen = [] { ASSERT_EQ(truncate(s_path.c_str(), 0), 0); };
        std::ostringstream report;
        const Examination examination = ExamineWithReport(report, s_path.c_str(), CountMethod::kRule);
        g_betweenCheckAndOpen = nullptr;
        EXPECT_FALSE(examination.count) << size;
        EXPECT_EQ(report.str(), OpenedLine(s_path)) << size;
    }
}

// Between the check that a name leads to a regular file and its opening for
// reading, the name is given to a FIFO: the file checked is the one read.
TEST(HostileFile, FileSwappedForAFifoAfterTheCheckIsNotOpened) {
    TempDir dir;
    const std::string path = dir.Write("photo.jpg", CountEntry(55));
    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    static std::string s_path, s_fifo;
    s_path = path;
    s_fifo = fifo;
    g_betweenCheckAndOpen = [] { rename(s_fifo.c_str(), s_path.c_str()); };
    std::ostringstream report;
    const Examination examination = ExamineWithReport(report, path.c_str(), CountMethod::kRule);
    g_betweenCheckAndOpen = nullptr;
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    ASSERT_TRUE(S_ISFIFO(info.st_mode)) << "the swap did not happen";
    EXPECT_EQ(examination.status, ExamineStatus::kCount);
    EXPECT_EQ(report.str(), OpenedLine(path) + CountLine(55));
}

}  // namespace
