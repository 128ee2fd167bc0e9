#include "cli/directory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "examine/handles_posix.h"

namespace {

EntryKind KindOf(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return EntryKind::kOther;
    if (S_ISDIR(info.st_mode)) return EntryKind::kDirectory;
    if (S_ISREG(info.st_mode)) return EntryKind::kFile;
    if (S_ISLNK(info.st_mode) && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return EntryKind::kFile;
    return EntryKind::kOther;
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

std::error_code ListDirectory(const std::string& directory, std::vector<DirectoryEntry>* entries) {
    entries->clear();
    const DirectoryStream stream(opendir(directory.c_str()));
    if (!stream) return std::error_code(errno, std::generic_category());
    while (const dirent* entry = readdir(stream.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        EntryKind kind;
        switch (entry->d_type) {
        case DT_DIR: kind = EntryKind::kDirectory; break;
        case DT_REG: kind = EntryKind::kFile; break;
        case DT_LNK:
        case DT_UNKNOWN: kind = KindOf(JoinPath(directory, name)); break;
        default: kind = EntryKind::kOther; break;
        }
        entries->push_back({name, kind});
    }
    std::sort(entries->begin(), entries->end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return {};
}
