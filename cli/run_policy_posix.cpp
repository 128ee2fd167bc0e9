// The run policy's part on POSIX: the signals that end a run, and the watch
// that ends one whose output is blocked.
#include "cli/run_policy.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <initializer_list>
#include <thread>

namespace {

volatile std::sig_atomic_t g_endSignal = 0;
// The handler's word to the watch (write(2) may be called in a handler).
int g_signalPipe[2] = {-1, -1};
std::atomic<int> g_endWaits{0};
using Clock = std::chrono::steady_clock;
std::atomic<Clock::rep> g_endWaitsEndedAt{0};  // when the last EndSignalWaits ended (Clock ticks)

void NoteEndSignal(int signal) {
    if (g_endSignal != 0) return;
    g_endSignal = signal;
    const int saved = errno;
    const char byte = 1;
    if (write(g_signalPipe[1], &byte, 1) < 0) {
    }
    errno = saved;
}

// Waits for an end signal; then gives the run 750 ms to end between two
// lines, and ends the process itself when it has not (its output
// blocked: a pipe nobody reads, a reader stopped with ^Z), whatever that
// output holds. An EndSignalWaits holds that end back, and the 750 ms count
// again from its end, for what it leaves to write.
void* WatchForEnd(void*) {
    char byte;
    for (;;) {
        const ssize_t got = read(g_signalPipe[0], &byte, 1);
        if (got == 1) break;
        if (got < 0 && errno == EINTR) continue;
        return nullptr;
    }
    const Clock::time_point signalled = Clock::now();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (g_endWaits.load() > 0) continue;
        const Clock::time_point waitsEnded{Clock::duration(g_endWaitsEndedAt.load())};
        if (Clock::now() - std::max(signalled, waitsEnded) >= std::chrono::milliseconds(750)) _exit(128 + g_endSignal);
    }
}

// The watch on a thread of its own, with a small stack; false when no
// thread can be started (the signals then end the run between two lines
// only).
bool StartWatch() {
    if (pipe(g_signalPipe) != 0) return false;
    for (const int end : g_signalPipe) fcntl(end, F_SETFD, FD_CLOEXEC);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t watch;
    const bool started = pthread_create(&watch, &attributes, WatchForEnd, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) {
        close(g_signalPipe[0]);
        close(g_signalPipe[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
    }
    return started;
}

}  // namespace

void CatchEndSignals() {
    StartWatch();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before;
        if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = NoteEndSignal;
        action.sa_flags = SA_RESTART;  // the line in hand is written whole
        sigfillset(&action.sa_mask);   // one handler at a time: the first signal is the one noted
        sigaction(signal, &action, nullptr);
    }
}

int EndSignal() { return g_endSignal; }

EndSignalWaits::EndSignalWaits() { ++g_endWaits; }
EndSignalWaits::~EndSignalWaits() {
    g_endWaitsEndedAt = Clock::now().time_since_epoch().count();
    --g_endWaits;
}
