#include "output/output.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "output/encoding.h"
#include "output/escape.h"

namespace {

std::string PerDay(double perDay) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", perDay);
    return text;
}

// Whether the body's counts can be set back; none when it gave no count.
std::optional<bool> CountsReset(const BodySummary& body) {
    if (!body.highest) return std::nullopt;
    return body.countsReset;
}

std::string Named(const CountedFile& file) {
    return std::to_string(file.count) + " in " + EscapedForDisplay(file.path) + " (" +
           EscapedForDisplay(file.taken) + ")";
}

// Each flag of the body as a sentence for a person (names escaped).
std::vector<std::string> FlagTexts(const BodySummary& body) {
    std::vector<std::string> texts;
    for (const FilePair& pair : body.countsDown)
        texts.push_back("count went down: " + Named(pair.earlier) + ", later " + Named(pair.later));
    if (body.tooFast)
        texts.push_back("count rose faster than any camera releases (" + std::to_string(kMostReleasesPerSecond) +
                        " a second): " + Named(body.tooFast->earlier) + " to " + Named(body.tooFast->later));
    if (!body.serialAlsoOn.empty()) {
        std::string text = "the same serial number on";
        for (std::size_t i = 0; i < body.serialAlsoOn.size(); ++i)
            text.append(i == 0 ? " " : ", ").append(EscapedForDisplay(body.serialAlsoOn[i]));
        texts.push_back(text);
    }
    return texts;
}

// {"path":...,"count":...,"taken":...}
void AppendJsonFile(std::string* out, const CountedFile& file) {
    out->push_back('{');
    AppendJsonPath(out, file.path);
    AppendJsonNumber(out, "count", file.count);
    AppendJsonText(out, "taken", file.taken);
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

}  // namespace

void AddToSummary(SummaryBuilder* summary, const std::string& path, const Examination& examination) {
    if (examination.status == ExamineStatus::kCount)
        summary->Add(path, examination.camera, examination.count, examination.countResets);
    else if (examination.status == ExamineStatus::kNoCount)
        summary->Add(path, examination.camera, std::nullopt, false);
}

void AppendSummaryHuman(std::string* out, const std::vector<BodySummary>& bodies) {
    constexpr std::size_t kColumns = 7;
    using Row = std::array<std::string, kColumns>;
    const auto dated = [](const std::optional<DatedCount>& count) {
        if (!count) return std::string("-");
        return std::to_string(count->count) + " (" +
               (count->taken.empty() ? "date unknown" : EscapedForDisplay(count->taken)) + ")";
    };
    const auto counted = [](const BodySummary& body) {
        const std::optional<bool> resets = CountsReset(body);
        return !resets ? "-" : *resets ? "images, can reset" : "releases";
    };
    std::vector<Row> rows = {Row{"camera", "serial", "files", "lowest (taken)", "highest (taken)", "per day", "counted"}};
    for (const BodySummary& body : bodies) {
        const std::string camera = EscapedForDisplay(CameraName(body.make, body.model));
        rows.push_back(Row{camera.empty() ? "camera unknown" : camera,
                           body.serial.empty() ? "unknown" : EscapedForDisplay(body.serial),
                           std::to_string(body.files), dated(body.lowest), dated(body.highest),
                           body.releasesPerDay ? PerDay(*body.releasesPerDay) : "-", counted(body)});
    }
    // The whole table is known before it is written: every column is as wide
    // as its widest cell; numbers align right.
    std::size_t widths[kColumns] = {};
    for (const Row& row : rows)
        for (std::size_t column = 0; column < kColumns; ++column)
            widths[column] = std::max(widths[column], DisplayWidth(row[column]));
    for (std::size_t at = 0; at < rows.size(); ++at) {
        const Row& row = rows[at];
        std::string line;
        for (std::size_t column = 0; column < kColumns; ++column) {
            const bool rightAligned = column == 2 || column == 5;
            if (column != 0) line.append("  ");
            if (rightAligned) Pad(&line, widths[column], DisplayWidth(row[column]));
            line.append(row[column]);
            if (!rightAligned && column + 1 < kColumns) Pad(&line, widths[column], DisplayWidth(row[column]));
        }
        out->append(line).push_back('\n');
        if (at > 0)
            for (const std::string& flag : FlagTexts(bodies[at - 1])) out->append("  ! ").append(flag).push_back('\n');
    }
}

void AppendSummaryJson(std::string* out, const std::vector<BodySummary>& bodies) {
    for (const BodySummary& body : bodies) {
        out->append("{\"make\":");
        if (body.make.empty()) out->append("null");
        else AppendJsonString(out, body.make);
        AppendJsonText(out, "model", body.model);
        AppendJsonText(out, "serial", body.serial);
        out->append(",\"files\":").append(std::to_string(body.files));
        AppendJsonNumber(out, "lowest_count", body.lowest ? std::optional<std::uint32_t>(body.lowest->count) : std::nullopt);
        AppendJsonText(out, "lowest_taken", body.lowest ? body.lowest->taken : "");
        AppendJsonNumber(out, "highest_count", body.highest ? std::optional<std::uint32_t>(body.highest->count) : std::nullopt);
        AppendJsonText(out, "highest_taken", body.highest ? body.highest->taken : "");
        AppendJsonBool(out, "count_resets", CountsReset(body));
        out->append(",\"releases_per_day\":").append(body.releasesPerDay ? PerDay(*body.releasesPerDay) : "null");
        AppendJsonFlags(out, body);
        out->append("}\n");
    }
}

void AppendSummaryCsv(std::string* out, const std::vector<BodySummary>& bodies) {
    AppendCsvRecord(out, {"make", "model", "serial", "files", "lowest_count", "lowest_taken", "highest_count",
                          "highest_taken", "count_resets", "releases_per_day", "flags"});
    for (const BodySummary& body : bodies) {
        std::string flags;
        for (const std::string& flag : FlagTexts(body)) flags.append(flags.empty() ? "" : "\n").append(flag);
        AppendCsvRecord(out, {body.make, body.model, body.serial, std::to_string(body.files),
                              body.lowest ? std::to_string(body.lowest->count) : "", body.lowest ? body.lowest->taken : "",
                              body.highest ? std::to_string(body.highest->count) : "",
                              body.highest ? body.highest->taken : "", BoolText(CountsReset(body)),
                              body.releasesPerDay ? PerDay(*body.releasesPerDay) : "", flags});
    }
}
