// The floor under any reader of many small files: each file of a list opened,
// its first BYTES (default 16 KiB) read with one pread, closed, by THREADS
// threads (default 1) that take the files 32 at a time. Nothing else (no walk,
// no output), so three system calls per file; bench/folder times
// `pelquaro -r` against it at the same numbers of threads.
//   pelquaro_floor LIST [THREADS [BYTES]]
//   LIST: the paths, each ended by a NUL byte (find -print0)
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kBatch = 32;

struct Tally {
    unsigned long failed = 0;
    unsigned long bytes = 0;
};

void ReadFiles(const std::vector<std::string>& paths, std::size_t blockBytes, std::atomic<std::size_t>* next,
               Tally* tally) {
    std::vector<unsigned char> block(blockBytes);
    for (;;) {
        const std::size_t first = next->fetch_add(kBatch);
        if (first >= paths.size()) return;
        for (std::size_t i = first; i < first + kBatch && i < paths.size(); ++i) {
            const int file = open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
            if (file < 0) {
                ++tally->failed;
                continue;
            }
            const ssize_t got = pread(file, block.data(), block.size(), 0);
            if (got > 0) tally->bytes += static_cast<unsigned long>(got);
            close(file);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: pelquaro_floor LIST [THREADS [BYTES]]\n");
        return 2;
    }
    const long threads = argc > 2 ? std::atol(argv[2]) : 1;
    const long blockBytes = argc > 3 ? std::atol(argv[3]) : 16 * 1024;
    if (threads < 1 || threads > 1024 || blockBytes < 1) {
        std::fprintf(stderr, "pelquaro_floor: THREADS from 1 to 1024, BYTES 1 or more\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) {
        std::fprintf(stderr, "pelquaro_floor: cannot read %s\n", argv[1]);
        return 2;
    }
    std::vector<std::string> paths;
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = list.find('\0', at);
        if (end == std::string::npos) end = list.size();
        paths.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    std::atomic<std::size_t> next{0};
    std::vector<Tally> tallies(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    for (long t = 1; t < threads; ++t)
        workers.emplace_back(ReadFiles, std::cref(paths), static_cast<std::size_t>(blockBytes), &next, &tallies[t]);
    ReadFiles(paths, static_cast<std::size_t>(blockBytes), &next, &tallies[0]);
    for (std::thread& worker : workers) worker.join();
    Tally all;
    for (const Tally& tally : tallies) {
        all.failed += tally.failed;
        all.bytes += tally.bytes;
    }
    if (all.failed != 0) {
        std::fprintf(stderr, "pelquaro_floor: %lu of %zu files could not be opened\n", all.failed, paths.size());
        return 1;
    }
    return all.bytes == 0 && !paths.empty();
}
