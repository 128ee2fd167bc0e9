// The run policy's part on Windows: the signals that end a run. A run whose
// output is blocked is not ended for it here.
#include "cli/run_policy.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t g_endSignal = 0;

void NoteEndSignal(int signal) { g_endSignal = signal; }

}  // namespace

void CatchEndSignals() {
    std::signal(SIGINT, NoteEndSignal);
    std::signal(SIGTERM, NoteEndSignal);
}

int EndSignal() { return g_endSignal; }

EndSignalWaits::EndSignalWaits() {}
EndSignalWaits::~EndSignalWaits() {}
