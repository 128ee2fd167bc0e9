// A whole examination of a 25 MiB file in the page cache (open, map, scan to
// the end, report), against reading the same file into a buffer with read().
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/paired.h"
#include "examine/examination.h"
#include "examine/examine.h"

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
    const Examination result =
        Examine(path.c_str(), CountMethod::kRule, report, ReportStyle::kHuman);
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

BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExamineFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExaminePairedWithRead)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace
