/*
 * Turns examinations and per-body summaries into text: JSON lines, CSV records, and aligned
 * columns for people. Every Append function adds to the end of the caller's string and leaves
 * writing it out to the caller. Paths are raw bytes, so the JSON and CSV forms pass them through
 * AsUtf8 and add the exact bytes in hex when that had to replace something, while the human form
 * escapes them. The summary table is measured as a whole before it is laid out, but HumanLines
 * works line by line and remembers the path column's width between calls.
 */
#include "cli/output.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string_view>

#include "cli/escape.h"


// These words are the status values of JSON and CSV; the human lines have wording of their own in
// HumanLines::Append. The return after the switch covers a value outside the enumerators.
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

// Any method other than the two tested is reported as "exif", so a new enumerator needs its own
// line here or it takes that name.
const char* MethodName(CountMethod method) {
    if (method == CountMethod::kRule) return "rule";
    if (method == CountMethod::kBodyCounter) return "camera";
    return "exif";
}

// `path` as UTF-8 text, each byte that is not part of a valid sequence as
// U+FFFD; false when there was such a byte.
bool AsUtf8(const std::string& path, std::string* text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(path.data());
    bool valid = true;
    for (std::size_t i = 0; i < path.size();) {
        // A length of 0 means that no valid sequence starts at this byte. Only that one byte is
        // replaced and skipped, so reading resumes at the very next one: the bytes 61 FF 62 become
        // "a", U+FFFD, "b", and the result is false.
        const std::size_t length = Utf8SequenceLength(bytes + i, path.size() - i);
        if (length == 0) {
            text->append("\xEF\xBF\xBD");
            valid = false;
            ++i;
            continue;
        }
        text->append(path, i, length);
        i += length;
    }
    return valid;
}

// Two lowercase digits per byte, high half first: 0xE9 gives "e9". The loop variable is unsigned
// because a negative char, shifted right, would index before the table.
void AppendHex(std::string* out, const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    for (const unsigned char c : bytes) {
        out->push_back(kHex[c >> 4]);
        out->push_back(kHex[c & 15]);
    }
}

// A JSON string of UTF-8 text.
void AppendJsonString(std::string* out, const std::string& text) {
    out->push_back('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out->push_back('\\');
            out->push_back(c);
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out->append(escape);
        } else {
            out->push_back(c);
        }
    }
    out->push_back('"');
}

// The string, or null when it is empty.
void AppendJsonText(std::string* out, const char* name, const std::string& text) {
    // The comma comes first, so this cannot write the first member of an object. `name` is written
    // without escaping and must be a plain key.
    out->append(",\"").append(name).append("\":");
    if (text.empty()) out->append("null");
    else AppendJsonString(out, text);
}

// An absent number becomes null, while a zero is written as 0; a reader can tell the two apart. It
// starts with a comma too.
void AppendJsonNumber(std::string* out, const char* name, std::optional<std::uint32_t> number) {
    out->append(",\"").append(name).append("\":");
    out->append(number ? std::to_string(*number) : "null");
}

// The count field is passed on only with status kCount. With any other status, JSON shows null and
// CSV an empty cell, whatever the field holds.
std::optional<std::uint32_t> CountOf(const Examination& examination) {
    if (examination.status != ExamineStatus::kCount) return std::nullopt;
    return examination.count;
}

// One decimal for every output form: 12.34 gives "12.3". snprintf cuts a text too long for the
// buffer instead of writing past it.
std::string PerDay(double perDay) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", perDay);
    return text;
}

// A cell a spreadsheet would take for a formula (one that begins with =, +,
// -, @, tab or carriage return) gets an apostrophe first, which keeps it text.
void AppendCsvField(std::string* out, const std::string& text) {
    // The apostrophe is added before the quoting test, so both can apply: =a"b first becomes '=a"b
    // and is then written as "'=a""b".
    const bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
    const std::string field = formula ? "'" + text : text;
    // Quotes are used only where a comma, a quote or a line break would otherwise end the cell or
    // the record early; inside them, each quote is doubled.
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out->append(field);
        return;
    }
    out->push_back('"');
    for (const char c : field) {
        if (c == '"') out->push_back('"');
        out->push_back(c);
    }
    out->push_back('"');
}

// All CSV output passes through here, headers included, so every cell gets the same formula guard
// and quoting. Records end in CR LF, as RFC 4180 has it.
void AppendCsvRecord(std::string* out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != 0) out->push_back(',');
        AppendCsvField(out, fields[i]);
    }
    out->append("\r\n");
}

std::string NumberText(std::optional<std::uint32_t> number) { return number ? std::to_string(*number) : std::string(); }

// The test comes before the subtraction because both values are unsigned: a `used` larger than
// `width` would wrap to a huge count. Text that is already too wide simply gets no padding.
void Pad(std::string* out, std::size_t width, std::size_t used) {
    if (used < width) out->append(width - used, ' ');
}

// "make model" as a person names the camera, and its serial, escaped as a
// path is: they are texts from the file.
std::string CameraText(const std::string& make, const std::string& model, const std::string& serial) {
    // With neither make nor model to show, the result is empty even if a serial is known, and
    // HumanLines::Append relies on that to leave the column out.
    const std::string text = CameraName(make, model);
    if (text.empty()) return text;
    return EscapedForDisplay(text + (serial.empty() ? ", serial unknown" : ", serial " + serial));
}

}  // namespace

// Writes no leading comma, so it belongs directly after the opening brace. path_hex appears only
// when the path was not valid UTF-8; it holds the original bytes, from which the exact name can be
// restored.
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
    out->push_back('{');
    AppendJsonPath(out, path);
    out->append(",\"status\":\"");
    out->append(StatusName(examination.status));
    out->push_back('"');
    AppendJsonNumber(out, "count", CountOf(examination));
    out->append(",\"method\":\"").append(MethodName(examination.method)).push_back('"');
    AppendJsonNumber(out, "mechanical_count", examination.mechanical);
    AppendJsonText(out, "make", examination.camera.make);
    AppendJsonText(out, "model", examination.camera.model);
    AppendJsonText(out, "serial", examination.camera.serial);
    AppendJsonText(out, "taken", examination.camera.taken);
    out->append("}\n");
}

// The ten names must stay in the same order as the cells of AppendCsvLine, as nothing else ties
// them together.
void AppendCsvHeader(std::string* out) {
    AppendCsvRecord(out, {"path", "path_hex", "status", "count", "method", "mechanical_count", "make", "model",
                          "serial", "taken"});
}

void AppendCsvLine(std::string* out, const std::string& path, const Examination& examination) {
    std::string text, hex;
    // For a valid path `hex` stays empty but still takes its cell, so the columns after it do not
    // shift.
    if (!AsUtf8(path, &text)) AppendHex(&hex, path);
    AppendCsvRecord(out, {text, hex, StatusName(examination.status), NumberText(CountOf(examination)),
                          MethodName(examination.method), NumberText(examination.mechanical), examination.camera.make,
                          examination.camera.model, examination.camera.serial, examination.camera.taken});
}

std::string HumanPath(const std::string& path) { return EscapedForDisplay(path); }

namespace {

// Paths wider than this are not padded to: they would push every line far
// to the right.
constexpr std::size_t kMaxPathWidth = 60;
constexpr std::size_t kCountWidth = 11;  // "cannot open", and 4294967295
constexpr std::size_t kTakenWidth = 25;  // 2021-03-04T10:11:12+01:00

}  // namespace

// Starts the column at the widest path named on the command line, so that the first lines already
// align with later ones. Paths of 8, 12 and 75 columns give a width of 12, if it was smaller
// before: the last is over the limit and is ignored.
HumanLines::HumanLines(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        const std::size_t width = DisplayWidth(HumanPath(path));
        if (width <= kMaxPathWidth && width > pathWidth_) pathWidth_ = width;
    }
}

void HumanLines::Append(std::string* out, const std::string& path, const Examination& examination) {
    const std::string shown = HumanPath(path);
    const std::size_t width = DisplayWidth(shown);
    // A walk can turn up paths wider than those named at the start. The column then grows for this
    // line and the following ones; lines already appended keep their narrower layout.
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
    // The blanks go before the text, so counts align right: "412" gets eight of them. The texts
    // are plain ASCII, so their size in bytes is also their width.
    Pad(out, kCountWidth, count.size());
    out->append(count);
    // An empty file or one that cannot be opened has no method, date or camera to show; its line
    // ends after the count column.
    const bool opened = examination.status == ExamineStatus::kCount || examination.status == ExamineStatus::kNoCount;
    if (opened) {
        out->append("  ").append(MethodName(examination.method));
        const std::string taken = examination.camera.taken[0] != 0 ? EscapedForDisplay(examination.camera.taken) : "-";
        out->append("  ").append(taken);
        const std::string camera = CameraText(examination.camera.make, examination.camera.model, examination.camera.serial);
        if (!camera.empty()) {
            // The date is padded only when something follows it, which keeps trailing blanks off
            // the line.
            Pad(out, kTakenWidth, DisplayWidth(taken));
            out->append("  ").append(camera);
        }
        if (examination.mechanical) {
            // With a camera shown, the date was padded above; padding it again would put a second
            // run of blanks, 24 of them for "-", between the camera and this text.
            if (camera.empty()) Pad(out, kTakenWidth, DisplayWidth(taken));
            out->append("  mechanical shutter ").append(std::to_string(*examination.mechanical));
        }
    }
    out->push_back('\n');
}

void AppendSummaryHuman(std::string* out, const std::vector<BodySummary>& bodies) {
    constexpr std::size_t kColumns = 6;
    using Row = std::array<std::string, kColumns>;
    // No count at all gives "-"; a count without a date still shows, as in "1200 (date unknown)".
    const auto dated = [](const std::optional<DatedCount>& count) {
        if (!count) return std::string("-");
        return std::to_string(count->count) + " (" +
               (count->taken.empty() ? "date unknown" : EscapedForDisplay(count->taken)) + ")";
    };
    // The titles are an ordinary row, so they count towards the column widths, and they are
    // printed even when there are no bodies.
    std::vector<Row> rows = {Row{"camera", "serial", "files", "lowest (taken)", "highest (taken)", "per day"}};
    for (const BodySummary& body : bodies) {
        const std::string camera = EscapedForDisplay(CameraName(body.make, body.model));
        rows.push_back(Row{camera.empty() ? "camera unknown" : camera,
                           body.serial.empty() ? "unknown" : EscapedForDisplay(body.serial),
                           std::to_string(body.files), dated(body.lowest), dated(body.highest),
                           body.releasesPerDay ? PerDay(*body.releasesPerDay) : "-"});
    }
    // The whole table is known before it is written: every column is as wide
    // as its widest cell; numbers align right.
    std::size_t widths[kColumns] = {};
    // Widths are measured in display columns, after escaping; byte lengths would misalign names
    // outside ASCII.
    for (const Row& row : rows)
        for (std::size_t column = 0; column < kColumns; ++column)
            widths[column] = std::max(widths[column], DisplayWidth(row[column]));
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t column = 0; column < kColumns; ++column) {
            // Columns 2 and 5 are "files" and "per day", so these indexes must follow any change
            // to the row layout. As the last column aligns right, its blanks come before the text
            // and no line ends in padding.
            const bool rightAligned = column == 2 || column == 5;
            if (column != 0) line.append("  ");
            if (rightAligned) Pad(&line, widths[column], DisplayWidth(row[column]));
            line.append(row[column]);
            if (!rightAligned) Pad(&line, widths[column], DisplayWidth(row[column]));
        }
        out->append(line).push_back('\n');
    }
}

// One object per line and body; an empty list appends nothing, whereas the CSV form still writes
// its header.
void AppendSummaryJson(std::string* out, const std::vector<BodySummary>& bodies) {
    for (const BodySummary& body : bodies) {
        // Written by hand because it is the first member and AppendJsonText would put a comma
        // before it.
        out->append("{\"make\":");
        if (body.make.empty()) out->append("null");
        else AppendJsonString(out, body.make);
        AppendJsonText(out, "model", body.model);
        AppendJsonText(out, "serial", body.serial);
        out->append(",\"files\":").append(std::to_string(body.files));
        // Count and date are tested separately, so a body can have a number in lowest_count and
        // null in lowest_taken when the date is not known.
        AppendJsonNumber(out, "lowest_count", body.lowest ? std::optional<std::uint32_t>(body.lowest->count) : std::nullopt);
        AppendJsonText(out, "lowest_taken", body.lowest ? body.lowest->taken : "");
        AppendJsonNumber(out, "highest_count", body.highest ? std::optional<std::uint32_t>(body.highest->count) : std::nullopt);
        AppendJsonText(out, "highest_taken", body.highest ? body.highest->taken : "");
        // Left unquoted, so the rate is a JSON number such as 41.7.
        out->append(",\"releases_per_day\":").append(body.releasesPerDay ? PerDay(*body.releasesPerDay) : "null");
        out->append("}\n");
    }
}

// The header is part of each call, so one call has to cover all bodies of an output. The nine
// cells below follow the order of its names, and an absent value leaves its cell empty.
void AppendSummaryCsv(std::string* out, const std::vector<BodySummary>& bodies) {
    AppendCsvRecord(out, {"make", "model", "serial", "files", "lowest_count", "lowest_taken", "highest_count",
                          "highest_taken", "releases_per_day"});
    for (const BodySummary& body : bodies) {
        AppendCsvRecord(out, {body.make, body.model, body.serial, std::to_string(body.files),
                              body.lowest ? std::to_string(body.lowest->count) : "", body.lowest ? body.lowest->taken : "",
                              body.highest ? std::to_string(body.highest->count) : "",
                              body.highest ? body.highest->taken : "",
                              body.releasesPerDay ? PerDay(*body.releasesPerDay) : ""});
    }
}
