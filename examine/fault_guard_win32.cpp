#include "examine/fault_guard.h"

// On Windows a file cannot be shortened while a view of it is mapped (the
// system refuses with ERROR_USER_MAPPED_FILE), and the examination opens it
// without sharing, so the fault the POSIX guard catches does not arise here.
// A read can still fail when the medium itself goes away (an in-page error);
// that is not caught.
bool ReadGuarded(const void*, std::size_t, void (*read)(void* context), void* context) {
    read(context);
    return true;
}
