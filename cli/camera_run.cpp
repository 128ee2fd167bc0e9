#include "cli/camera_run.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "cli/exit_status.h"
#include "cli/printer.h"
#include "cli/progress_line.h"
#include "cli/run_policy.h"
#include "output/escape.h"
#include "output/output.h"
#include "cli/terminal.h"

namespace {

void Say(const std::string& message) { std::fprintf(stderr, "pelquaro: %s\n", EscapedForDisplay(message).c_str()); }

int Written() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kAllCounted;
    Say(CannotWriteOutput());
    return kFailed;
}

int ListConnected() {
    const CameraListing listing = ListCameras();
    if (!listing.failure.empty()) {
        Say(listing.failure);
        return kFailed;
    }
    if (listing.cameras.empty()) {
        Say(kNoCameraFound);
        return kSomeWithoutCount;
    }
    std::size_t width = 0;
    for (const ConnectedCamera& camera : listing.cameras) width = std::max(width, DisplayWidth(EscapedForDisplay(camera.port)));
    std::string lines;
    for (const ConnectedCamera& camera : listing.cameras) {
        const std::string port = EscapedForDisplay(camera.port);
        lines += port + std::string(width - DisplayWidth(port) + 2, ' ') + EscapedForDisplay(camera.model) + "\n";
    }
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    const int status = Written();
    Say(std::string("note: ") + kNetworkCamerasNotListed);
    return status;
}

}  // namespace

int RunCameras(const Options& options) {
    WriteBytesUnchanged(stdout);
    if (options.camera == CameraMode::kList) return ListConnected();
    const CameraRequest request = AskCameras(options.port);
    if (!request.failure.empty()) {
        Say(request.failure);
        return kFailed;
    }
    std::vector<std::string> names;
    for (const CameraAnswer& answer : request.answers) names.push_back(answer.name);
    ProgressLine progress;
    RunPolicy policy(progress);
    Printer printer(options, names, {}, progress, policy);
    printer.Begin();
    for (const CameraAnswer& answer : request.answers) {
        printer.Put(answer.name, answer.examination, std::string(), false);
        if (!answer.message.empty()) Say(answer.message);
    }
    printer.Finish();
    return std::max<int>(printer.exitStatus(), Written());
}
