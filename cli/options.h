// The command line's options.
#pragma once

#include <string>
#include <vector>

enum class OutputFormat { kHuman, kRaw, kJson };

struct Options {
    OutputFormat format = OutputFormat::kHuman;
    bool recursive = false;
    bool exif = false;  // read the count from the file's structure, not by the byte rule
    std::vector<std::string> paths;
};

enum class ParseOutcome { kRun, kHelp, kVersion, kError };

// On kError, `error` says what is wrong.
ParseOutcome ParseArguments(int argc, const char* const* argv, Options* options, std::string* error);

extern const char kUsage[];
extern const char kVersionText[];
