#include "cli/options.h"

#include <cstring>

#include "pelquaro_version.h"

const char kUsage[] =
    "Usage: pelquaro [OPTIONS] PATH...\n"
    "Reports the shutter count a camera recorded in each image file.\n"
    "\n"
    "  -r, --recursive  examine every file under each directory (links to\n"
    "                   directories are not followed)\n"
    "      --raw        write the dialog's report bytes (code page 936, CR LF)\n"
    "      --json       write one JSON object per line per file; its \"method\"\n"
    "                   says how the count was looked for: \"rule\" or \"exif\"\n"
    "      --exif       read the count from the file's Exif structure (the maker\n"
    "                   note's entry 0xA7, in either byte order, any 32-bit value)\n"
    "                   instead of the byte rule; the count line ends in \" (exif)\"\n"
    "                   (with --raw it keeps the dialog's form, unmarked)\n"
    "  -h, --help       show this help and exit\n"
    "      --version    show the version and exit\n"
    "\n"
    "Names are shown one per line: a backslash as \\\\, line feed, carriage return\n"
    "and tab as \\n, \\r, \\t, other control characters and bytes that are not\n"
    "UTF-8 as \\xNN (--raw and --json write them exactly). A file that cannot\n"
    "be opened is named on standard error with the reason.\n"
    "\n"
    "Exit status: 0 every file gave a count, 1 some file opened but gave none\n"
    "(or there was no file to examine), 2 some file could not be opened, the\n"
    "arguments were wrong, or the run could not go on (output not written, no\n"
    "memory or file descriptor left); 128 + N when signal N ended the run.\n";

const char kVersionText[] = "pelquaro " PELQUARO_VERSION_TEXT "\n";

ParseOutcome ParseArguments(int argc, const char* const* argv, Options* options, std::string* error) {
    *options = Options();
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
            options->method = CountMethod::kStructured;
        } else if (std::strcmp(argument, "--json") == 0) {
            options->format = OutputFormat::kJson;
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
    return ParseOutcome::kRun;
}
