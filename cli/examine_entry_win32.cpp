#include "cli/examine_entry.h"

#include "base/handles_win32.h"
#include "base/wtf8.h"

// Windows opens by path. A file the walk found is opened by its long path,
// its name exactly as listed (LongPathOf); the dialog is given the path as
// it would be typed.
Examination ExamineEntry(const Directory* directory, const std::string& name, const std::string& path,
                         const ExamineSettings& settings, BytesFrom from) {
    if (settings.policy == PathPolicy::kSystem) {
        if (directory == nullptr) return Examine(path.c_str(), settings, from);
        const std::wstring wide = LongPathOf(*directory, name);
        return Examine(Wtf8FromUtf16(wide.data(), wide.size()).c_str(), settings, from);
    }
    const std::optional<std::string> typed = DialogPathOf(path);
    if (!typed) return NoDialogForm(settings.method);
    return Examine(typed->c_str(), settings, from);
}

// The dialog is an ANSI program: its path box holds text in the ANSI code
// page, and the name it opens is that text. Only a name the code page holds
// exactly has such a form; the system's "best fit" (a letter for its
// accented kin, '?' for the rest) would name another file, or none.
std::optional<std::string> DialogPathOf(const std::string& path) {
    std::wstring wide;
    if (!Utf16FromWtf8(path, &wide)) return std::nullopt;
    if (wide.empty()) return std::string();
    // Its path box is one line of typed text (and Windows names hold no
    // control character).
    for (const wchar_t unit : wide)
        if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F)) return std::nullopt;
    const int units = static_cast<int>(wide.size());
    // UTF-8 as the ANSI code page (a choice Windows 10 offers) takes
    // neither flag nor default character.
    const UINT codePage = GetACP();
    const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* const noteDefault = codePage == CP_UTF8 ? nullptr : &usedDefault;
    const int length = WideCharToMultiByte(codePage, flags, wide.data(), units, nullptr, 0, nullptr, noteDefault);
    if (length <= 0 || usedDefault) return std::nullopt;
    std::string ansi(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), units, ansi.data(), length, nullptr, noteDefault);
    // Read back, the bytes must give the same name (no character folded
    // into another on the way).
    std::wstring back(wide.size(), L'\0');
    const int backUnits = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, ansi.data(), length, back.data(), units);
    if (usedDefault || backUnits != units || back != wide) return std::nullopt;
    return ansi;
}
