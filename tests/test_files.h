// Small helpers for tests that need files on disk.
#pragma once

#include <string>
#include <vector>

#include "tests/test_bytes.h"

// A fresh directory under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // Writes `bytes` to `name` inside the directory and returns the full path.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

struct SampleRow {
    std::string file;
    std::string ruleCount;       // "-" for none
    std::string referenceCount;  // "-" for none
    std::string kind;
};
// The rows of the samples' manifest.tsv; empty when it cannot be read.
std::vector<SampleRow> ReadSampleManifest();
std::string SamplePath(const std::string& file);
