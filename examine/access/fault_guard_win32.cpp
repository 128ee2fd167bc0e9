#include "examine/access/fault_guard.h"

#include <windows.h>

#include <cstdint>

// A read of a mapped view fails when the medium goes away (a card pulled, a
// share lost): Windows raises EXCEPTION_IN_PAGE_ERROR. Under Wine, a file
// shortened on the Linux side while it is mapped raises
// EXCEPTION_ACCESS_VIOLATION for the pages gone. Both are caught, by a
// vectored handler, only for a read inside the view of the guarded read
// running on the faulting thread; everything else is passed on untouched.
//
// How a stopped read is left: ReadGuarded captures its own registers
// (RtlCaptureContext) before calling `read`, and the handler hands those
// registers back to the system as the context to continue with. The thread
// then goes on just after the capture, in ReadGuarded's frame, with the stack
// and every register the calling convention preserves as they were there. No
// frame is unwound and nothing jumps out of the exception dispatcher: the
// system itself restores the context, as for any handler that fixes a fault,
// on i686 and x86_64 alike (MinGW's longjmp would unwind through SEH on
// x86_64, which a vectored handler must not start).

// The capture returns a second time when a stopped read resumes: the compiler
// must treat it as it treats setjmp.
extern "C" NTSYSAPI VOID NTAPI RtlCaptureContext(PCONTEXT context) __attribute__((returns_twice));

namespace {

struct Guard {
    CONTEXT resume;  // ReadGuarded's registers just after the capture
    std::uintptr_t begin;
    std::size_t length;
    volatile bool stopped;
#ifndef _WIN64
    // The frame-based handler chain (FS:[0]) at the capture, in case a read
    // stopped inside a function that had added to it.
    void* handlers;
#endif
};

#ifndef _WIN64
// FS:[0], the head of the chain (NtCurrentTeb's inline form trips GCC's
// bounds warning).
void* HandlerChain() {
    void* head;
    asm volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}
void SetHandlerChain(void* head) { asm volatile("movl %0, %%fs:0" : : "r"(head) : "memory"); }
#endif

// The thread-local slot holding the guard of the read running on each
// thread. A system slot, not thread_local: reading it from the handler
// allocates nothing and takes no lock, whatever the faulting code held.
DWORD g_slot = TLS_OUT_OF_INDEXES;

bool IsGuardedFault(const Guard* guard, const EXCEPTION_RECORD* fault) {
    if (guard == nullptr) return false;
    if (fault->ExceptionCode != EXCEPTION_IN_PAGE_ERROR && fault->ExceptionCode != EXCEPTION_ACCESS_VIOLATION) {
        return false;
    }
    // Information: 0 for a read (1 write, 8 execute), then the address.
    if (fault->NumberParameters < 2 || fault->ExceptionInformation[0] != 0) return false;
    const std::uintptr_t address = fault->ExceptionInformation[1];
    return address >= guard->begin && address - guard->begin < guard->length;
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* exception) {
    const DWORD lastError = GetLastError();  // TlsGetValue clears it
    Guard* const guard = static_cast<Guard*>(TlsGetValue(g_slot));
    SetLastError(lastError);
    if (!IsGuardedFault(guard, exception->ExceptionRecord)) return EXCEPTION_CONTINUE_SEARCH;
    TlsSetValue(g_slot, nullptr);
    guard->stopped = true;
    *exception->ContextRecord = guard->resume;
    return EXCEPTION_CONTINUE_EXECUTION;
}

bool Install() {
    g_slot = TlsAlloc();
    // First in line: it claims only the faults of guarded reads.
    return g_slot != TLS_OUT_OF_INDEXES && AddVectoredExceptionHandler(1, OnException) != nullptr;
}

}  // namespace

bool ReadGuarded(const void* begin, std::size_t length, void (*read)(void* context), void* context) {
    static const bool installed = Install();
    if (!installed) {
        read(context);
        return true;
    }
    Guard guard;
    guard.begin = reinterpret_cast<std::uintptr_t>(begin);
    guard.length = length;
    guard.stopped = false;
#ifndef _WIN64
    guard.handlers = HandlerChain();
#endif
    RtlCaptureContext(&guard.resume);
    if (guard.stopped) {
#ifndef _WIN64
        SetHandlerChain(guard.handlers);
#endif
        return false;
    }
    TlsSetValue(g_slot, &guard);
    read(context);
    TlsSetValue(g_slot, nullptr);
    return true;
}
