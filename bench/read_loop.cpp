// The speed of reading a file: read() in pieces of 1 MiB, each searched with
// one memchr for the byte 0xA7, nothing else; bench/library times
// `pelquaro --raw` on a large file against it.
//   pelquaro_read_loop FILE
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelquaro_read_loop FILE\n");
        return 2;
    }
    const int file = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        std::fprintf(stderr, "pelquaro_read_loop: cannot open %s: %s\n", argv[1], std::strerror(errno));
        return 2;
    }
    std::vector<unsigned char> piece(std::size_t(1) << 20);
    unsigned long found = 0;
    for (ssize_t got; (got = read(file, piece.data(), piece.size())) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            std::fprintf(stderr, "pelquaro_read_loop: cannot read %s: %s\n", argv[1], std::strerror(errno));
            return 2;
        }
        if (std::memchr(piece.data(), 0xA7, static_cast<std::size_t>(got)) != nullptr) ++found;
    }
    close(file);
    return found == static_cast<unsigned long>(-1);
}
