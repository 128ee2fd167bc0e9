#include "cli/options.h"

#include <cstring>

#include "pelquaro_version.h"

const char kUsage[] =
    "Usage: pelquaro [OPTIONS] PATH...\n"
    "Reports the shutter count a camera recorded in each image file, with the\n"
    "camera (make, model, serial number) and the date the photo was taken.\n"
    "\n"
    "The count is read from the file's structure (Exif and the maker note);\n"
    "only a file in no container the reader knows is searched by the byte rule.\n"
    "\n"
    "  -r, --recursive  examine every file under each directory (links to\n"
    "                   directories are not followed)\n"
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
    "                   record per body\n"
    "      --exif       the structure only: no byte rule, whatever the container\n"
    "      --rule       the byte rule only (the dialog's answer): the first\n"
    "                   big-endian entry 0xA7 below 65536 anywhere in the bytes\n"
    "      --raw        write the dialog's report bytes (code page 936, CR LF);\n"
    "                   by the byte rule unless --exif is given\n"
    "  -h, --help       show this help and exit\n"
    "      --version    show the version and exit\n"
    "\n"
    "Examples:\n"
    "  pelquaro DSC_0001.NEF             count, camera and date of one photo\n"
    "  pelquaro -r --summary /media/card how much each body on the card was used\n"
    "  pelquaro -r --csv Photos > counts.csv\n"
    "\n"
    "Names are shown one per line: a backslash as \\\\, line feed, carriage return\n"
    "and tab as \\n, \\r, \\t, other control characters, invisible format\n"
    "characters (bidirectional controls, zero-width spaces...) and bytes that are\n"
    "not UTF-8 as \\xNN for each byte (--raw, --json and --csv write them\n"
    "exactly); so are the camera's texts. A file that cannot be opened is named\n"
    "on standard error with the reason.\n"
    "\n"
    "Exit status: 0 every file gave a count, 1 some file opened but gave none\n"
    "(or there was no file to examine), 2 some file could not be opened, the\n"
    "arguments were wrong, or the run could not go on (output not written, no\n"
    "memory or file descriptor left); 128 + N when signal N ended the run.\n";

const char kVersionText[] = "pelquaro " PELQUARO_VERSION_TEXT "\n";

ParseOutcome ParseArguments(int argc, const char* const* argv, Options* options, std::string* error) {
    *options = Options();
    std::optional<CountMethod> method;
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
        } else if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0) {
            return ParseOutcome::kHelp;
        } else if (std::strcmp(argument, "--version") == 0) {
            return ParseOutcome::kVersion;
        } else {
            *error = std::string("unknown option '") + argument + "'";
            return ParseOutcome::kError;
        }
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
