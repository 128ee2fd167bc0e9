// The fault guard on Windows: a failed read inside the guarded view stops the
// read, every other fault goes on to the handlers after it. (Files shortened
// while examined: tests/dialog/hardening_test.cpp.)
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "examine/access/fault_guard.h"
#include "tests/win32/scoped_handle.h"

namespace {

// Last in line, while a test runs: what the guard passed on. It lets the
// thread go on (committing the page a real read faulted on) instead of
// ending the process.
struct PassedOn {
    int count = 0;
    DWORD code = 0;
    std::uintptr_t address = 0;
} g_passedOn;

LONG CALLBACK CatchPassedOn(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* fault = exception->ExceptionRecord;
    if (fault->ExceptionCode != EXCEPTION_IN_PAGE_ERROR && fault->ExceptionCode != EXCEPTION_ACCESS_VIOLATION) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    ++g_passedOn.count;
    g_passedOn.code = fault->ExceptionCode;
    g_passedOn.address = fault->ExceptionInformation[1];
    VirtualAlloc(reinterpret_cast<void*>(g_passedOn.address), 1, MEM_COMMIT, PAGE_READONLY);
    return EXCEPTION_CONTINUE_EXECUTION;
}

class CatchingPassedOn {
public:
    CatchingPassedOn() : handler_(AddVectoredExceptionHandler(0, CatchPassedOn)) { g_passedOn = PassedOn(); }
    ~CatchingPassedOn() { RemoveVectoredExceptionHandler(handler_); }

private:
    void* handler_;
};

// Reserved address space, no page committed: reading it is a real access violation.
class Reserved {
public:
    static constexpr std::size_t kSize = 1 << 16;
    Reserved() : base_(static_cast<char*>(VirtualAlloc(nullptr, kSize, MEM_RESERVE, PAGE_NOACCESS))) {}
    ~Reserved() { VirtualFree(base_, 0, MEM_RELEASE); }
    const char* base() const { return base_; }

private:
    char* base_;
};

enum class Fault { kRaisedInPageRead, kRaisedAccessViolationWrite, kRealRead };

struct GuardCase {
    const char* name;
    Fault fault;
    bool insideView;
    bool stopped;  // else passed on
};

class FaultGuardTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(FaultGuardTest, StopsOnlyReadsFailingInsideTheView) {
    const GuardCase& row = GetParam();
    const Reserved reserved;
    ASSERT_NE(reserved.base(), nullptr);
    static const char elsewhere[64] = {};
    // The view: the reserved range itself, or a buffer elsewhere.
    const char* view = row.insideView ? reserved.base() : elsewhere;
    const std::size_t viewLength = row.insideView ? Reserved::kSize : sizeof elsewhere;
    const char* target = reserved.base() + 3 * 4096 + 17;

    const CatchingPassedOn catching;
    bool finished = false;
    auto read = [&] {
        if (row.fault == Fault::kRealRead) {
            (void)*static_cast<const volatile char*>(target);
        } else {
            const ULONG_PTR information[3] = {row.fault == Fault::kRaisedInPageRead ? 0u : 1u,
                                              reinterpret_cast<ULONG_PTR>(target),
                                              static_cast<ULONG_PTR>(0xC000009DL)};  // device not connected
            RaiseException(row.fault == Fault::kRaisedInPageRead ? EXCEPTION_IN_PAGE_ERROR : EXCEPTION_ACCESS_VIOLATION,
                           0, 3, information);
        }
        finished = true;
    };
    // Twice: a stopped read leaves the guard ready for the next one.
    for (int round = 0; round < 2; ++round) {
        finished = false;
        g_passedOn = PassedOn();
        EXPECT_EQ(ReadGuarded(view, viewLength, read), !row.stopped) << "round " << round;
        EXPECT_EQ(finished, !row.stopped);
        EXPECT_EQ(g_passedOn.count, row.stopped ? 0 : 1);
        if (!row.stopped) {
            EXPECT_EQ(g_passedOn.address, reinterpret_cast<std::uintptr_t>(target));
        }
        if (row.fault == Fault::kRealRead && !row.stopped) {
            VirtualFree(const_cast<char*>(target - 17), 4096, MEM_DECOMMIT);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultGuardTest,
    ::testing::Values(
        // The medium gone (Windows), a page of a shortened file (Wine): the read stops.
        GuardCase{"InPageErrorInside", Fault::kRaisedInPageRead, true, true},
        GuardCase{"AccessViolationInside", Fault::kRealRead, true, true},
        // Anything else still reaches the handlers after the guard, and so ends the process as before.
        GuardCase{"InPageErrorOutside", Fault::kRaisedInPageRead, false, false},
        GuardCase{"AccessViolationOutside", Fault::kRealRead, false, false},
        GuardCase{"WriteInside", Fault::kRaisedAccessViolationWrite, true, false}),
    [](const ::testing::TestParamInfo<GuardCase>& param) { return std::string(param.param.name); });

// A read guarded on one thread does not cover another thread's faults in the same view.
struct OtherThread {
    const Reserved* reserved;
    HANDLE guarding, faulted;
    bool result;
};

DWORD WINAPI GuardWhileTheOtherFaults(void* parameter) {
    OtherThread& other = *static_cast<OtherThread*>(parameter);
    auto wait = [&] { SignalObjectAndWait(other.guarding, other.faulted, INFINITE, FALSE); };
    other.result = ReadGuarded(other.reserved->base(), Reserved::kSize, wait);
    return 0;
}

TEST(Win32FaultGuard, GuardsOnlyItsOwnThread) {
    const Reserved reserved;
    const CatchingPassedOn catching;
    const ScopedHandle guarding(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    const ScopedHandle faulted(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    OtherThread other{&reserved, guarding.get(), faulted.get(), false};
    const ScopedHandle thread(CreateThread(nullptr, 0, GuardWhileTheOtherFaults, &other, 0, nullptr));
    ASSERT_TRUE(thread.valid());
    WaitForSingleObject(guarding.get(), INFINITE);
    (void)*static_cast<const volatile char*>(reserved.base() + 100);
    SetEvent(faulted.get());
    WaitForSingleObject(thread.get(), INFINITE);
    EXPECT_EQ(g_passedOn.count, 1);
    EXPECT_TRUE(other.result);
}

}  // namespace
