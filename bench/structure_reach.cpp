// How far into each file the structured reading needs to read, and what
// reading it in passes costs: the distribution that chooses the reads of
// structure.h (kFewStructureReads, kFewStructureBytes).
//   pelquaro_structure_reach LIST    LIST: the paths, each ended by a NUL byte (find -print0)
// For each file, the fewest first bytes over which a pass answers; then, for
// each way of reading (first read, block), the
// reads and bytes read per file that StructureReader's passes make over a
// file that can be mapped (one whose reading takes a view instead is
// counted apart, its bytes not).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "examine/structure/structure.h"
#include "examine/structure/structure_reader.h"

namespace {

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>* bytes) {
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    struct stat info;
    bool ok = fstat(file, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        bytes->resize(static_cast<std::size_t>(info.st_size));
        std::size_t at = 0;
        while (ok && at < bytes->size()) {
            const ssize_t got = pread(file, bytes->data() + at, bytes->size() - at, static_cast<off_t>(at));
            ok = got > 0;
            if (ok) at += static_cast<std::size_t>(got);
        }
    }
    close(file);
    return ok;
}

bool Answers(const std::vector<unsigned char>& file, std::uint64_t loaded) {
    return ReadStructurePass(file.data(), static_cast<std::size_t>(loaded), file.size()).needEnd == 0;
}

// The fewest first bytes [0, reach) over which a pass answers. A pass that
// answers over some bytes answers alike over more (every read it made still
// finds its bytes), so the least is found by halving.
std::uint64_t Reach(const std::vector<unsigned char>& file) {
    std::uint64_t low = 0, high = file.size();  // Answers(high); the answer lies in (low, high] unless Answers(0)
    if (Answers(file, 0)) return 0;
    while (high - low > 1) {
        const std::uint64_t middle = low + (high - low) / 2;
        if (Answers(file, middle)) high = middle;
        else low = middle;
    }
    return high;
}

struct Plan {
    const char* name;
    StructureReads reads;
};

struct Cost {
    std::uint64_t reads = 0;
    std::uint64_t bytes = 0;
    std::uint64_t mapped = 0;  // files read through a mapping
    std::uint64_t mostPasses = 0;
};

// The passes StructureReader makes over a file that can be mapped, with
// `plan`'s first read and block.
void AddCost(const std::vector<unsigned char>& file, const Plan& plan, Cost* cost) {
    std::uint64_t loaded = 0;
    std::uint64_t wanted = NextStructurePrefix(0, file.size(), plan.reads);
    for (int pass = 0;; ++pass) {
        if (pass >= StructureReader::kMaxPasses || wanted - loaded > StructureReader::kFarAway) {
            ++cost->mapped;
            return;
        }
        ++cost->reads;
        cost->mostPasses = std::max<std::uint64_t>(cost->mostPasses, static_cast<std::uint64_t>(pass) + 1);
        cost->bytes += wanted - loaded;
        loaded = wanted;
        const StructurePass read = ReadStructurePass(file.data(), static_cast<std::size_t>(loaded), file.size());
        if (read.needEnd == 0) return;
        wanted = NextStructurePrefix(read.needEnd, file.size(), plan.reads);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelquaro_structure_reach LIST\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<Plan> plans = {
        {"kFewStructureReads (a device)", kFewStructureReads},
        {"kFewStructureBytes (memory)", kFewStructureBytes},
        {"8 KiB, then 4 KiB blocks", {8192, 4096}},
        {"8 KiB, then 8 KiB blocks", {8192, 8192}},
    };
    std::vector<Cost> costs(plans.size());
    std::vector<std::uint64_t> reaches;
    std::vector<unsigned char> file;
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = list.find('\0', at);
        if (end == std::string::npos) end = list.size();
        const std::string path = list.substr(at, end - at);
        at = end + 1;
        if (!ReadWholeFile(path, &file) || file.empty()) continue;
        reaches.push_back(Reach(file));
        for (std::size_t p = 0; p < plans.size(); ++p) AddCost(file, plans[p], &costs[p]);
    }
    if (reaches.empty()) {
        std::fprintf(stderr, "pelquaro_structure_reach: no file read\n");
        return 1;
    }
    const double files = static_cast<double>(reaches.size());
    std::vector<std::uint64_t> sorted = reaches;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (const std::uint64_t reach : reaches) sum += static_cast<double>(reach);
    std::printf("how far the structure needs, %zu files (%.0f bytes on average):\n", reaches.size(), sum / files);
    for (const double q : {0.10, 0.25, 0.50, 0.75, 0.90, 0.95, 0.99}) {
        const std::size_t i =
            std::min(sorted.size() - 1, static_cast<std::size_t>(q * static_cast<double>(sorted.size())));
        std::printf("  %2.0f%% of files within %8llu bytes\n", q * 100, static_cast<unsigned long long>(sorted[i]));
    }
    for (const std::uint64_t bound : {2048u, 4096u, 8192u, 12288u, 16384u, 32768u, 262144u}) {
        const auto within = std::count_if(sorted.begin(), sorted.end(), [&](std::uint64_t r) { return r <= bound; });
        std::printf("  within %6llu bytes: %5.1f%%\n", static_cast<unsigned long long>(bound),
                    100.0 * static_cast<double>(within) / files);
    }
    std::printf("reading it in passes (first read, then whole blocks):\n");
    for (std::size_t p = 0; p < plans.size(); ++p) {
        std::printf("  %-30s %.3f reads, %8.0f bytes read per file; %.1f%% viewed; at most %llu passes\n",
                    plans[p].name, static_cast<double>(costs[p].reads) / files,
                    static_cast<double>(costs[p].bytes) / files, 100.0 * static_cast<double>(costs[p].mapped) / files,
                    static_cast<unsigned long long>(costs[p].mostPasses));
    }
    return 0;
}
