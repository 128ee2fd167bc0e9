// The output forms, beneath every front end (the command line, the page):
// examinations per file (for a person, JSON lines, CSV) and per camera body
// (the summary). Names and texts from outside are escaped (escape.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "examine/examination/examination.h"
#include "examine/summary/summary.h"

// `path` as a JSON string. Bytes that are not UTF-8 come out as U+FFFD in
// "path"; the exact bytes are then given in hex in "path_hex".
void AppendJsonPath(std::string* out, const std::string& path);

// One JSON line: {"path":...,"status":...,"count":...,"count_resets":...,
// "method":...,"mechanical_count":...,"make":...,"model":...,"serial":...,
// "taken":...,"no_count":...,"edited_with":...,"usb_counter":...,
// "caveats":[...],"firmware":...}; "method" is the reading that gave the
// answer: "rule" or "exif"; "count_resets" whether the count is an image
// count the body may set back to 0 (null without a count); "no_count" why
// there is none (NoCountCode; null where a count or a mechanical count is
// given); "edited_with" the program the file names as having rewritten it;
// "usb_counter" for "body-records-none", whether the body tells its count
// over USB (null: not known); "caveats" what a count counts and what may
// make it wrong (CaveatCodes); "firmware" the body's own firmware.
void AppendJsonLine(std::string* out, const std::string& path, const Examination& examination);
// The same with a status the front end names: the page has one no
// examination holds ("error", a file it could not read to its end).
void AppendJsonLine(std::string* out, const std::string& path, const char* status, const Examination& examination);

// CSV (RFC 4180: CR LF, fields quoted where they hold a comma, a quote or a
// line end): the JSON line's fields, in a fixed order, with "path_hex" always
// a column (empty for a UTF-8 name), empty fields for null, and the caveats
// joined by ";". A field that
// begins with =, +, -, @, tab or carriage return is written after an
// apostrophe, so that no spreadsheet takes it for a formula.
void AppendCsvHeader(std::string* out);
void AppendCsvLine(std::string* out, const std::string& path, const Examination& examination);
void AppendCsvLine(std::string* out, const std::string& path, const char* status, const Examination& examination);

// Lines for a person: the path, padded to a width that only grows (from the
// paths given, then the longest seen), the count or why there is none, the
// method, the date taken, the camera, then remarks where they apply: a count
// that can be set back, the mechanical count, the caveats as one sentence,
// and at the line's end why there is no count, as a sentence. Texts from
// outside are escaped; widths are those of the text shown.
class HumanLines {
public:
    explicit HumanLines(const std::vector<std::string>& paths);
    void Append(std::string* out, const std::string& path, const Examination& examination);

private:
    std::size_t pathWidth_ = 0;
};

// Adds one examined file, named `path` as the other forms name it, to the
// summary per body: a file that opened, with or without a count; one that
// did not open or was empty is left out.
void AddToSummary(SummaryBuilder* summary, const std::string& path, const Examination& examination);

// --summary: a table for a person, JSON lines or CSV, one record per body;
// each says whether the body's counts are image counts that can be set back
// ("count_resets", the table's "counted" column), and gives the body's flags
// (BodySummary): for a person, a line each under the body's row, beginning
// "  ! "; in CSV, the same sentences in the "flags" column, one per line; in
// JSON, "flags": an array of objects, each named by "flag":
//   {"flag":"count_down","earlier":FILE,"later":FILE}
//   {"flag":"too_fast","earlier":FILE,"later":FILE,"bound_per_second":120}
//   {"flag":"serial_on_other_models","models":["MAKER D610",...]}
// where FILE is {"path":...,"count":N,"taken":...} ("path_hex" as in the
// JSON lines); an empty array when there is none.
void AppendSummaryHuman(std::string* out, const std::vector<BodySummary>& bodies);
void AppendSummaryJson(std::string* out, const std::vector<BodySummary>& bodies);
void AppendSummaryCsv(std::string* out, const std::vector<BodySummary>& bodies);

// How the outputs name a status: "count", "no-count", "empty", "cannot-open".
const char* StatusName(ExamineStatus status);

// How the outputs name why there is no count: "edited", "no-maker-note",
// "body-records-none", "maker-records-none", "damaged",
// "cipher-keys-doubtful", "recorded-zero", "recorded-unset",
// "format-not-read", "not-a-photo"; null for kNone.
const char* NoCountCode(NoCountReason why);
// How they name the caveats, in the order they give them:
// "includes-electronic", "mechanical-only", "resets-on-firmware",
// "may-reset-in-service", "usb-counter-lags", "edited", "note-moved",
// "dng-copy".
std::vector<const char*> CaveatCodes(Caveats caveats);
