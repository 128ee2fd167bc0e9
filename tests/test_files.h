// Small helpers for tests that need files on disk: a temporary folder, the
// real camera files.
#pragma once

#include <string>
#include <vector>

#include "tests/temp_dir.h"
#include "tests/test_bytes.h"

// The path inside `dir` whose full form is exactly `length` bytes; its
// folders are made, the file itself is not.
std::string PathOfLength(const TempDir& dir, std::size_t length);

struct SampleRow {
    std::string file;
    std::string ruleCount;       // "-" for none
    std::string referenceCount;  // "-" for none
    std::string kind;
};
// The rows of the samples' manifest.tsv; empty when it cannot be read.
std::vector<SampleRow> ReadSampleManifest();
std::string SamplePath(const std::string& file);
