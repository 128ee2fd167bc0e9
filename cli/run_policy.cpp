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
    const int signal = EndSignal();
    if (signal == 0) return;
    if (lastWords_) {
        const std::function<void(int)> lastWords = std::move(lastWords_);
        lastWords_ = nullptr;
        lastWords(signal);
    }
    End(128 + signal);
}

void RunPolicy::Write(const std::string& output, Output kind) {
    const bool written = kind == Output::kText ? WriteText(stdout, output)
                                               : std::fwrite(output.data(), 1, output.size(), stdout) == output.size();
    if (!written || std::ferror(stdout)) Stop(CannotWriteOutput());
}

void RunPolicy::Flush() {
    if (std::fflush(stdout) != 0) Stop(CannotWriteOutput());
}

void RunPolicy::Stop(const std::string& why) {
    progress_.Erase();
    WriteText(stderr, "pelquaro: " + why + "\n");
    End(kFailed);
}

void RunPolicy::End(int status) {
    progress_.Erase();
    std::fflush(stdout);
    std::_Exit(status);
}

std::string CannotWriteOutput() {
    const int error = errno;  // before anything else can change it
    return std::string("cannot write output: ") + std::strerror(error);
}

bool IsOutOfDescriptors(int error) {
    return error > 0 && IsOutOfDescriptors(std::error_code(error, std::generic_category()));
}
