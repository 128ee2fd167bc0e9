// The byte rule over cached files of one size after another, through a view
// against read in pieces of 1 MiB, and as the command line reads them
// (FileUse::kEveryByteRead, which chooses on Linux: opened_file.h). Each size
// has 128 MiB of files of random bytes (more than a processor's caches hold,
// so that the bytes come from memory, as a folder's do), written into DIR
// once; then RUNS rounds, each over all the files of a size the three ways,
// in turn, on one thread. How the page cache holds the files (one page at a
// time, or in large folios, as newer kernels do for files read ahead or
// written in large pieces) decides which way is faster.
//   pelquaro_rule_sizes DIR [RUNS]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "examine/access/opened_file.h"
#include "examine/examination/file_reading.h"
#include "examine/examine.h"

namespace {

constexpr std::uint64_t kBytesPerSize = std::uint64_t(128) << 20;

bool WriteRandomFile(const std::string& path, std::size_t size, std::mt19937_64& random) {
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t word = random();
        for (std::size_t k = 0; k < 8 && i + k < size; ++k) bytes[i + k] = static_cast<unsigned char>(word >> (8 * k));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// Seconds to search every file of `paths` by the rule, opened as `use` says
// (kEveryByte: a view; kFewCachedBytes: no view, so pieces; kEveryByteRead:
// as the command line chooses); -1 when a file cannot be searched or holds a
// count.
double SearchAll(const std::vector<std::string>& paths, FileUse use) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& path : paths) {
        OpenedFile file;
        const OpenStatus opened = file.Open(path.c_str(), PathPolicy::kSystem, use);
        if (opened != OpenStatus::kMapped && opened != OpenStatus::kOpened) return -1;
        if (FindCountByRule(file, kCountEntryPattern, kCountEntryPatternLength)) return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: pelquaro_rule_sizes DIR [RUNS]\n");
        return 2;
    }
    const std::string root = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    std::mt19937_64 random(5);
    mkdir(root.c_str(), 0755);
    std::printf(
        "the byte rule over %llu MiB of cached files of each size, one thread: pieces of 1 MiB read\n"
        "in turn, and the command line's choice, against a view (medians of %d rounds; below 1, faster)\n",
        static_cast<unsigned long long>(kBytesPerSize >> 20), runs);
    for (std::size_t size = 64 << 10; size <= (std::size_t(64) << 20); size *= 4) {
        const std::string folder = root + "/" + std::to_string(size);
        mkdir(folder.c_str(), 0755);
        std::vector<std::string> paths;
        for (std::uint64_t i = 0; i < kBytesPerSize / size; ++i) {
            paths.push_back(folder + "/f" + std::to_string(i));
            struct stat info;
            if (stat(paths.back().c_str(), &info) == 0 && static_cast<std::size_t>(info.st_size) == size) continue;
            if (!WriteRandomFile(paths.back(), size, random)) {
                std::fprintf(stderr, "pelquaro_rule_sizes: cannot write %s\n", paths.back().c_str());
                return 1;
            }
        }
        SearchAll(paths, FileUse::kEveryByte);  // into the page cache, and the program's pages too
        const FileUse uses[] = {FileUse::kEveryByte, FileUse::kFewCachedBytes, FileUse::kEveryByteRead};
        std::vector<double> seconds[3], piecesRatios, chosenRatios;
        for (int run = 0; run < runs; ++run) {
            double taken[3];
            for (int turn = 0; turn < 3; ++turn) {
                const int way = (turn + run) % 3;
                taken[way] = SearchAll(paths, uses[way]);
                if (taken[way] < 0) {
                    std::fprintf(stderr, "pelquaro_rule_sizes: a file could not be searched, or held a count\n");
                    return 1;
                }
                seconds[way].push_back(taken[way]);
            }
            piecesRatios.push_back(taken[1] / taken[0]);
            chosenRatios.push_back(taken[2] / taken[0]);
        }
        std::printf(
            "  %6zu KiB files (%4zu): view %.4f s, pieces %.4f s, chosen %.4f s; pieces / view %.2f, "
            "chosen / view %.2f\n",
            size >> 10, paths.size(), Median(seconds[0]), Median(seconds[1]), Median(seconds[2]), Median(piecesRatios),
            Median(chosenRatios));
    }
    return 0;
}
