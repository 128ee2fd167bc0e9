#include "cli/terminal.h"

#include <fcntl.h>
#include <io.h>

#include <csignal>

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void WriteBytesUnchanged(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

namespace {

volatile std::sig_atomic_t g_endSignal = 0;

void NoteEndSignal(int signal) { g_endSignal = signal; }

}  // namespace

void CatchEndSignals() {
    std::signal(SIGINT, NoteEndSignal);
    std::signal(SIGTERM, NoteEndSignal);
}

int EndSignal() { return g_endSignal; }
