// Files and expected report lines for the dialog tests.
#pragma once

#include <string>
#include <vector>

#include "tests/test_bytes.h"

// A path as Windows sees it: the build gives Linux paths, which are on drive Z:.
std::string WindowsPath(const std::string& path);

// A fresh folder under the temporary folder, removed with its files at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    // Writes `bytes` to the file `name` in the folder; its full path.
    std::string Write(const std::string& name, const std::string& bytes);
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::vector<std::string> files_;
};

// Bytes of a small file holding a big-endian count entry with `count`.
std::string CountFileBytes(unsigned count);
