#include "output/output.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "output/encoding.h"
#include "output/escape.h"

const char* NoCountCode(NoCountReason reason) {
    switch (reason) {
    case NoCountReason::kNone: return nullptr;
    case NoCountReason::kEdited: return "edited";
    case NoCountReason::kNoMakerNote: return "no-maker-note";
    case NoCountReason::kBodyRecordsNone: return "body-records-none";
    case NoCountReason::kMakerRecordsNone: return "maker-records-none";
    case NoCountReason::kDamaged: return "damaged";
    case NoCountReason::kCipherKeysDoubtful: return "cipher-keys-doubtful";
    case NoCountReason::kRecordedZero: return "recorded-zero";
    case NoCountReason::kRecordedUnset: return "recorded-unset";
    case NoCountReason::kFormatNotRead: return "format-not-read";
    case NoCountReason::kNotAPhoto: return "not-a-photo";
    }
    return nullptr;
}

namespace {

// The summary's lines for a person stay within this many columns, unless a
// name or a text from a file is longer.
constexpr std::size_t kMostColumns = 100;

// Why there is no count, as the closing block counts files of each reason
// ("8 edited, 4 body writes none").
const char* ReasonWords(NoCountReason reason) {
    switch (reason) {
    case NoCountReason::kNone: return nullptr;
    case NoCountReason::kEdited: return "edited";
    case NoCountReason::kNoMakerNote: return "no maker note";
    case NoCountReason::kBodyRecordsNone: return "body writes none";
    case NoCountReason::kMakerRecordsNone: return "maker writes none";
    case NoCountReason::kDamaged: return "damaged";
    case NoCountReason::kCipherKeysDoubtful: return "cipher keys doubtful";
    case NoCountReason::kRecordedZero: return "recorded 0";
    case NoCountReason::kRecordedUnset: return "field never written";
    case NoCountReason::kFormatNotRead: return "format not read";
    case NoCountReason::kNotAPhoto: return "not a photo";
    }
    return nullptr;
}

std::string PerDay(double perDay) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", perDay);
    return text;
}

std::string Plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Whether the body's counts can be set back; none when it gave no count.
std::optional<bool> CountsReset(const BodySummary& body) {
    if (!body.highest) return std::nullopt;
    return body.countsReset;
}

std::optional<std::uint32_t> CountOf(const std::optional<BodyPhoto>& photo) {
    return photo ? photo->count : std::nullopt;
}

std::string TakenOf(const std::optional<BodyPhoto>& photo) { return photo ? photo->taken : std::string(); }

// A file as a flag names it; its firmware too where `withFirmware`.
std::string Named(const CountedFile& file, bool withFirmware) {
    std::string text =
        std::to_string(file.count) + " in " + EscapedPathForDisplay(file.path) + " (" + EscapedForDisplay(file.taken);
    if (withFirmware)
        text += file.firmware.empty() ? ", firmware unknown" : ", firmware " + EscapedForDisplay(file.firmware);
    return text + ")";
}

// Each flag of the body as a sentence for a person (names escaped), in the
// parts a line may be broken between.
std::vector<std::vector<std::string>> FlagParts(const BodySummary& body) {
    std::vector<std::vector<std::string>> flags;
    for (const FilePair& pair : body.countsDown) {
        // A count that went down at a change of firmware is explained by it.
        const bool firmwareChanged = pair.earlier.firmware != pair.later.firmware;
        flags.push_back({"count went down: " + Named(pair.earlier, firmwareChanged) + ",",
                         "later " + Named(pair.later, firmwareChanged)});
    }
    if (body.tooFast)
        flags.push_back(
            {"count rose faster than any camera releases (" + std::to_string(kMostReleasesPerSecond) + " a second):",
             Named(body.tooFast->earlier, false), "to " + Named(body.tooFast->later, false)});
    if (!body.serialAlsoOn.empty()) {
        std::vector<std::string> parts = {"the same serial number on"};
        for (std::size_t i = 0; i < body.serialAlsoOn.size(); ++i)
            parts.push_back(EscapedForDisplay(body.serialAlsoOn[i]) + (i + 1 < body.serialAlsoOn.size() ? "," : ""));
        flags.push_back(parts);
    }
    return flags;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text.append(text.empty() ? "" : " ").append(part);
    return text;
}

// The parts on lines of at most kMostColumns, the first beginning `first`,
// the others `next`; a part longer than a line has one of its own.
void AppendWrapped(std::string* out, const std::string& first, const std::string& next,
                   const std::vector<std::string>& parts) {
    std::string line = first;
    std::size_t width = DisplayWidth(first);
    bool empty = true;
    for (const std::string& part : parts) {
        const std::size_t partWidth = DisplayWidth(part);
        if (!empty && width + 1 + partWidth > kMostColumns) {
            out->append(line).push_back('\n');
            line = next;
            width = DisplayWidth(next);
            empty = true;
        }
        if (!empty) {
            line.push_back(' ');
            ++width;
        }
        line.append(part);
        width += partWidth;
        empty = false;
    }
    out->append(line).push_back('\n');
}

// {"path":...,"count":...,"taken":...,"firmware":...}
void AppendJsonFile(std::string* out, const CountedFile& file) {
    out->push_back('{');
    AppendJsonPath(out, file.path);
    AppendJsonNumber(out, "count", file.count);
    AppendJsonText(out, "taken", file.taken);
    AppendJsonText(out, "firmware", file.firmware);
    out->push_back('}');
}

// {"flag":...,"earlier":FILE,"later":FILE, left open for more fields.
void AppendJsonPair(std::string* out, const char* flag, const FilePair& pair) {
    out->append("{\"flag\":\"").append(flag).append("\",\"earlier\":");
    AppendJsonFile(out, pair.earlier);
    out->append(",\"later\":");
    AppendJsonFile(out, pair.later);
}

// ,"flags":[...]: an object per flag, named by "flag".
void AppendJsonFlags(std::string* out, const BodySummary& body) {
    out->append(",\"flags\":[");
    const std::size_t start = out->size();
    const auto next = [out, start]() {
        if (out->size() != start) out->push_back(',');
    };
    for (const FilePair& pair : body.countsDown) {
        next();
        AppendJsonPair(out, "count_down", pair);
        out->push_back('}');
    }
    if (body.tooFast) {
        next();
        AppendJsonPair(out, "too_fast", *body.tooFast);
        out->append(",\"bound_per_second\":").append(std::to_string(kMostReleasesPerSecond)).push_back('}');
    }
    if (!body.serialAlsoOn.empty()) {
        next();
        out->append("{\"flag\":\"serial_on_other_models\",\"models\":[");
        for (std::size_t i = 0; i < body.serialAlsoOn.size(); ++i) {
            if (i != 0) out->push_back(',');
            AppendJsonString(out, body.serialAlsoOn[i]);
        }
        out->append("]}");
    }
    out->push_back(']');
}

// The reasons the body's files without a count give, in NoCountReason's
// order: (reason, files).
std::vector<std::pair<NoCountReason, std::size_t>> Reasons(const BodySummary& body) {
    std::vector<std::pair<NoCountReason, std::size_t>> reasons;
    for (std::size_t i = 0; i < kNoCountReasons; ++i)
        if (body.noCountFiles[i] != 0 && NoCountCode(static_cast<NoCountReason>(i)) != nullptr)
            reasons.emplace_back(static_cast<NoCountReason>(i), body.noCountFiles[i]);
    return reasons;
}

// "edited:8;body-records-none:4"
std::string ReasonsCsv(const BodySummary& body) {
    std::string text;
    for (const auto& reason : Reasons(body))
        text.append(text.empty() ? "" : ";")
            .append(NoCountCode(reason.first))
            .append(":")
            .append(std::to_string(reason.second));
    return text;
}

// The body's line for a person, in the parts it may be broken between: who
// it is, and how many of its files count.
std::vector<std::string> BodyLine(const BodySummary& body) {
    const std::string camera = CameraName(body.make, body.model);
    std::vector<std::string> parts = {(camera.empty() ? std::string(kCameraUnknown) : EscapedForDisplay(camera)) + ",",
                                      "serial " + (body.serial.empty() ? std::string(kUnknown)
                                                                       : EscapedForDisplay(body.serial))};
    if (!body.firmware.empty()) {
        parts.back() += ",";
        parts.push_back("firmware " + EscapedForDisplay(body.firmware));
    }
    parts.back() += ":";
    parts.push_back(Plural(body.files, "file,", "files,"));
    parts.push_back(std::to_string(body.countedFiles) + " with a count" + (body.countsReset ? ";" : ""));
    if (body.countsReset) parts.push_back("image counts, can reset");
    return parts;
}

// The bodies without any count, gathered per maker: "Canon: 9 bodies, 12
// files: 8 edited, 4 body writes none (3 of these bodies tell their count
// over USB)", makers in order of their names, the unknown maker last.
void AppendBodiesWithoutCount(std::string* out, const std::vector<const BodySummary*>& bodies) {
    struct Maker {
        std::string name;
        std::size_t bodies = 0;
        std::size_t files = 0;
        std::array<std::size_t, kNoCountReasons> reasons = {};
        std::size_t bodiesWritingNone = 0;  // with a file of kBodyRecordsNone
        std::size_t bodiesOverUsb = 0;      // of those, the bodies that tell their count over USB
    };
    std::map<std::pair<bool, std::string>, Maker> makers;  // (unknown, the maker's word in small letters)
    for (const BodySummary* body : bodies) {
        std::string key(MakerWord(body->make));
        for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        Maker& maker = makers[{key.empty(), key}];
        if (maker.bodies++ == 0)
            maker.name = key.empty() ? "maker unknown" : EscapedForDisplay(std::string(MakerWord(body->make)));
        maker.files += body->files;
        for (std::size_t i = 0; i < kNoCountReasons; ++i) maker.reasons[i] += body->noCountFiles[i];
        if (body->noCountFiles[static_cast<std::size_t>(NoCountReason::kBodyRecordsNone)] != 0) {
            ++maker.bodiesWritingNone;
            if (body->usbCounter.value_or(false)) ++maker.bodiesOverUsb;
        }
    }
    for (const auto& entry : makers) {
        const Maker& maker = entry.second;
        std::vector<std::string> parts = {maker.name + ": " + Plural(maker.bodies, "body,", "bodies,"),
                                          Plural(maker.files, "file", "files")};
        bool first = true;
        for (std::size_t i = 0; i < kNoCountReasons; ++i) {
            const NoCountReason reason = static_cast<NoCountReason>(i);
            if (maker.reasons[i] == 0 || ReasonWords(reason) == nullptr) continue;
            parts.back() += first ? ":" : ",";
            first = false;
            parts.push_back(std::to_string(maker.reasons[i]) + " " + ReasonWords(reason));
            if (reason == NoCountReason::kBodyRecordsNone && maker.bodiesOverUsb != 0) {
                const std::size_t n = maker.bodiesOverUsb;
                parts.push_back(
                    n == maker.bodiesWritingNone
                        ? (n == 1 ? "(this body tells its count over USB)" : "(these bodies tell their count over USB)")
                        : "(" + std::to_string(n) + " of these bodies " + (n == 1 ? "tells its" : "tell their") +
                              " count over USB)");
            }
        }
        AppendWrapped(out, "  ", "    ", parts);
    }
}

}  // namespace

void AddToSummary(SummaryBuilder* summary, const std::string& path, const Examination& examination) {
    if (IsNotAPhoto(examination)) return;
    if (examination.status != ExamineStatus::kCount && examination.status != ExamineStatus::kNoCount) return;
    SummaryCounts counts;
    if (examination.status == ExamineStatus::kCount) {
        counts.count = examination.count;
        counts.countResets = examination.countResets;
    }
    counts.mechanical = examination.mechanical;
    counts.noCount = examination.noCount;
    counts.usbCounter = examination.usbCounter;
    summary->Add(path, examination.camera, counts);
}

void AppendSummaryHuman(std::string* out, const std::vector<BodySummary>& bodies) {
    // Each body with a count: its line, then the latest photo's count and
    // date, the earliest's where it is another photo; columns as wide as
    // their widest cell over all bodies, so that counts line up.
    constexpr std::size_t kColumns = 5;  // what, count, mechanical, taken, per day
    using Row = std::array<std::string, kColumns>;
    std::vector<const BodySummary*> counted, withoutCount;
    std::vector<std::vector<Row>> rowsOf;
    for (const BodySummary& body : bodies) {
        if (body.countedFiles == 0 || !body.latest) {
            withoutCount.push_back(&body);
            continue;
        }
        counted.push_back(&body);
        const auto row = [](const char* what, const BodyPhoto& photo, std::optional<std::uint32_t> mechanical) {
            return Row{what, photo.count ? std::to_string(*photo.count) : std::string(kNoCountText),
                       mechanical ? "mechanical " + std::to_string(*mechanical) : std::string(),
                       photo.taken.empty() ? std::string(kDateUnknown) : EscapedForDisplay(photo.taken), std::string()};
        };
        std::vector<Row> rows = {row("latest", *body.latest, body.highestMechanical)};
        if (body.earliest &&
            (body.earliest->count != body.latest->count || body.earliest->taken != body.latest->taken)) {
            rows.push_back(row("earliest", *body.earliest, body.lowestMechanical));
            rows.back()[4] = "per day " + (body.releasesPerDay ? PerDay(*body.releasesPerDay) : std::string("-"));
        }
        rowsOf.push_back(rows);
    }
    std::size_t widths[kColumns] = {};
    for (const std::vector<Row>& rows : rowsOf)
        for (const Row& row : rows)
            for (std::size_t column = 0; column < kColumns; ++column)
                widths[column] = std::max(widths[column], DisplayWidth(row[column]));
    for (std::size_t at = 0; at < counted.size(); ++at) {
        const BodySummary& body = *counted[at];
        AppendWrapped(out, "", "    ", BodyLine(body));
        for (const Row& row : rowsOf[at]) {
            std::string line = "  ";
            line.append(row[0]);
            Pad(&line, widths[0], DisplayWidth(row[0]));
            line.append("  ");
            Pad(&line, widths[1], DisplayWidth(row[1]));
            line.append(row[1]);
            if (widths[2] != 0) {
                line.append("  ").append(row[2]);
                Pad(&line, widths[2], DisplayWidth(row[2]));
            }
            line.append("  ").append(row[3]);
            if (!row[4].empty()) {
                Pad(&line, widths[3], DisplayWidth(row[3]));
                line.append("  ").append(row[4]);
            }
            out->append(line).push_back('\n');
        }
        for (const std::vector<std::string>& flag : FlagParts(body)) AppendWrapped(out, "  ! ", "    ", flag);
    }
    if (withoutCount.empty()) return;
    if (!counted.empty()) out->push_back('\n');
    out->append("No count in the files of ").append(Plural(withoutCount.size(), "body:", "bodies:")).push_back('\n');
    AppendBodiesWithoutCount(out, withoutCount);
}

void AppendSummaryJson(std::string* out, const std::vector<BodySummary>& bodies) {
    for (const BodySummary& body : bodies) {
        out->append("{\"make\":");
        if (body.make.empty()) out->append("null");
        else AppendJsonString(out, body.make);
        AppendJsonText(out, "model", body.model);
        AppendJsonText(out, "serial", body.serial);
        AppendJsonText(out, "firmware", body.firmware);
        out->append(",\"files\":").append(std::to_string(body.files));
        out->append(",\"counted_files\":").append(std::to_string(body.countedFiles));
        AppendJsonNumber(out, "latest_count", CountOf(body.latest));
        AppendJsonText(out, "latest_taken", TakenOf(body.latest));
        AppendJsonNumber(out, "earliest_count", CountOf(body.earliest));
        AppendJsonText(out, "earliest_taken", TakenOf(body.earliest));
        AppendJsonNumber(out, "lowest_count", body.lowest ? std::optional<std::uint32_t>(body.lowest->count) : std::nullopt);
        AppendJsonText(out, "lowest_taken", body.lowest ? body.lowest->taken : "");
        AppendJsonNumber(out, "highest_count", body.highest ? std::optional<std::uint32_t>(body.highest->count) : std::nullopt);
        AppendJsonText(out, "highest_taken", body.highest ? body.highest->taken : "");
        AppendJsonNumber(out, "lowest_mechanical_count", body.lowestMechanical);
        AppendJsonNumber(out, "highest_mechanical_count", body.highestMechanical);
        AppendJsonBool(out, "count_resets", CountsReset(body));
        out->append(",\"releases_per_day\":").append(body.releasesPerDay ? PerDay(*body.releasesPerDay) : "null");
        out->append(",\"no_count\":{");
        bool first = true;
        for (const auto& reason : Reasons(body)) {
            out->append(first ? "\"" : ",\"").append(NoCountCode(reason.first)).append("\":");
            out->append(std::to_string(reason.second));
            first = false;
        }
        out->push_back('}');
        AppendJsonBool(out, "usb_counter", body.usbCounter);
        AppendJsonFlags(out, body);
        out->append("}\n");
    }
}

void AppendSummaryCsv(std::string* out, const std::vector<BodySummary>& bodies) {
    AppendCsvRecord(out, {"make",
                          "model",
                          "serial",
                          "firmware",
                          "files",
                          "counted_files",
                          "latest_count",
                          "latest_taken",
                          "earliest_count",
                          "earliest_taken",
                          "lowest_count",
                          "lowest_taken",
                          "highest_count",
                          "highest_taken",
                          "lowest_mechanical_count",
                          "highest_mechanical_count",
                          "count_resets",
                          "releases_per_day",
                          "no_count",
                          "usb_counter",
                          "flags"});
    for (const BodySummary& body : bodies) {
        std::string flags;
        for (const std::vector<std::string>& flag : FlagParts(body))
            flags.append(flags.empty() ? "" : "\n").append(Joined(flag));
        AppendCsvRecord(out, {body.make,
                              body.model,
                              body.serial,
                              body.firmware,
                              std::to_string(body.files),
                              std::to_string(body.countedFiles),
                              NumberText(CountOf(body.latest)),
                              TakenOf(body.latest),
                              NumberText(CountOf(body.earliest)),
                              TakenOf(body.earliest),
                              body.lowest ? std::to_string(body.lowest->count) : "",
                              body.lowest ? body.lowest->taken : "",
                              body.highest ? std::to_string(body.highest->count) : "",
                              body.highest ? body.highest->taken : "",
                              NumberText(body.lowestMechanical),
                              NumberText(body.highestMechanical),
                              BoolText(CountsReset(body)),
                              body.releasesPerDay ? PerDay(*body.releasesPerDay) : "",
                              ReasonsCsv(body),
                              BoolText(body.usbCounter),
                              flags});
    }
}
