// Files and expected report lines for the dialog tests.
#pragma once

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

// A path as Windows sees it: the build gives Linux paths, which are on drive Z:.
std::string WindowsPath(const std::string& path);

// Bytes of a small file holding a big-endian count entry with `count`.
std::string CountFileBytes(unsigned count);
