// Who holds a camera's device node, asked while memory runs out: whatever
// allocation fails, every folder of /proc the search opened is closed again.
// The allocations are counted and made to fail here, by this program's own
// operator new.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "camera/usb_device.h"

namespace {

long g_allocations = 0;     // made since the count was last set to 0
long g_failAllocation = 0;  // the one of them that fails, or 0: none

void* Allocate(std::size_t size) {
    if (++g_allocations == g_failAllocation) throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

// The descriptors this process has open.
std::size_t OpenDescriptors() {
    std::size_t open = 0;
    DIR* descriptors = opendir("/proc/self/fd");
    if (descriptors == nullptr) return 0;
    while (readdir(descriptors) != nullptr) ++open;
    closedir(descriptors);
    return open;
}

}  // namespace

// Every form of new and delete, so that each pair meets here (the
// sanitizers' own would otherwise free what malloc gave).
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace {

TEST(UsbDevice, WhoHoldsItClosesItsFoldersWhenMemoryRunsOut) {
    const std::string node = "/dev/null";  // held by many processes, as a camera's node may be
    g_allocations = 0;
    ProgramsHolding(node);
    const long allocations = g_allocations;
    ASSERT_GT(allocations, 0);
    const std::size_t before = OpenDescriptors();
    // The first allocations, and 64 spread over the rest: most of them are
    // made while both folders are open.
    for (long step = 0; step < 80; ++step) {
        const long fail = step < 16 ? step + 1 : 1 + (step - 16) * allocations / 64;
        g_allocations = 0;
        g_failAllocation = fail;
        bool failed = false;
        try {
            ProgramsHolding(node);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        g_failAllocation = 0;
        if (!failed) continue;  // fewer allocations this time (a process ended)
        EXPECT_EQ(OpenDescriptors(), before) << "allocation " << fail << " of " << allocations << " failed";
    }
}

}  // namespace
