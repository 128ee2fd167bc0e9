// Which paths an opening takes, chosen by its caller: the dialog keeps its
// limit, the command line opens what the system opens.
#pragma once

#include <cstddef>

// The dialog's limit: paths of this many bytes or more, as given or in full
// form, cannot be opened under PathPolicy::kDialog.
inline constexpr std::size_t kMaxPathBytes = 260;

// Which paths an opening takes: a choice the caller makes for each opening.
enum class PathPolicy {
    // Whatever the system opens, at any length. On Windows the path is UTF-8
    // (WTF-8 for a name that is not valid UTF-16) and opened through the wide
    // API; a path joined beyond MAX_PATH still opens.
    kSystem,
    // The dialog's: a path of kMaxPathBytes bytes or more, as given or in
    // full form, cannot be opened. On Windows the path is in the ANSI code
    // page and opened as the dialog opens it (CFile).
    kDialog,
};
