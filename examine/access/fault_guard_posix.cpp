#include "examine/access/fault_guard.h"

#include <setjmp.h>
#include <signal.h>

#include <cstdint>
#include <mutex>

namespace {

struct Guard {
    sigjmp_buf jump;
    std::uintptr_t begin;
    std::size_t length;
};

// The guard of the read running on this thread, if any. Static TLS: safe to
// read in a signal handler.
thread_local Guard* volatile t_guard = nullptr;

// What SIGBUS did before the guard was installed: it still does that for
// every fault that is not a guarded read's.
struct sigaction g_previous;
std::once_flag g_installed;

bool IsGuardedFault(const Guard* guard, const siginfo_t* info) {
    // si_code <= 0: sent by a program (kill, raise), not raised by a read.
    if (guard == nullptr || info->si_code <= 0) return false;
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    return address >= guard->begin && address - guard->begin < guard->length;
}

void OnBusError(int signal, siginfo_t* info, void* context) {
    Guard* const guard = t_guard;
    if (IsGuardedFault(guard, info)) {
        t_guard = nullptr;
        siglongjmp(guard->jump, 1);
    }
    if (g_previous.sa_flags & SA_SIGINFO) {
        g_previous.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previous.sa_handler == SIG_IGN && info->si_code <= 0) return;
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
        return;
    }
    // The default action (a fault cannot be ignored): end the process by the
    // signal once this handler returns and unblocks it.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGBUS, &fallback, nullptr);
    raise(SIGBUS);
}

void Install() {
    sigaction(SIGBUS, nullptr, &g_previous);
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, nullptr);
}

}  // namespace

bool ReadGuarded(const void* begin, std::size_t length, void (*read)(void* context), void* context) {
    std::call_once(g_installed, Install);
    Guard guard;
    guard.begin = reinterpret_cast<std::uintptr_t>(begin);
    guard.length = length;
    // Saves the signal mask, so that the jump out of the handler unblocks SIGBUS.
    if (sigsetjmp(guard.jump, 1) != 0) return false;
    t_guard = &guard;
    read(context);
    t_guard = nullptr;
    return true;
}
