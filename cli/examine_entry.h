// Examining a file the walk found, or a path as the user gave it.
// Implemented per platform: examine_entry_posix.cpp, examine_entry_win32.cpp.
#pragma once

#include <string>

#include "cli/directory.h"
#include "examine/examination/examination.h"

// Examines the file `name` in `directory` (null: `path` as the user gave it),
// reached by `path`.
Examination ExamineEntry(const Directory* directory, const std::string& name, const std::string& path,
                         CountMethod method, Facts facts);
