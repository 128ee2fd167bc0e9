// The command line's options.
#pragma once

#include <string>
#include <vector>

#include "examine/count_method.h"

enum class OutputFormat { kHuman, kRaw, kJson };

struct Options {
    OutputFormat format = OutputFormat::kHuman;
    bool recursive = false;
    CountMethod method = CountMethod::kRule;  // --exif: kStructured
    std::vector<std::string> paths;
};

enum class ParseOutcome { kRun, kHelp, kVersion, kError };

// On kError, `error` says what is wrong.
ParseOutcome ParseArguments(int argc, const char* const* argv, Options* options, std::string* error);

extern const char kUsage[];
extern const char kVersionText[];
