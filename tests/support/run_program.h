// Running a program of the project from a test, as a person would.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
    std::string out;
    std::string err;
    int status = -1;  // exit status, or 128 + the signal that ended it
};

// Runs `program` with `arguments` in `directory` and collects both output
// streams together, however large. `prefix` words come before the program (to
// run it as another user). A run that blocks is ended by SIGALRM after 20 s:
// status 128 + 14.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& directory, const std::vector<std::string>& prefix = {});
