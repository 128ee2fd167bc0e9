// The floor under any reader of many small files: each file of a list opened,
// its first 16 KiB read with one pread, closed. Nothing else (no walk, no
// threads, no output), so three system calls per file; bench/folder times
// `pelquaro -r` against it.
//   pelquaro_floor LIST    LIST: the paths, each ended by a NUL byte (find -print0)
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelquaro_floor LIST\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) {
        std::fprintf(stderr, "pelquaro_floor: cannot read %s\n", argv[1]);
        return 2;
    }
    static unsigned char block[16 * 1024];
    unsigned long files = 0, failed = 0, bytes = 0;
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = list.find('\0', at);
        if (end == std::string::npos) end = list.size();
        const std::string path = list.substr(at, end - at);
        at = end + 1;
        ++files;
        const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0) {
            ++failed;
            continue;
        }
        const ssize_t got = pread(file, block, sizeof block, 0);
        if (got > 0) bytes += static_cast<unsigned long>(got);
        close(file);
    }
    if (failed != 0) {
        std::fprintf(stderr, "pelquaro_floor: %lu of %lu files could not be opened\n", failed, files);
        return 1;
    }
    return bytes == 0 && files != 0;
}
