#include "output/output.h"

#include "output/encoding.h"
#include "output/escape.h"

const char* StatusName(ExamineStatus status) {
    switch (status) {
    case ExamineStatus::kCount: return "count";
    case ExamineStatus::kNoCount: return "no-count";
    case ExamineStatus::kNotMapped: return "empty";
    case ExamineStatus::kCannotOpen: return "cannot-open";
    }
    return "cannot-open";
}

namespace {

std::optional<std::uint32_t> CountOf(const Examination& examination) {
    if (examination.status != ExamineStatus::kCount) return std::nullopt;
    return examination.count;
}

// Whether the count is one that can be set back; none without a count.
std::optional<bool> CountResets(const Examination& examination) {
    if (examination.status != ExamineStatus::kCount) return std::nullopt;
    return examination.countResets;
}

// "make model" as a person names the camera, and its serial, escaped as a
// path is: they are texts from the file.
std::string CameraText(const std::string& make, const std::string& model, const std::string& serial) {
    const std::string text = CameraName(make, model);
    if (text.empty()) return text;
    return EscapedForDisplay(text + (serial.empty() ? ", serial unknown" : ", serial " + serial));
}

}  // namespace

void AppendJsonPath(std::string* out, const std::string& path) {
    std::string text;
    const bool valid = AsUtf8(path, &text);
    out->append("\"path\":");
    AppendJsonString(out, text);
    if (!valid) {
        out->append(",\"path_hex\":\"");
        AppendHex(out, path);
        out->push_back('"');
    }
}

void AppendJsonLine(std::string* out, const std::string& path, const Examination& examination) {
    AppendJsonLine(out, path, StatusName(examination.status), examination);
}

void AppendJsonLine(std::string* out, const std::string& path, const char* status, const Examination& examination) {
    out->push_back('{');
    AppendJsonPath(out, path);
    out->append(",\"status\":\"");
    out->append(status);
    out->push_back('"');
    AppendJsonNumber(out, "count", CountOf(examination));
    AppendJsonBool(out, "count_resets", CountResets(examination));
    out->append(",\"method\":\"").append(ReadingName(examination.method)).push_back('"');
    AppendJsonNumber(out, "mechanical_count", examination.mechanical);
    AppendJsonText(out, "make", examination.camera.make);
    AppendJsonText(out, "model", examination.camera.model);
    AppendJsonText(out, "serial", examination.camera.serial);
    AppendJsonText(out, "taken", examination.camera.taken);
    out->append("}\n");
}

void AppendCsvHeader(std::string* out) {
    AppendCsvRecord(out, {"path", "path_hex", "status", "count", "count_resets", "method", "mechanical_count", "make",
                          "model", "serial", "taken"});
}

void AppendCsvLine(std::string* out, const std::string& path, const Examination& examination) {
    AppendCsvLine(out, path, StatusName(examination.status), examination);
}

void AppendCsvLine(std::string* out, const std::string& path, const char* status, const Examination& examination) {
    std::string text, hex;
    if (!AsUtf8(path, &text)) AppendHex(&hex, path);
    AppendCsvRecord(out, {text, hex, status, NumberText(CountOf(examination)), BoolText(CountResets(examination)),
                          ReadingName(examination.method), NumberText(examination.mechanical), examination.camera.make,
                          examination.camera.model, examination.camera.serial, examination.camera.taken});
}

namespace {

// Paths wider than this are not padded to: they would push every line far
// to the right.
constexpr std::size_t kMaxPathWidth = 60;
constexpr std::size_t kCountWidth = 11;  // "cannot open", and 4294967295
constexpr std::size_t kTakenWidth = 25;  // 2021-03-04T10:11:12+01:00

// What follows the camera: what the count counts where it is not every
// release, the mechanical shutter's own count, why a recorded count is not given.
std::vector<std::string> Remarks(const Examination& examination) {
    std::vector<std::string> remarks;
    if (examination.status == ExamineStatus::kCount && examination.countResets) remarks.push_back("image count, can reset");
    if (examination.mechanical) remarks.push_back("mechanical shutter " + std::to_string(*examination.mechanical));
    if (examination.status == ExamineStatus::kNoCount && examination.cipherKeysDoubtful)
        remarks.push_back("count not read: cipher keys doubtful");
    return remarks;
}

}  // namespace

HumanLines::HumanLines(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        const std::size_t width = DisplayWidth(EscapedForDisplay(path));
        if (width <= kMaxPathWidth && width > pathWidth_) pathWidth_ = width;
    }
}

void HumanLines::Append(std::string* out, const std::string& path, const Examination& examination) {
    const std::string shown = EscapedForDisplay(path);
    const std::size_t width = DisplayWidth(shown);
    if (width <= kMaxPathWidth && width > pathWidth_) pathWidth_ = width;
    out->append(shown);
    Pad(out, pathWidth_, width);
    std::string count;
    switch (examination.status) {
    case ExamineStatus::kCount: count = std::to_string(examination.count); break;
    case ExamineStatus::kNoCount: count = "no count"; break;
    case ExamineStatus::kNotMapped: count = "empty"; break;
    case ExamineStatus::kCannotOpen: count = "cannot open"; break;
    }
    out->append("  ");
    Pad(out, kCountWidth, count.size());
    out->append(count);
    const bool opened = examination.status == ExamineStatus::kCount || examination.status == ExamineStatus::kNoCount;
    if (opened) {
        out->append("  ").append(ReadingName(examination.method));
        const std::string taken = examination.camera.taken[0] != 0 ? EscapedForDisplay(examination.camera.taken) : "-";
        out->append("  ").append(taken);
        const std::string camera = CameraText(examination.camera.make, examination.camera.model, examination.camera.serial);
        const std::vector<std::string> remarks = Remarks(examination);
        if (!camera.empty() || !remarks.empty()) Pad(out, kTakenWidth, DisplayWidth(taken));
        if (!camera.empty()) out->append("  ").append(camera);
        for (const std::string& remark : remarks) out->append("  ").append(remark);
    }
    out->push_back('\n');
}

