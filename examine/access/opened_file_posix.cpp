#include "examine/access/opened_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "examine/access/fault_guard.h"

void (*g_betweenCheckAndOpen)() = nullptr;

namespace {

#ifdef RUSAGE_THREAD
// The page faults the calling thread has taken so far.
long FaultsOfThisThread() {
    struct rusage usage;
    if (getrusage(RUSAGE_THREAD, &usage) != 0) return -1;
    return usage.ru_minflt + usage.ru_majflt;
}

// Whether the system gives the view at `view` its pages in large pieces:
// touching a MiB of it takes a fault or two where the page cache holds the
// file in large folios (a view then reads it fastest, copying nothing), and
// one for every few pages where it holds them one by one (reading the file
// in pieces then costs less than the faults), or where the pages come from
// a device. The MiB is the middle one: reading ahead, the system starts with
// small folios. A file shortened meanwhile faults here; its view is kept,
// and the reading of it sees the bytes gone.
bool ViewComesInLargePieces(const unsigned char* view, std::size_t size) {
    constexpr std::size_t kProbeBytes = 1 << 20;
    constexpr long kMostFaults = 4;
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0 || size < 2 * kProbeBytes) return true;
    const std::size_t begin = size / 2 / static_cast<std::size_t>(page) * static_cast<std::size_t>(page);
    const long before = FaultsOfThisThread();
    if (before < 0) return true;
    volatile unsigned char seen = 0;  // so that the pages are read
    auto touch = [&] {
        for (std::size_t at = begin; at < begin + kProbeBytes; at += static_cast<std::size_t>(page))
            seen = seen ^ view[at];
    };
    if (!ReadGuarded(view, size, touch)) return true;
    const long after = FaultsOfThisThread();
    return after >= before && after - before <= kMostFaults;
}
#endif

template <typename Call>
int RetriedOnSignal(Call call) {
    int result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

// Opens what `name` leads to for reading only when it is a regular file, and
// opens nothing else on the way: opening a device can act on it (a tape
// rewinds), opening a FIFO wakes a writer waiting for a reader. `info` is
// what was opened.
FileDescriptor OpenRegularFile(int directory, const char* name, struct stat* info, int* error) {
#ifdef O_PATH
    // Linux: an O_PATH descriptor holds whatever the name leads to without
    // opening it. Once fstat says that object is a regular file, the object
    // itself, not the name (which may lead elsewhere by now), is opened for
    // reading through /proc/self/fd, without waiting: a file another program
    // holds a lease on (a file server's) would hold the open until the
    // system breaks the lease (45 s by default); it fails at once instead
    // (EWOULDBLOCK), as every opening here does.
    FileDescriptor handle(RetriedOnSignal([&] { return openat(directory, name, O_PATH | O_CLOEXEC); }));
    if (!handle) {
        *error = errno;
        return {};
    }
    if (fstat(handle.get(), info) != 0) {
        *error = errno;
        return {};
    }
    if (!S_ISREG(info->st_mode)) {
        *error = S_ISDIR(info->st_mode) ? EISDIR : kNotRegularFile;
        return {};
    }
    if (g_betweenCheckAndOpen) g_betweenCheckAndOpen();
    char self[48];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", handle.get());
    FileDescriptor reopened(RetriedOnSignal([&] { return open(self, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }));
    if (reopened || errno != ENOENT) {
        if (!reopened) *error = errno;
        return reopened;
    }
    // No /proc: the check below, as on systems without O_PATH.
#endif
    // macOS and others have no O_PATH: a name is checked first, and the
    // descriptor again after opening; O_NONBLOCK keeps a FIFO put in place
    // meanwhile from blocking, O_NOCTTY a terminal from becoming ours.
    if (fstatat(directory, name, info, 0) != 0) {
        *error = errno;
        return {};
    }
    if (!S_ISREG(info->st_mode)) {
        *error = S_ISDIR(info->st_mode) ? EISDIR : kNotRegularFile;
        return {};
    }
    if (g_betweenCheckAndOpen) g_betweenCheckAndOpen();
    FileDescriptor file(RetriedOnSignal([&] { return openat(directory, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }));
    if (!file) {
        *error = errno;
        return {};
    }
    if (fstat(file.get(), info) != 0 || !S_ISREG(info->st_mode)) {
        *error = kNotRegularFile;
        return {};
    }
    return file;
}

// Opens `name`, which its directory listed as a regular file a moment ago
// and most likely still is one: one open that follows no link and waits for
// nothing (a FIFO put in its place meanwhile opens at once, a terminal does
// not become ours), then fstat says what was opened. Half the calls of the
// careful opening above. A name that fails to open so, a link put in its
// place among them, takes the careful opening, which says why.
FileDescriptor OpenListedFile(int directory, const char* name, struct stat* info, int* error) {
    FileDescriptor file(RetriedOnSignal(
        [&] { return openat(directory, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC); }));
    if (!file) return OpenRegularFile(directory, name, info, error);
    if (fstat(file.get(), info) != 0) {
        *error = errno;
        return {};
    }
    if (!S_ISREG(info->st_mode)) {
        *error = S_ISDIR(info->st_mode) ? EISDIR : kNotRegularFile;
        return {};
    }
    return file;
}

// The current directory, or "" when it cannot be had.
std::string CurrentDirectory() {
    std::string directory(256, '\0');
    while (getcwd(directory.data(), directory.size()) == nullptr) {
        if (errno != ERANGE) return "";
        directory.resize(directory.size() * 2);
    }
    directory.resize(std::strlen(directory.c_str()));
    return directory;
}

// The length of the full form of `path`: a relative path joined to
// `currentDirectory`, then "." and ".." removed by their spelling alone
// (links are not resolved), as Windows forms a full path.
std::size_t FullPathLength(const std::string& currentDirectory, const char* path) {
    const std::string joined = path[0] == '/' ? std::string(path) : currentDirectory + "/" + path;
    std::vector<std::pair<std::size_t, std::size_t>> parts;  // start and length of each name kept
    for (std::size_t start = 0; start <= joined.size();) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        const std::size_t length = end - start;
        if (length == 2 && joined.compare(start, 2, "..") == 0) {
            if (!parts.empty()) parts.pop_back();
        } else if (length != 0 && !(length == 1 && joined[start] == '.')) {
            parts.emplace_back(start, length);
        }
        start = end + 1;
    }
    std::size_t length = 0;
    for (const auto& part : parts) length += 1 + part.second;
    if (parts.empty()) length = 1;  // "/"
    if (!joined.empty() && joined.back() == '/' && !parts.empty()) ++length;
    return length;
}

// The dialog's limit (PathPolicy::kDialog): `path` and its full form stay
// under kMaxPathBytes. Otherwise the errno value that says why not.
int DialogPathError(const char* path) {
    if (std::strlen(path) >= kMaxPathBytes) return ENAMETOOLONG;
    std::string directory;
    if (path[0] != '/') {
        directory = CurrentDirectory();
        if (directory.empty()) return errno != 0 ? errno : ENOENT;
    }
    return FullPathLength(directory, path) >= kMaxPathBytes ? ENAMETOOLONG : 0;
}

}  // namespace

const unsigned char* OpenedFile::data() const { return static_cast<const unsigned char*>(view_.get().address); }

std::size_t OpenedFile::viewSize() const { return view_.get().length; }

OpenStatus OpenedFile::Open(const char* path, PathPolicy policy, FileUse use) {
    if (path == nullptr) path = "";
    return OpenNamed(AT_FDCWD, path, path, policy, use, false);
}

OpenStatus OpenedFile::OpenAt(int directory, const char* name, const char* path, PathPolicy policy, FileUse use) {
    return OpenNamed(directory, name, path, policy, use, true);
}

OpenStatus OpenedFile::OpenNamed(int directory, const char* name, const char* path, PathPolicy policy, FileUse use,
                                 bool listed) {
    *this = OpenedFile();  // whatever was open before goes first
    if (name[0] == '\0' || path[0] == '\0') {
        error_ = ENOENT;
        return OpenStatus::kCannotOpen;
    }
    if (policy == PathPolicy::kDialog) {
        error_ = DialogPathError(path);
        if (error_ != 0) return OpenStatus::kCannotOpen;
    }
    struct stat info;
    file_ = listed ? OpenListedFile(directory, name, &info, &error_) : OpenRegularFile(directory, name, &info, &error_);
    if (!file_) return OpenStatus::kCannotOpen;

    if (info.st_size <= 0) return OpenStatus::kEmpty;
    fileSize_ = static_cast<std::uint64_t>(info.st_size);
    if (use == FileUse::kFewBytes || use == FileUse::kFewCachedBytes) {
        // Reading ahead, the system would read much of a photo from the
        // device to give the few blocks that hold its structure; and reading
        // those blocks costs less than mapping and unmapping the whole file.
#ifdef POSIX_FADV_RANDOM  // macOS has no posix_fadvise: it reads ahead as it will
        if (use == FileUse::kFewBytes) posix_fadvise(file_.get(), 0, 0, POSIX_FADV_RANDOM);
#endif
        return OpenStatus::kOpened;
    }
#ifdef RUSAGE_THREAD
    if (use == FileUse::kEveryByteRead && fileSize_ >= kReadInPiecesFrom && fileSize_ < kProbedFrom)
        return OpenStatus::kOpened;
#endif
    // A file larger than the address space, or a mapping refused (a limit on
    // the address space, a file system that cannot map), is read in pieces.
    if (fileSize_ > static_cast<std::uint64_t>(SIZE_MAX)) return OpenStatus::kOpened;
    const std::size_t size = static_cast<std::size_t>(fileSize_);
    void* view = mmap(nullptr, size, PROT_READ, MAP_SHARED, file_.get(), 0);
    if (view == MAP_FAILED) return OpenStatus::kOpened;
    view_ = MappedView({view, size});
    madvise(view, size, MADV_SEQUENTIAL);
#ifdef RUSAGE_THREAD
    if (use == FileUse::kEveryByteRead && fileSize_ >= kProbedFrom &&
        !ViewComesInLargePieces(static_cast<const unsigned char*>(view), size)) {
        view_ = MappedView();
        return OpenStatus::kOpened;
    }
#endif
    return OpenStatus::kMapped;
}
