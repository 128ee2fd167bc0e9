// Paths as the command line holds them on Windows (WTF-8, wtf8.h), handed to
// the wide API at any length the system allows.
#pragma once

#include <string>

#include "base/handles_win32.h"

// `path` in the form the wide API takes at any length: made full by the
// system (a relative or drive-relative path joined to its current
// directory, "." and ".." removed, '/' made '\'), then "\\?\" put before a
// drive's path and "\\?\UNC\" in place of a share's leading "\\". A path
// already in the "\\?\" form, and a device's ("\\.\", as "NUL" becomes),
// is kept. False when `path` is empty, not WTF-8, or cannot be made full.
bool WidePathOf(const std::string& path, std::wstring* wide);

// The C library's errno value for a Windows error met opening or listing.
int ErrnoOf(DWORD error);
