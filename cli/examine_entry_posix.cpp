#include "cli/examine_entry.h"

Examination ExamineEntry(const Directory* directory, const std::string& name, const std::string& path,
                         PathPolicy policy, CountMethod method, Facts facts) {
    if (directory == nullptr) return Examine(path.c_str(), policy, method, facts);
    return ExamineAt(DescriptorOf(*directory), name.c_str(), path.c_str(), policy, method, facts);
}

std::optional<std::string> DialogPathOf(const std::string& path) { return path; }
