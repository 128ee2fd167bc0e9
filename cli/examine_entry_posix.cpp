#include "cli/examine_entry.h"

#include <fcntl.h>

#include <cerrno>

#include "examine/access/mapped_file.h"

Examination ExamineEntry(const Directory* directory, const std::string& name, const std::string& path,
                         CountMethod method, Facts facts) {
    // Once per run: the command line never changes its current directory.
    static const std::string current = CurrentDirectory();
    if (path.empty() || (path[0] != '/' && current.empty())) {
        Examination cannotOpen;
        cannotOpen.method = FirstReading(method);
        cannotOpen.error = path.empty() ? ENOENT : ENAMETOOLONG;
        return cannotOpen;
    }
    return ExamineAt(directory != nullptr ? DescriptorOf(*directory) : AT_FDCWD, name.c_str(), path.c_str(),
                     FullPathLength(current, path.c_str()), method, facts);
}
