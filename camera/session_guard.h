// What a camera session holds of the process while it is open, and gives
// back when it ends. libgphoto2 writes to a PTP/IP camera's sockets with
// plain write(): to a camera that dropped the connection that raises
// SIGPIPE, which would end the program without a word, so SIGPIPE is
// ignored (the write then fails and the library returns an error). Over
// the network the library also prints its own lines on standard error
// (perror: "read PTPIPHeader: Connection reset by peer"); those are kept
// from the user, and the last one is offered for the message that explains
// the failure. Implemented per platform (session_guard_posix.cpp).
// Internal to camera/.
#pragma once

#include <signal.h>

#include <string>

#include "base/handles_posix.h"

class SessionGuard {
public:
    // `keepLibraryLines`: standard error goes to a file of its own meanwhile.
    explicit SessionGuard(bool keepLibraryLines);
    ~SessionGuard();
    SessionGuard(const SessionGuard&) = delete;
    SessionGuard& operator=(const SessionGuard&) = delete;

    // The last line the library wrote on standard error since the last
    // call, or empty.
    std::string TakeLibraryLine();

private:
    bool pipeIgnored_ = false;
    struct sigaction pipeBefore_ = {};
    FileDescriptor userStderr_;  // the standard error to give back
    FileDescriptor kept_;        // where the library's lines go meanwhile
    off_t taken_ = 0;            // how much of it was looked at
};
