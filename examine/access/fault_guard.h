// Reading a mapped file can fault: when another program shortens the file
// while it is mapped, the pages past its new end no longer exist and a read
// of them raises SIGBUS (POSIX) instead of returning bytes; when the medium
// goes away (a card pulled, a share lost), Windows raises an in-page error.
// A guarded read ends early on such a fault instead of ending the process.
#pragma once

#include <cstddef>

// Calls `read(context)`. Returns true when it returned normally, false when a
// fault on reading an address inside [begin, begin + length) stopped it; any
// other fault is handled as it would be without the guard. A stopped call is
// left by a jump: `read` must not own anything that needs destroying, nor
// hold a lock, nor call ReadGuarded itself. Safe to use from several threads.
bool ReadGuarded(const void* begin, std::size_t length, void (*read)(void* context), void* context);

// The same with any callable object, called as read().
template <typename Read>
bool ReadGuarded(const void* begin, std::size_t length, Read& read) {
    return ReadGuarded(begin, length, [](void* context) { (*static_cast<Read*>(context))(); }, &read);
}
