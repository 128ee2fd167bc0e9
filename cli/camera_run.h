// --camera and --list-cameras on the command line.
#pragma once

#include "cli/options.h"

// Writes each camera's answer in the form `options` asks for (as a file's
// line, JSON object or CSV record, or a summary per body), says on standard
// error why a camera gave no count and what to do, and returns the exit
// status; or lists the cameras connected.
int RunCameras(const Options& options);
