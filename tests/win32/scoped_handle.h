// An owned handle for the Windows tests; folders and files come from
// tests/support/temp_dir.h.
#pragma once

#include <windows.h>

#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

// An owned handle of any kind closed with CloseHandle.
class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
    ~ScopedHandle() {
        if (valid()) CloseHandle(handle_);
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};
