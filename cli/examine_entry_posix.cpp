#include "cli/examine_entry.h"

#include <fcntl.h>

Examination ExamineEntry(const Directory* directory, const std::string& name, const std::string& path,
                         PathPolicy policy, CountMethod method, Facts facts) {
    return ExamineAt(directory != nullptr ? DescriptorOf(*directory) : AT_FDCWD, name.c_str(), path.c_str(), policy,
                     method, facts);
}

std::optional<std::string> DialogPathOf(const std::string& path) { return path; }
