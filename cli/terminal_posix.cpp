#include "cli/terminal.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

void WriteBytesUnchanged(std::FILE*) {}

bool WriteText(std::FILE* stream, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

namespace {

volatile std::sig_atomic_t g_endSignal = 0;

void NoteEndSignal(int signal) { g_endSignal = signal; }

}  // namespace

void CatchEndSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before;
        if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = NoteEndSignal;
        action.sa_flags = SA_RESTART;  // the line in hand is written whole
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

int EndSignal() { return g_endSignal; }
