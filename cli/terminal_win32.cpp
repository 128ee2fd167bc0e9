#include "cli/terminal.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>

#include "base/handles_win32.h"
#include "base/wtf8.h"

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void WriteBytesUnchanged(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

namespace {

// The console behind `stream`, or null when it goes elsewhere (a file, a
// pipe, the NUL device, which _isatty would call a terminal too).
HANDLE FindConsole(std::FILE* stream) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return nullptr;
    return handle;
}

// The standard streams keep their targets for the whole run.
HANDLE ConsoleOf(std::FILE* stream) {
    static const HANDLE out = FindConsole(stdout);
    static const HANDLE err = FindConsole(stderr);
    return stream == stdout ? out : stream == stderr ? err : FindConsole(stream);
}

}  // namespace

bool WriteText(std::FILE* stream, const std::string& text) {
    const HANDLE console = ConsoleOf(stream);
    if (console == nullptr) return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // What the stream holds goes first; the text then bypasses it.
    if (std::fflush(stream) != 0) return false;
    std::wstring wide;
    Utf16FromWtf8(text, &wide);  // a byte that is not UTF-8 shows as U+FFFD
    // In pieces: old consoles refuse a single large write.
    constexpr std::size_t kPiece = 8192;
    for (std::size_t done = 0; done < wide.size();) {
        std::size_t piece = std::min(kPiece, wide.size() - done);
        // A pair of surrogates is never cut in two.
        if (piece > 1 && done + piece < wide.size() && wide[done + piece - 1] >= 0xD800 &&
            wide[done + piece - 1] <= 0xDBFF) {
            --piece;
        }
        DWORD written = 0;
        if (!WriteConsoleW(console, wide.data() + done, static_cast<DWORD>(piece), &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}
