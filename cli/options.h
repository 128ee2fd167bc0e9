// The command line's options.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "examine/examination/count_method.h"

enum class OutputFormat { kHuman, kRaw, kJson, kCsv };

// What is asked of cameras connected over USB (camera/camera.h), if anything.
enum class CameraMode { kNone, kAsk, kList };

struct Options {
    OutputFormat format = OutputFormat::kHuman;
    bool recursive = false;  // -r given
    // Whether a folder named is walked (every file under it): always, but
    // for --raw without -r, which answers as the dialog does for a folder.
    bool walkFolders = false;
    bool summary = false;  // one record per camera body instead of one per file
    // kBest unless --rule or --exif says otherwise; --raw alone gives kRule,
    // the dialog's answer.
    CountMethod method = CountMethod::kBest;
    std::vector<std::string> paths;
    // --jobs: the workers that examine files; 0 when not given (as many as
    // the machine and the files make worth it).
    std::size_t jobs = 0;
    CameraMode camera = CameraMode::kNone;  // --camera, --list-cameras: no paths
    std::string port;                       // --port: the one camera to ask
};

// The most workers --jobs may ask for.
inline constexpr std::size_t kMostJobs = 256;

enum class ParseOutcome { kRun, kHelp, kVersion, kError };

// On kError, `error` says what is wrong.
ParseOutcome ParseArguments(int argc, const char* const* argv, Options* options, std::string* error);

extern const char kUsage[];
// The line after a usage error's reason.
extern const char kSeeHelp[];
extern const char kVersionText[];
