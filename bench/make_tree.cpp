// Writes a folder for bench/folder: many small files and a few large ones, in
// subfolders of 100, a third of them with a count entry somewhere; or the
// photo library, COPIES copies of the photos in the folders given (their
// regular files but the READMEs and manifests), each copy in a subfolder.
//   pelquaro_make_tree DIR SMALL_FILES LARGE_FILES LARGE_MIB
//   pelquaro_make_tree --photos DIR COPIES FOLDER...
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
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

bool ReadFile(const std::string& path, std::vector<unsigned char>* bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes->clear();
    unsigned char piece[1 << 16];
    for (std::size_t got; (got = std::fread(piece, 1, sizeof piece, file)) > 0;)
        bytes->insert(bytes->end(), piece, piece + got);
    const bool read = !std::ferror(file);
    std::fclose(file);
    return read;
}

bool EndsWith(const std::string& name, const char* end) {
    const std::string tail(end);
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// The photos of `folder` (sorted by name), as paths.
std::vector<std::string> PhotosIn(const std::string& folder) {
    std::vector<std::string> photos;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return photos;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        const std::string path = folder + "/" + name;
        struct stat info;
        if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (EndsWith(name, ".md") || EndsWith(name, ".tsv")) continue;
        photos.push_back(path);
    }
    closedir(listing);
    std::sort(photos.begin(), photos.end());
    return photos;
}

int WritePhotos(const std::string& root, long copies, char** folders, int folderCount) {
    std::vector<std::string> photos;
    for (int i = 0; i < folderCount; ++i) {
        const std::vector<std::string> found = PhotosIn(folders[i]);
        photos.insert(photos.end(), found.begin(), found.end());
    }
    if (photos.empty()) {
        std::fprintf(stderr, "pelquaro_make_tree: no photo found\n");
        return 1;
    }
    mkdir(root.c_str(), 0755);
    std::vector<unsigned char> bytes;
    for (const std::string& photo : photos) {
        if (!ReadFile(photo, &bytes)) return 1;
        const std::string name = photo.substr(photo.rfind('/') + 1);
        for (long copy = 0; copy < copies; ++copy) {
            const std::string folder = root + "/c" + std::to_string(copy);
            mkdir(folder.c_str(), 0755);
            std::FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
            if (file == nullptr) return 1;
            const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
            if (std::fclose(file) != 0 || !written) return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "--photos")
        return WritePhotos(argv[2], std::atol(argv[3]), argv + 4, argc - 4);
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: pelquaro_make_tree DIR SMALL_FILES LARGE_FILES LARGE_MIB\n"
                     "       pelquaro_make_tree --photos DIR COPIES FOLDER...\n");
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
