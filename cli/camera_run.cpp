#include "cli/camera_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "output/escape.h"
#include "output/output.h"
#include "cli/terminal.h"
#include "examine/summary/summary.h"

namespace {

// As for files: the worst outcome of all.
constexpr int kAllCounted = 0;
constexpr int kSomeWithoutCount = 1;
constexpr int kFailed = 2;

void Say(const std::string& message) { std::fprintf(stderr, "pelquaro: %s\n", EscapedForDisplay(message).c_str()); }

int Written() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kAllCounted;
    Say(std::string("cannot write output: ") + std::strerror(errno));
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
    return Written();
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
    HumanLines humanLines(names);
    SummaryBuilder summary;
    std::string out;
    if (options.format == OutputFormat::kCsv && !options.summary) AppendCsvHeader(&out);
    int status = kAllCounted;
    for (const CameraAnswer& answer : request.answers) {
        const Examination& examination = answer.examination;
        if (options.summary) {
            if (examination.status == ExamineStatus::kCount) summary.Add(examination.camera, examination.count);
            else if (examination.status == ExamineStatus::kNoCount) summary.Add(examination.camera, std::nullopt);
        } else if (options.format == OutputFormat::kJson) {
            AppendJsonLine(&out, answer.name, examination);
        } else if (options.format == OutputFormat::kCsv) {
            AppendCsvLine(&out, answer.name, examination);
        } else {
            humanLines.Append(&out, answer.name, examination);
        }
        if (!answer.message.empty()) Say(answer.message);
        if (examination.status == ExamineStatus::kCannotOpen) status = std::max(status, kFailed);
        else if (examination.status != ExamineStatus::kCount) status = std::max(status, kSomeWithoutCount);
    }
    if (options.summary) {
        const std::vector<BodySummary> bodies = summary.Bodies();
        if (options.format == OutputFormat::kJson) AppendSummaryJson(&out, bodies);
        else if (options.format == OutputFormat::kCsv) AppendSummaryCsv(&out, bodies);
        else AppendSummaryHuman(&out, bodies);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::max(status, Written());
}
