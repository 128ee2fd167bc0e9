// A whole examination of a 25 MiB file in the page cache (open, map, scan to
// the end, report), against reading the same file into a buffer with read();
// and the structured reading of a 25 MiB raw-like file (open, read the first
// block and the blocks the structure points to), against mapping the file
// and reading its structure from the mapping.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/paired.h"
#include "examine/examination/examination.h"
#include "examine/examine.h"
#include "examine/structure/structure.h"

namespace {

constexpr std::size_t kFileSize = 25u << 20;

// A file of random bytes: without a count entry (each run checks), so the
// scan reads all of it.
// Removed when the program ends.
class BenchFile {
public:
    BenchFile() {
        const char* directory = std::getenv("TMPDIR");
        path_ = std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") + "/pelquaro-bench-XXXXXX";
        const int fd = mkstemp(path_.data());
        if (fd < 0) std::abort();
        std::vector<unsigned char> bytes(kFileSize);
        std::mt19937 random(2);
        for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) std::abort();
            done += static_cast<std::size_t>(n);
        }
        close(fd);
    }
    ~BenchFile() { unlink(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

const BenchFile& File() {
    static const BenchFile file;
    return file;
}

// Each benchmark asks for the file before its timed loop: writing it is not
// part of what is measured.
// The whole file into `buffer` with read(); false on a short read.
bool ReadWholeFile(const std::string& path, std::vector<char>* buffer) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    std::size_t total = 0;
    for (ssize_t n; (n = read(fd, buffer->data() + total, buffer->size() - total)) > 0;) {
        total += static_cast<std::size_t>(n);
    }
    close(fd);
    benchmark::DoNotOptimize(buffer->data());
    return total == kFileSize;
}

// False unless the file was examined and held no count, as written.
bool ExamineWholeFile(const std::string& path) {
    std::ostringstream report;
    const Examination result = Examine(path.c_str(), {PathPolicy::kSystem, CountMethod::kRule, Facts::kWithCamera});
    benchmark::DoNotOptimize(result);
    return result.status == ExamineStatus::kNoCount;
}

void BM_ReadFile(benchmark::State& state) {
    const std::string& path = File().path();
    std::vector<char> buffer(kFileSize);
    for (auto _ : state) {
        if (!ReadWholeFile(path, &buffer)) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFileSize));
}

void BM_ExamineFile(benchmark::State& state) {
    const std::string& path = File().path();
    for (auto _ : state) {
        if (!ExamineWholeFile(path)) state.SkipWithError("unexpected result");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFileSize));
}

// read() and the examination in turn; above 1.0, the examination is faster
// than reading the file.
void BM_ExaminePairedWithRead(benchmark::State& state) {
    const std::string& path = File().path();
    std::vector<char> buffer(kFileSize);
    const auto read = [&] {
        if (!ReadWholeFile(path, &buffer)) state.SkipWithError("short read");
    };
    const auto examine = [&] {
        if (!ExamineWholeFile(path)) state.SkipWithError("unexpected result");
    };
    RunPaired(state, read, examine);
}

std::string Le16(unsigned v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
std::string Le12(unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
    return Le16(tag) + Le16(type) + Le32(count) + Le32(value);
}

// A raw-like file of kFileSize bytes: IFD0 and the Exif IFD at the start, a
// maker note with the count at `noteAt`, random bytes around them.
std::string WriteRawLikeFile(std::uint32_t noteAt) {
    const std::string note = std::string("Maker\0\x02\x10\0\0", 10) + "II*" + std::string(1, '\0') + Le32(8) + Le16(1) +
                             Le12(0x00A7, 4, 1, 70000) + Le32(0);
    const std::string head = "II*" + std::string(1, '\0') + Le32(8) + Le16(1) + Le12(0x8769, 4, 1, 26) + Le32(0) +
                             Le16(1) + Le12(0x927C, 7, static_cast<std::uint32_t>(note.size()), noteAt) + Le32(0);
    std::vector<unsigned char> bytes(kFileSize);
    std::mt19937 random(3);
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
    std::copy(head.begin(), head.end(), bytes.begin());
    std::copy(note.begin(), note.end(), bytes.begin() + noteAt);
    const char* directory = std::getenv("TMPDIR");
    std::string path = std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") + "/pelquaro-raw-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    close(fd);
    return path;
}

// The structured reading as it was done before: map the whole file, read
// the structure from the mapping, unmap.
bool ReadStructureFromMapping(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    struct stat info;
    bool found = false;
    if (fstat(fd, &info) == 0) {
        const auto size = static_cast<std::size_t>(info.st_size);
        void* view = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (view != MAP_FAILED) {
            madvise(view, size, MADV_RANDOM);
            found = ReadStructure(static_cast<const unsigned char*>(view), size).counts.count == 70000u;
            munmap(view, size);
        }
    }
    close(fd);
    return found;
}

bool ExamineStructure(const std::string& path) {
    std::ostringstream report;
    const Examination result = Examine(path.c_str(), {PathPolicy::kSystem, CountMethod::kExif, Facts::kWithCamera});
    return result.status == ExamineStatus::kCount && result.count == 70000u;
}

// The mapping and the examination in turn, with the maker note at
// state.range(0): above 1.0, the examination is faster than mapping.
void BM_StructurePairedWithMapping(benchmark::State& state) {
    const std::string path = WriteRawLikeFile(static_cast<std::uint32_t>(state.range(0)));
    const auto mapping = [&] {
        if (!ReadStructureFromMapping(path)) state.SkipWithError("no count from the mapping");
    };
    const auto examine = [&] {
        if (!ExamineStructure(path)) state.SkipWithError("no count from the examination");
    };
    RunPaired(state, mapping, examine);
    unlink(path.c_str());
}

BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExamineFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExaminePairedWithRead)->Unit(benchmark::kMillisecond)->MinTime(0.5);
// The note in the first block (one read), and 100 KiB in (a second read).
BENCHMARK(BM_StructurePairedWithMapping)->Arg(8 << 10)->Arg(100 << 10)->Unit(benchmark::kMicrosecond);

}  // namespace
