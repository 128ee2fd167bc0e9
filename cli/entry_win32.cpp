// Windows gives a program its arguments as UTF-16 (wmain, linked with
// -municode); the narrow main would get them in the ANSI code page, where a
// name in another script has no form at all.
#include <cstdio>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "base/wtf8.h"
#include "cli/command_line.h"
#include "cli/exit_status.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    std::vector<const char*> pointers;
    try {
        for (int i = 0; i < argc; ++i) arguments.push_back(Wtf8FromUtf16(argv[i], std::wcslen(argv[i])));
        for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
        pointers.push_back(nullptr);
    } catch (const std::bad_alloc&) {
        std::fputs("pelquaro: out of memory\n", stderr);
        return kFailed;
    }
    return RunCommandLine(argc, pointers.data());
}
