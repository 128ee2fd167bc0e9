#include "output/output.h"

#include <algorithm>

#include "output/encoding.h"
#include "output/escape.h"

const char kNoCountText[] = "no count";
const char kUnknown[] = "unknown";
const char kCameraUnknown[] = "camera unknown";
const char kDateUnknown[] = "date unknown";
const char kMechanicalMark[] = "mech";

const char* StatusName(ExamineStatus status) {
    switch (status) {
    case ExamineStatus::kCount: return "count";
    case ExamineStatus::kNoCount: return "no-count";
    case ExamineStatus::kEmpty: return "empty";
    case ExamineStatus::kCannotOpen: return "cannot-open";
    }
    return "cannot-open";
}

namespace {

// The caveats in the order the outputs give them, each with its code and
// what a person reads (null where the sentence names what the file names:
// CaveatsSentence).
constexpr struct {
    Caveat caveat;
    const char* code;
    const char* sentence;
} kCaveatCodes[] = {
    {kCaveatIncludesElectronic, "includes-electronic", "counts electronic-shutter releases too"},
    {kCaveatMechanicalOnly, "mechanical-only", "counts mechanical-shutter releases only"},
    {kCaveatResetsOnFirmware, "resets-on-firmware", "a firmware update may set it back to 0"},
    {kCaveatMayResetInService, "may-reset-in-service", "a service may set it back"},
    {kCaveatUsbCounterLags, "usb-counter-lags", "the body's counter changes only after it is switched off and on"},
    {kCaveatEdited, "edited", nullptr},
    {kCaveatNoteMoved, "note-moved", "a program moved the maker note; the count was read by the note's own rules"},
    {kCaveatDngCopy, "dng-copy", nullptr},
};

}  // namespace

std::vector<const char*> CaveatCodes(Caveats caveats) {
    std::vector<const char*> codes;
    for (const auto& each : kCaveatCodes)
        if (caveats & each.caveat) codes.push_back(each.code);
    return codes;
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
// path is: they are texts from the file. Each absent fact is "unknown".
std::string CameraText(const CameraFacts& camera) {
    const std::string name = CameraName(camera.make, camera.model);
    if (name.empty() && camera.serial[0] == 0) return kCameraUnknown;
    return EscapedForDisplay((name.empty() ? kCameraUnknown : name) + ", serial " +
                             (camera.serial[0] == 0 ? kUnknown : camera.serial));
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
    const char* noCount = NoCountCode(examination.noCount);
    if (noCount == nullptr) out->append(",\"no_count\":null");
    else out->append(",\"no_count\":\"").append(noCount).push_back('"');
    AppendJsonText(out, "edited_with", examination.editedWith);
    AppendJsonBool(out, "usb_counter", examination.usbCounter);
    out->append(",\"caveats\":[");
    const char* separator = "";
    for (const char* code : CaveatCodes(examination.caveats)) {
        out->append(separator).append("\"").append(code).push_back('"');
        separator = ",";
    }
    out->push_back(']');
    AppendJsonText(out, "firmware", examination.camera.firmware);
    out->append("}\n");
}

void AppendCsvHeader(std::string* out) {
    AppendCsvRecord(out, {"path", "path_hex", "status", "count", "count_resets", "method", "mechanical_count", "make",
                          "model", "serial", "taken", "no_count", "edited_with", "usb_counter", "caveats", "firmware"});
}

void AppendCsvLine(std::string* out, const std::string& path, const Examination& examination) {
    AppendCsvLine(out, path, StatusName(examination.status), examination);
}

void AppendCsvLine(std::string* out, const std::string& path, const char* status, const Examination& examination) {
    std::string text, hex;
    if (!AsUtf8(path, &text)) AppendHex(&hex, path);
    std::string caveats;
    for (const char* code : CaveatCodes(examination.caveats)) caveats.append(caveats.empty() ? "" : ";").append(code);
    const char* noCount = NoCountCode(examination.noCount);
    AppendCsvRecord(out, {text, hex, status, NumberText(CountOf(examination)), BoolText(CountResets(examination)),
                          ReadingName(examination.method), NumberText(examination.mechanical), examination.camera.make,
                          examination.camera.model, examination.camera.serial, examination.camera.taken,
                          noCount != nullptr ? noCount : "", examination.editedWith, BoolText(examination.usbCounter),
                          caveats, examination.camera.firmware});
}

namespace {

// Paths wider than this are not padded to: they would push every line far
// to the right.
constexpr std::size_t kMaxPathWidth = 60;
// A folder's files are counted as wide as a card's: "/DCIM/100CANON/IMG_0001.JPG".
constexpr std::size_t kCardFileWidth = 27;
constexpr std::size_t kCountWidth = 11;   // "cannot open", 4294967295, "249044 mech"
constexpr std::size_t kCameraWidth = 30;  // "SONY ILCE-7CM2, serial unknown" and most others
constexpr std::size_t kTakenWidth = 25;   // 2021-03-04T10:11:12+01:00

// What the editor the file names is called on a line: escaped, as a text from the file.
std::string EditorText(const Examination& examination) { return EscapedForDisplay(examination.editedWith); }

// The caveats as a person reads them: one sentence, its parts in the
// order of kCaveatCodes, from its sentences.
std::string CaveatsSentence(const Examination& examination) {
    std::string sentence;
    const auto add = [&sentence](const std::string& part) {
        sentence.append(sentence.empty() ? "" : "; ").append(part);
    };
    for (const auto& each : kCaveatCodes) {
        if (!(examination.caveats & each.caveat)) continue;
        if (each.sentence != nullptr) {
            add(each.sentence);
        } else if (each.caveat == kCaveatEdited) {
            add((examination.editedWith[0] != 0 ? "edited with " + EditorText(examination)
                                                : std::string("edited by a program")) +
                ": the count is the camera's unless a program changed it");
        } else if (each.caveat == kCaveatDngCopy) {
            add("read from a DNG's copy of the camera's maker note" +
                (examination.originalFile[0] != 0 ? " (from " + EscapedForDisplay(examination.originalFile) + ")"
                                                  : std::string()));
        }
    }
    return sentence;
}

// Why there is no count, as a person reads it.
std::string ReasonSentence(const Examination& examination) {
    switch (examination.noCount) {
    case NoCountReason::kNone: return "";
    case NoCountReason::kEdited:
        return (examination.editedWith[0] != 0 ? "edited with " + EditorText(examination) + ", which"
                                               : std::string("edited by a program that")) +
               " dropped the camera's maker note (where the count is kept): read the original file from the card";
    case NoCountReason::kNoMakerNote: return "the file holds no maker note, where a camera keeps its count";
    case NoCountReason::kBodyRecordsNone:
        if (examination.usbCounter == true)
            return "this body writes no count into its files, but tells it over USB: pelquaro --camera";
        if (examination.usbCounter == false)
            return "this body writes no count into its files, and none can be read over USB";
        return "this body writes no count into its files";
    case NoCountReason::kMakerRecordsNone: return "this maker's bodies write no count into their files";
    case NoCountReason::kDamaged: return "damaged: the maker note (where the count is kept) cannot be read";
    case NoCountReason::kCipherKeysDoubtful: return "count not read: cipher keys doubtful";
    case NoCountReason::kRecordedZero: return "the count recorded is 0, which no photo can have: no count";
    case NoCountReason::kRecordedUnset: return "the count's field is unset (all ones): no count";
    case NoCountReason::kFormatNotRead:
        return std::string(examination.formatNotRead != nullptr ? examination.formatNotRead : "a format") +
               ": its count is not read";
    case NoCountReason::kNotAPhoto: return "not a photo";
    }
    return "";
}

// What follows the camera: what the count counts where it is not every
// release, the mechanical shutter's own count beside a count, the caveats,
// why there is no count.
std::vector<std::string> Remarks(const Examination& examination) {
    std::vector<std::string> remarks;
    if (examination.status == ExamineStatus::kCount && examination.countResets) remarks.push_back("image count, can reset");
    if (examination.status == ExamineStatus::kCount && examination.mechanical)
        remarks.push_back("mechanical shutter " + std::to_string(*examination.mechanical));
    if (examination.caveats != 0) remarks.push_back(CaveatsSentence(examination));
    if (examination.status == ExamineStatus::kNoCount && examination.noCount != NoCountReason::kNone)
        remarks.push_back(ReasonSentence(examination));
    return remarks;
}

// The count column: the count, the mechanical shutter's where the body keeps
// only that, or why there is none.
std::string CountText(const Examination& examination) {
    switch (examination.status) {
    case ExamineStatus::kCount: return std::to_string(examination.count);
    case ExamineStatus::kNoCount:
        return examination.mechanical ? std::to_string(*examination.mechanical) + " " + kMechanicalMark : kNoCountText;
    case ExamineStatus::kEmpty: return "empty";
    case ExamineStatus::kCannotOpen: return "cannot open";
    }
    return "cannot open";
}

}  // namespace

HumanLines::HumanLines(const std::vector<std::string>& files, const std::vector<std::string>& folders) {
    const auto consider = [this](std::size_t width) {
        if (width <= kMaxPathWidth && width > pathWidth_) pathWidth_ = width;
    };
    for (const std::string& path : files) consider(DisplayWidth(EscapedPathForDisplay(path)));
    for (const std::string& path : folders)
        consider(std::min(kMaxPathWidth, DisplayWidth(EscapedPathForDisplay(path)) + kCardFileWidth));
}

void HumanLines::Append(std::string* out, const std::string& path, const Examination& examination) {
    const std::string count = CountText(examination);
    Pad(out, kCountWidth, count.size());
    out->append(count).append("  ");
    const std::string shown = EscapedPathForDisplay(path);
    out->append(shown);
    const bool opened = examination.status == ExamineStatus::kCount || examination.status == ExamineStatus::kNoCount;
    if (opened) {
        Pad(out, pathWidth_, DisplayWidth(shown));
        const std::string camera = CameraText(examination.camera);
        out->append("  ").append(camera);
        Pad(out, kCameraWidth, DisplayWidth(camera));
        const std::string taken = examination.camera.taken[0] != 0 ? EscapedForDisplay(examination.camera.taken)
                                                                   : std::string(kDateUnknown);
        out->append("  ").append(taken);
        const std::vector<std::string> remarks = Remarks(examination);
        if (!remarks.empty()) Pad(out, kTakenWidth, DisplayWidth(taken));
        for (const std::string& remark : remarks) out->append("  ").append(remark);
    }
    out->push_back('\n');
}

void NotPhotos::Add(const std::string& path) {
    ++count_;
    const std::size_t nameAt = path.find_last_of("/\\") + 1;  // npos + 1 is 0
    const std::size_t dot = path.rfind('.');
    std::string kind = "with no extension";
    if (dot != std::string::npos && dot > nameAt) {
        kind = ".";
        for (std::size_t i = dot + 1; i < path.size(); ++i) {
            const char c = path[i];
            const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            if (!letterOrDigit || kind.size() > 8) {
                kind = "other";
                break;
            }
            kind.push_back(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
        }
        if (kind == ".") kind = "other";
    }
    if (kinds_.size() >= 64 && kinds_.count(kind) == 0) kind = "other";
    ++kinds_[kind];
}

std::string NotPhotos::Sentence() const {
    if (count_ == 0) return std::string();
    std::vector<std::pair<std::string, std::size_t>> kinds(kinds_.begin(), kinds_.end());
    std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    constexpr std::size_t kShown = 6;
    std::string sentence =
        std::to_string(count_) + (count_ == 1 ? " file was not a photo: " : " files were not photos: ");
    std::size_t rest = 0;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i >= kShown) {
            rest += kinds[i].second;
            continue;
        }
        sentence.append(i == 0 ? "" : ", ").append(std::to_string(kinds[i].second)).append(" ").append(kinds[i].first);
    }
    if (rest != 0) sentence.append(", ").append(std::to_string(rest)).append(" more");
    return sentence;
}
