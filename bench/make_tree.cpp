// Writes a folder for bench/folder: many small files and a few large ones, in
// subfolders of 100, a third of them with a count entry somewhere.
//   pelquaro_make_tree DIR SMALL_FILES LARGE_FILES LARGE_MIB
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

const unsigned char kEntry[12] = {0x00, 0xA7, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x04, 0xD2};

bool WriteFile(const std::string& path, std::size_t size, bool withEntry, std::mt19937_64& random) {
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t word = random();
        for (std::size_t k = 0; k < 8 && i + k < size; ++k) bytes[i + k] = static_cast<unsigned char>(word >> (8 * k));
    }
    if (withEntry && size >= sizeof kEntry) {
        const std::size_t at = random() % (size - sizeof kEntry + 1);
        for (std::size_t k = 0; k < sizeof kEntry; ++k) bytes[at + k] = kEntry[k];
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: pelquaro_make_tree DIR SMALL_FILES LARGE_FILES LARGE_MIB\n");
        return 2;
    }
    const std::string root = argv[1];
    const long smallFiles = std::atol(argv[2]);
    const long largeFiles = std::atol(argv[3]);
    const std::size_t largeSize = static_cast<std::size_t>(std::atol(argv[4])) << 20;
    std::mt19937_64 random(3);
    mkdir(root.c_str(), 0755);
    for (long i = 0; i < smallFiles; ++i) {
        const std::string folder = root + "/d" + std::to_string(i / 100);
        if (i % 100 == 0) mkdir(folder.c_str(), 0755);
        const std::size_t size = 2048 + random() % (30 * 1024);
        if (!WriteFile(folder + "/f" + std::to_string(i) + ".jpg", size, i % 3 == 0, random)) return 1;
    }
    mkdir((root + "/large").c_str(), 0755);
    for (long i = 0; i < largeFiles; ++i) {
        if (!WriteFile(root + "/large/l" + std::to_string(i) + ".nef", largeSize, i % 2 == 0, random)) return 1;
    }
    return 0;
}
