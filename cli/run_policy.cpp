#include "cli/run_policy.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "cli/directory.h"
#include "cli/exit_status.h"
#include "cli/terminal.h"

void RunPolicy::StopIfSignalled() {
    if (const int signal = EndSignal()) End(128 + signal);
}

void RunPolicy::Write(const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    if (std::ferror(stdout)) Stop(std::string("cannot write output: ") + std::strerror(errno));
}

void RunPolicy::Stop(const std::string& why) {
    progress_.Erase();
    std::fprintf(stderr, "pelquaro: %s\n", why.c_str());
    End(kFailed);
}

void RunPolicy::End(int status) {
    progress_.Erase();
    std::fflush(stdout);
    std::_Exit(status);
}

bool IsOutOfDescriptors(int error) {
    return error > 0 && IsOutOfDescriptors(std::error_code(error, std::generic_category()));
}
