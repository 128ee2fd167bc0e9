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

}  // namespace

void AddToSummary(SummaryBuilder* summary, const Examination& examination) {
    if (examination.status == ExamineStatus::kCount)
        summary->Add(examination.camera, examination.count, examination.countResets);
    else if (examination.status == ExamineStatus::kNoCount)
        summary->Add(examination.camera, std::nullopt, false);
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
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t column = 0; column < kColumns; ++column) {
            const bool rightAligned = column == 2 || column == 5;
            if (column != 0) line.append("  ");
            if (rightAligned) Pad(&line, widths[column], DisplayWidth(row[column]));
            line.append(row[column]);
            if (!rightAligned && column + 1 < kColumns) Pad(&line, widths[column], DisplayWidth(row[column]));
        }
        out->append(line).push_back('\n');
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
        out->append("}\n");
    }
}

void AppendSummaryCsv(std::string* out, const std::vector<BodySummary>& bodies) {
    AppendCsvRecord(out, {"make", "model", "serial", "files", "lowest_count", "lowest_taken", "highest_count",
                          "highest_taken", "count_resets", "releases_per_day"});
    for (const BodySummary& body : bodies) {
        AppendCsvRecord(out, {body.make, body.model, body.serial, std::to_string(body.files),
                              body.lowest ? std::to_string(body.lowest->count) : "", body.lowest ? body.lowest->taken : "",
                              body.highest ? std::to_string(body.highest->count) : "",
                              body.highest ? body.highest->taken : "", BoolText(CountsReset(body)),
                              body.releasesPerDay ? PerDay(*body.releasesPerDay) : ""});
    }
}
