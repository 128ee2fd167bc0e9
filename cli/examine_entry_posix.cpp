#include "cli/examine_entry.h"

Examination ExamineEntry(const Directory* directory, const std::string& name, const std::string& path,
                         PathPolicy policy, CountMethod method, Facts facts, BytesFrom from) {
    if (directory == nullptr) return Examine(path.c_str(), policy, method, facts, from);
    return ExamineAt(DescriptorOf(*directory), name.c_str(), path.c_str(), policy, method, facts, from);
}

std::optional<std::string> DialogPathOf(const std::string& path) { return path; }
