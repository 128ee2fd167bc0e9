#include "cli/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "base/handles_posix.h"

struct Directory {
    DirectoryStream stream;
    int descriptor() const { return dirfd(stream.get()); }
};

namespace {

std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

EntryKind KindOf(int directory, const char* name) {
    struct stat info;
    if (fstatat(directory, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::kOther;
    if (S_ISDIR(info.st_mode)) return EntryKind::kDirectory;
    if (S_ISREG(info.st_mode)) return EntryKind::kFile;
    if (S_ISLNK(info.st_mode) && fstatat(directory, name, &info, 0) == 0 && S_ISREG(info.st_mode)) return EntryKind::kFile;
    return EntryKind::kOther;
}

std::error_code Adopt(int descriptor, DirectoryRef* directory) {
    if (descriptor < 0) return LastError();
    DirectoryStream stream(fdopendir(descriptor));  // closes the descriptor from now on
    if (!stream) {
        const std::error_code error = LastError();
        close(descriptor);
        return error;
    }
    *directory = std::make_shared<Directory>(Directory{std::move(stream)});
    return {};
}

int OpenRetried(int at, const char* name, int flags) {
    int descriptor;
    do {
        descriptor = openat(at, name, flags);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

}  // namespace

bool IsDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (!directory.empty() && directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

bool IsOutOfDescriptors(const std::error_code& error) {
    return error == std::errc::too_many_files_open || error == std::errc::too_many_files_open_in_system;
}

bool DescriptorsRunLow(const DirectoryRef& directory) {
    // Descriptors are given lowest first: a high one means few are left.
    constexpr rlim_t kKeptForExamining = 8;
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    return static_cast<rlim_t>(directory->descriptor()) + kKeptForExamining >= limit.rlim_cur;
}

std::error_code OpenDirectory(const std::string& path, DirectoryRef* directory) {
    return Adopt(OpenRetried(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), directory);
}

std::error_code OpenSubdirectory(const DirectoryRef& parent, const std::string& name, const std::string&,
                                 DirectoryRef* directory) {
    return Adopt(OpenRetried(parent->descriptor(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC),
                 directory);
}

std::error_code ListDirectory(const DirectoryRef& directory, std::vector<DirectoryEntry>* entries) {
    entries->clear();
    DIR* const stream = directory->stream.get();
    rewinddir(stream);
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(stream);
        if (entry == nullptr) {
            if (errno != 0) {
                entries->clear();
                return LastError();
            }
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        EntryKind kind;
        switch (entry->d_type) {
        case DT_DIR: kind = EntryKind::kDirectory; break;
        case DT_REG: kind = EntryKind::kFile; break;
        case DT_LNK:
        case DT_UNKNOWN: kind = KindOf(directory->descriptor(), entry->d_name); break;
        default: kind = EntryKind::kOther; break;
        }
        entries->push_back({name, kind});
    }
    std::sort(entries->begin(), entries->end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return {};
}

int DescriptorOf(const Directory& directory) { return directory.descriptor(); }
