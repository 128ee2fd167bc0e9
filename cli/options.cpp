#include "cli/options.h"

#include <cstring>
#include <string>

#include "pelquaro_version.h"

// Cameras over USB are read through libgphoto2, which Windows builds never
// have: there the help names no camera option.
const char kUsage[] =
    "Usage: pelquaro [OPTIONS] PATH...\n"
#ifndef _WIN32
    "       pelquaro --camera [--port PORT] [--json | --csv] [--summary]\n"
    "       pelquaro --list-cameras\n"
#endif
    "Reports the shutter count a camera recorded in each image file, with the\n"
#ifndef _WIN32
    "camera (make, model, serial number) and the date the photo was taken; or\n"
    "that of each camera connected over USB.\n"
#else
    "camera (make, model, serial number) and the date the photo was taken.\n"
#endif
    "\n"
    "The count is read from the file's structure (Exif and the maker note);\n"
    "only a file in no container the reader knows is searched by the byte rule.\n"
    "\n"
    "  -r, --recursive  examine every file under each directory (links to\n"
    "                   directories are not followed)\n"
#ifndef _WIN32
    "  -j, --jobs N     examine N files at a time (1 to 256); by default one per\n"
    "                   processor it may use, up to 6, and up to 16 from a device\n"
#else
    "  -j, --jobs N     taken, but Windows examines one file at a time (each is\n"
    "                   opened unshared)\n"
#endif
    "      --json       one JSON object per line per file: path, status, count,\n"
    "                   count_resets (true: an image count the body may set back),\n"
    "                   method (\"exif\" or \"rule\": which reading gave the answer),\n"
    "                   mechanical_count, make, model, serial, taken (null when absent)\n"
    "      --csv        the same fields as CSV (RFC 4180) with a header row, and\n"
    "                   path_hex for a name that is not UTF-8; a cell that begins\n"
    "                   with =, +, -, @, tab or CR gets an apostrophe first, so no\n"
    "                   spreadsheet takes it for a formula\n"
    "      --summary    one line per camera body over all files: files, lowest and\n"
    "                   highest count with their dates, releases per day between\n"
    "                   them, what the counts count; with --json or --csv one\n"
    "                   record per body; under a body, a line \"! ...\" for files\n"
    "                   that one body cannot explain: a count going down as the\n"
    "                   dates go up, a count rising faster than 120 a second, its\n"
    "                   serial number on another model (JSON \"flags\", CSV flags)\n"
    "      --exif       the structure only: no byte rule, whatever the container\n"
    "      --rule       the byte rule only (the dialog's answer): the first\n"
    "                   big-endian entry 0xA7 below 65536 anywhere in the bytes\n"
    "      --raw        write the dialog's report bytes (code page 936, CR LF);\n"
    "                   by the byte rule unless --exif is given; paths as the\n"
    "                   dialog takes them (below)\n"
#ifndef _WIN32
    "      --camera     the count of each camera connected over USB: the counter\n"
    "                   the body reports (method \"camera\"), else the count in\n"
    "                   the newest photo on its card, read as --exif reads a file;\n"
    "                   the photo is named in the path column (PORT/FOLDER/NAME)\n"
    "      --port PORT  with --camera, only the camera at PORT (as --list-cameras\n"
    "                   shows it), or disk:FOLDER for a card's folder\n"
    "      --list-cameras  the cameras connected: port and model\n"
#endif
    "  -h, --help       show this help and exit\n"
    "      --version    show the version and exit\n"
    "\n"
    "Examples:\n"
    "  pelquaro DSC_0001.NEF             count, camera and date of one photo\n"
    "  pelquaro -r --summary /media/card how much each body on the card was used\n"
    "  pelquaro -r --csv Photos > counts.csv\n"
#ifndef _WIN32
    "  pelquaro --camera                 the count of the camera plugged in\n"
#endif
    "\n"
    "Names are shown one per line: a backslash as \\\\, line feed, carriage return\n"
    "and tab as \\n, \\r, \\t, other control characters, invisible format\n"
    "characters (bidirectional controls, zero-width spaces...) and bytes that are\n"
    "not UTF-8 as \\xNN for each byte (--raw, --json and --csv write them\n"
    "exactly); so are the camera's texts. A file that cannot be opened is named\n"
    "on standard error with the reason.\n"
    "\n"
    "Paths open as the system opens them, at any length. Only --raw keeps the\n"
    "dialog's limit: a path of 260 bytes or more, also once joined to the\n"
    "current folder, cannot be opened there. On Windows names in every script\n"
    "are taken and shown (UTF-8 to files and pipes, text on a console); --raw\n"
    "gives a path in the ANSI code page and cannot open a name that has no form\n"
    "there, as the dialog cannot.\n"
    "\n"
    "Exit status: 0 every file gave a count, 1 some file opened but gave none\n"
    "(or there was no file to examine), 2 some file could not be opened, the\n"
    "arguments were wrong, or the run could not go on (output not written, no\n"
    "memory or file descriptor left); 128 + N when signal N ended the run.\n"
#ifndef _WIN32
    "With --camera the same for each camera: 0 every camera gave a count, 1\n"
    "some gave none, 2 some could not be asked or read, or none was found;\n"
    "--list-cameras gives 1 when it finds none.\n"
#endif
    ;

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
    options->method = CountMethod::kStructured;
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
            method = CountMethod::kStructured;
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
    return ParseOutcome::kRun;
}
