#include "cli/options.h"

#include <cstring>
#include <string>

#include "pelquaro_version.h"

// The name users call the program by: on Windows the command line is
// pelquaro-cli.exe, beside the dialog program.
#ifdef _WIN32
#define PELQUARO_COMMAND "pelquaro-cli"
#else
#define PELQUARO_COMMAND "pelquaro"
#endif

// At most 40 lines; the manual page (docs/pelquaro.1) holds the rest.
// Cameras over USB are read through libgphoto2, which Windows builds never
// have: there the help names no camera option.
const char kUsage[] = "Usage: " PELQUARO_COMMAND
                      " [OPTIONS] PATH...\n"
#ifndef _WIN32
                      "       pelquaro --camera [--port PORT] [--json | --csv] [--summary]\n"
                      "       pelquaro --list-cameras\n"
#endif
                      "Tells how many times a camera's shutter was released, as the camera\n"
                      "recorded it in each photo, with the camera (make, model, serial number) and\n"
#ifndef _WIN32
                      "the date taken; or the count of each camera connected over USB, or of one\n"
                      "on Wi-Fi by its address. A folder is\n"
#else
                      "the date taken. A folder is\n"
#endif
                      "read like a card: every file under it.\n"
                      "\n"
                      "  -r, --recursive  walk folders with --raw too (the other forms always do)\n"
#ifndef _WIN32
                      "  -j, --jobs N     examine N files at a time (1 to 256); by default one per\n"
                      "                   processor it may use, up to 6, and up to 16 from a device\n"
#else
                      "  -j, --jobs N     taken, but Windows examines one file at a time (each is\n"
                      "                   opened unshared)\n"
#endif
                      "      --json       one JSON object per line per file\n"
                      "      --csv        the same fields as CSV, with a header row\n"
                      "      --summary    one record per camera body: the latest and earliest count,\n"
                      "                   releases per day, flags for files one body cannot explain\n"
                      "      --exif       the count from the file's structure only, never the byte rule\n"
                      "      --rule       the byte rule only: the dialog program's answer\n"
                      "      --raw        the dialog's report bytes (code page 936, CR LF)\n"
#ifndef _WIN32
                      "      --camera     the count of each camera connected over USB\n"
                      "      --port PORT  with --camera, only the camera at PORT; ptpip:ADDRESS for a\n"
                      "                   camera on Wi-Fi; disk:FOLDER for a card's folder\n"
                      "      --list-cameras  the cameras connected over USB (not those on Wi-Fi)\n"
#endif
                      "  -h, --help       show this help and exit\n"
                      "      --version    show the version and exit\n"
                      "\n"
                      "Examples:\n"
                      "  " PELQUARO_COMMAND
                      " DSC_0001.NEF                count, camera and date of one photo\n"
                      "  " PELQUARO_COMMAND
                      " --summary /media/card       how much each body on the card was used\n"
                      "  " PELQUARO_COMMAND
                      " --csv Photos > counts.csv   a spreadsheet of every photo\n"
#ifndef _WIN32
                      "  pelquaro --camera                    the count of the camera plugged in\n"
                      "  pelquaro --camera --port ptpip:192.168.1.20   that of a camera on Wi-Fi\n"
#endif
                      "\n"
                      "Exit status: 0 every photo gave a count, 1 some gave none (or there was\n"
                      "none), 2 some path could not be opened, the arguments were wrong, or the\n"
                      "run could not go on; 128 + N when signal N ended it.\n"
#ifndef _WIN32
                      "The manual page, pelquaro(1), says the rest: what each count counts, every\n"
                      "field, how names are shown, the summary's flags, cameras.\n"
#else
                      "README.txt beside this program says the rest.\n"
#endif
    ;

const char kSeeHelp[] = "see " PELQUARO_COMMAND " --help\n";

const char kVersionText[] = "pelquaro " PELQUARO_VERSION_TEXT "\n";

namespace {

// The N of --jobs N: a whole number from 1 to kMostJobs, digits only.
bool ParseJobs(const char* text, std::size_t* jobs) {
    std::size_t value = 0;
    if (*text == '\0') return false;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') return false;
        value = value * 10 + static_cast<std::size_t>(*text - '0');
        if (value > kMostJobs) return false;
    }
    if (value == 0) return false;
    *jobs = value;
    return true;
}

// --camera and --list-cameras read cameras, not paths, and read a photo's
// structure only (as --exif).
ParseOutcome CheckCameraArguments(CameraMode camera, const char* option, const std::optional<std::string>& port,
                                  std::optional<CountMethod> method, Options* options, std::string* error) {
    const auto wrong = [&](const std::string& why) {
        *error = why;
        return ParseOutcome::kError;
    };
    if (!options->paths.empty()) return wrong(std::string(option) + " takes no PATH");
    if (options->recursive) return wrong(std::string(option) + " walks no folder (-r)");
    if (options->jobs != 0) return wrong(std::string(option) + " asks one camera at a time (no --jobs)");
    if (method == CountMethod::kRule) return wrong(std::string(option) + " reads a photo's structure (not --rule)");
    if (options->format == OutputFormat::kRaw)
        return wrong(std::string(option) + " has no form in the dialog's report (--raw)");
    if (camera == CameraMode::kList && (options->summary || options->format != OutputFormat::kHuman))
        return wrong("--list-cameras writes one line per camera (no --json, --csv or --summary)");
    if (camera == CameraMode::kList && port) return wrong("--list-cameras lists every camera (--port is for --camera)");
    if (port && port->empty()) return wrong("--port needs a PORT");
    options->camera = camera;
    options->port = port.value_or("");
    options->method = CountMethod::kExif;
    return ParseOutcome::kRun;
}

}  // namespace

ParseOutcome ParseArguments(int argc, const char* const* argv, Options* options, std::string* error) {
    *options = Options();
    std::optional<CountMethod> method;
    std::optional<CameraMode> camera;
    const char* cameraOption = nullptr;
    std::optional<std::string> port;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (optionsEnded || argument[0] != '-' || argument[1] == '\0') {
            options->paths.emplace_back(argument);
        } else if (std::strcmp(argument, "--") == 0) {
            optionsEnded = true;
        } else if (std::strcmp(argument, "-r") == 0 || std::strcmp(argument, "--recursive") == 0) {
            options->recursive = true;
        } else if (std::strcmp(argument, "--raw") == 0) {
            options->format = OutputFormat::kRaw;
        } else if (std::strcmp(argument, "--exif") == 0) {
            method = CountMethod::kExif;
        } else if (std::strcmp(argument, "--rule") == 0) {
            method = CountMethod::kRule;
        } else if (std::strcmp(argument, "--json") == 0) {
            options->format = OutputFormat::kJson;
        } else if (std::strcmp(argument, "--csv") == 0) {
            options->format = OutputFormat::kCsv;
        } else if (std::strcmp(argument, "--summary") == 0) {
            options->summary = true;
        } else if (std::strcmp(argument, "--camera") == 0 || std::strcmp(argument, "--list-cameras") == 0) {
            const CameraMode asked = std::strcmp(argument, "--camera") == 0 ? CameraMode::kAsk : CameraMode::kList;
            if (camera && *camera != asked) {
                *error = "--camera and --list-cameras go one at a time";
                return ParseOutcome::kError;
            }
            camera = asked;
            cameraOption = argument;
        } else if (std::strcmp(argument, "--port") == 0 || std::strncmp(argument, "--port=", 7) == 0) {
            if (argument[6] == '=') {
                port = argument + 7;
            } else if (i + 1 < argc) {
                port = argv[++i];
            } else {
                *error = "--port needs a PORT";
                return ParseOutcome::kError;
            }
        } else if (std::strcmp(argument, "-j") == 0 || std::strcmp(argument, "--jobs") == 0 ||
                   std::strncmp(argument, "--jobs=", 7) == 0 || std::strncmp(argument, "-j", 2) == 0) {
            // -j N, -jN, --jobs N, --jobs=N
            const char* count = nullptr;
            if (argument[1] == 'j') count = argument[2] != '\0' ? argument + 2 : nullptr;
            else if (argument[6] == '=') count = argument + 7;
            if (count == nullptr && i + 1 < argc) count = argv[++i];
            if (count == nullptr || !ParseJobs(count, &options->jobs)) {
                *error = std::string("--jobs needs a number of workers from 1 to ") + std::to_string(kMostJobs);
                return ParseOutcome::kError;
            }
        } else if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0) {
            return ParseOutcome::kHelp;
        } else if (std::strcmp(argument, "--version") == 0) {
            return ParseOutcome::kVersion;
        } else {
            *error = std::string("unknown option '") + argument + "'";
            return ParseOutcome::kError;
        }
    }
    if (camera) return CheckCameraArguments(*camera, cameraOption, port, method, options, error);
    if (port) {
        *error = "--port needs --camera";
        return ParseOutcome::kError;
    }
    if (options->paths.empty()) {
        *error = "no path given";
        return ParseOutcome::kError;
    }
    if (options->summary && options->format == OutputFormat::kRaw) {
        *error = "--summary has no form in the dialog's report (--raw)";
        return ParseOutcome::kError;
    }
    options->method = method ? *method : options->format == OutputFormat::kRaw ? CountMethod::kRule : CountMethod::kBest;
    options->walkFolders = options->recursive || options->format != OutputFormat::kRaw;
    return ParseOutcome::kRun;
}
