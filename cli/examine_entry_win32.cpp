#include "cli/examine_entry.h"

// Windows opens by path: a directory found by the walk is only a prefix.
Examination ExamineEntry(const Directory*, const std::string&, const std::string& path, CountMethod method,
                         Facts facts) {
    return Examine(path.c_str(), method, facts);
}
