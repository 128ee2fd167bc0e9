// Examining a file the walk found, or a path as the user gave it.
// Implemented per platform: examine_entry_posix.cpp, examine_entry_win32.cpp.
#pragma once

#include <cerrno>
#include <optional>
#include <string>

#include "cli/directory.h"
#include "cli/options.h"
#include "examine/examination/examination.h"

// How every file of a run is examined, built once from the options: --raw
// opens as the dialog does (its path limit, its code page), reads no camera
// and writes the dialog's lines; every other form opens what the system
// opens and reads the camera, which it shows.
struct RunSettings {
    ExamineSettings examine;
    bool dialogReport = false;  // each file's dialog lines are written (--raw)
};

inline RunSettings RunSettingsOf(const Options& options) {
    const bool raw = options.format == OutputFormat::kRaw;
    return {{raw ? PathPolicy::kDialog : PathPolicy::kSystem, options.method,
             raw ? Facts::kCountOnly : Facts::kWithCamera},
            raw};
}

// Examines the file `name` in `directory` (null: `path` as the user gave it),
// reached by `path`, as `settings` say, its bytes expected `from` a device
// or memory. Under PathPolicy::kDialog the path is first put in the form the
// dialog holds it (DialogPathOf): a name it has no form for cannot be opened.
Examination ExamineEntry(const Directory* directory, const std::string& name, const std::string& path,
                         const ExamineSettings& settings, BytesFrom from);

// `path` as the dialog holds a typed path: on POSIX its bytes; on Windows in
// the ANSI code page (936 on the systems the dialog is made for). Nothing
// when the dialog could not be given it: a control character (C0, DEL, C1;
// its path box is one line of typed text), or on Windows a character the code
// page has no form for.
std::optional<std::string> DialogPathOf(const std::string& path);

// The answer for a path DialogPathOf has no form for: it cannot be opened.
inline Examination NoDialogForm(CountMethod method) { return NothingRead(ExamineStatus::kCannotOpen, method, EILSEQ); }
