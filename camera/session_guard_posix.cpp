#include "camera/session_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define PELQUARO_SANITIZED 1
#endif

namespace {

// A sanitizer's report goes to standard error: while the library's lines
// are kept, to the user's.
void SanitizerReportsTo(int descriptor) {
#ifdef PELQUARO_SANITIZED
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(descriptor)));
#else
    (void)descriptor;
#endif
}

// An unnamed file for what the library writes, gone when closed.
FileDescriptor AnonymousFile() {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder != nullptr && *folder != 0 ? folder : "/tmp") + "/pelquaro-XXXXXX";
    FileDescriptor file(mkstemp(pattern.data()));
    if (file) {
        unlink(pattern.c_str());
        fcntl(file.get(), F_SETFD, FD_CLOEXEC);
    }
    return file;
}

}  // namespace

SessionGuard::SessionGuard(bool keepLibraryLines) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    pipeIgnored_ = sigaction(SIGPIPE, &ignore, &pipeBefore_) == 0;
    if (!keepLibraryLines) return;
    // Where anything fails the library's lines reach standard error as before.
    FileDescriptor kept = AnonymousFile();
    if (!kept) return;
    std::fflush(stderr);
    FileDescriptor saved(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3));
    if (!saved || dup2(kept.get(), STDERR_FILENO) < 0) return;
    userStderr_ = std::move(saved);
    kept_ = std::move(kept);
    SanitizerReportsTo(userStderr_.get());
}

SessionGuard::~SessionGuard() {
    if (userStderr_) {
        std::fflush(stderr);
        dup2(userStderr_.get(), STDERR_FILENO);
        SanitizerReportsTo(STDERR_FILENO);
    }
    if (pipeIgnored_) sigaction(SIGPIPE, &pipeBefore_, nullptr);
}

std::string SessionGuard::TakeLibraryLine() {
    struct stat kept;
    if (!kept_ || fstat(kept_.get(), &kept) != 0 || kept.st_size <= taken_) return {};
    // A line is short: the end of what is new holds the last one.
    char end[1024];
    const off_t from = std::max(taken_, kept.st_size - static_cast<off_t>(sizeof end));
    const ssize_t got = pread(kept_.get(), end, static_cast<std::size_t>(kept.st_size - from), from);
    taken_ = kept.st_size;
    std::string text(end, got > 0 ? static_cast<std::size_t>(got) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const std::size_t lineStart = text.rfind('\n');
    return lineStart == std::string::npos ? text : text.substr(lineStart + 1);
}
