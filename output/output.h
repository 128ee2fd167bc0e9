// The output forms, beneath every front end (the command line, the page):
// examinations per file (for a person, JSON lines, CSV) and per camera body
// (the summary). Names and texts from outside are escaped (escape.h).
#pragma once

#include <cstddef>
#include <map>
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

// The words the forms for a person give where something is absent, the same
// in every one: no count, an unknown serial ("serial unknown"), date,
// camera. And the mark of a count that is the mechanical shutter's, where
// the body keeps no other ("249044 mech").
extern const char kNoCountText[];
extern const char kUnknown[];
extern const char kCameraUnknown[];
extern const char kDateUnknown[];
extern const char kMechanicalMark[];

// Lines for a person: the count first, right-aligned in a fixed width (the
// mechanical shutter's, marked, where the body keeps only that; else why
// there is none: "no count", "empty", "cannot open"); then the path, padded
// to a width fixed at the start (the widest of the paths given, a folder
// counted as wide as a card's file below it; up to 60 columns), the camera
// and its serial (padded to a fixed width), the date taken, then remarks
// where they apply: a count that can be set back, the mechanical count
// beside a count, the caveats as one sentence, and at the line's end why
// there is no count, as a sentence. No width grows, so
// nothing moves during a walk. Texts from outside are escaped (paths as the
// platform writes them, EscapedPathForDisplay); widths are those of the text
// shown.
class HumanLines {
public:
    explicit HumanLines(const std::vector<std::string>& files, const std::vector<std::string>& folders = {});
    void Append(std::string* out, const std::string& path, const Examination& examination);

private:
    std::size_t pathWidth_ = 0;
};

// Files that are not photos (NoCountReason::kNotAPhoto), which a walk leaves
// out of the lines for a person and every summary leaves out, counted by the
// extensions of their names for one closing sentence. An extension is up to
// 8 letters and digits after the name's last dot, in capitals; any other
// counts as "other", and so does every kind past the first 64.
class NotPhotos {
public:
    void Add(const std::string& path);
    std::size_t count() const { return count_; }
    // "12 files were not photos: 10 .XMP, 2 .TXT", the most common kind
    // first, up to six kinds; empty when there was none.
    std::string Sentence() const;

private:
    std::map<std::string, std::size_t> kinds_;  // ".XMP", "with no extension", "other"
    std::size_t count_ = 0;
};

inline bool IsNotAPhoto(const Examination& examination) { return examination.noCount == NoCountReason::kNotAPhoto; }

// Adds one examined file, named `path` as the other forms name it, to the
// summary per body: a file that opened, with or without a count; one that
// did not open or was empty, or is not a photo, is left out.
void AddToSummary(SummaryBuilder* summary, const std::string& path, const Examination& examination);

// --summary, one record per body, for a person, as JSON lines or CSV.
//
// For a person: each body with a count (or a mechanical count) on a line of
// its own (camera, serial, firmware, files, files with a count, "image
// counts, can reset" where they are), then the latest photo's count and
// date, and where the earliest is another photo, its count and date and the
// releases per day between them ("-" where they are less than a day apart);
// the mechanical counts beside them (the highest beside the latest, the
// lowest beside the earliest); then the body's flags, each beginning "  ! ".
// Last, the bodies without any count, gathered per maker (the make's first
// word) with the reasons their files give. Lines stay within 100 columns
// unless a name or a text from a file is longer.
//
// JSON and CSV keep one record per body, with the fields "make", "model",
// "serial", "firmware", "files", "counted_files", "latest_count",
// "latest_taken", "earliest_count", "earliest_taken", "lowest_count",
// "lowest_taken", "highest_count", "highest_taken",
// "lowest_mechanical_count", "highest_mechanical_count", "count_resets",
// "releases_per_day", "no_count" (the files without a count of each reason:
// JSON {"edited":8,...}, CSV "edited:8;body-records-none:4"), "usb_counter"
// and "flags": in CSV the flags' sentences, one per line; in JSON an array
// of objects, each named by "flag":
//   {"flag":"count_down","earlier":FILE,"later":FILE}
//   {"flag":"too_fast","earlier":FILE,"later":FILE,"bound_per_second":120}
//   {"flag":"serial_on_other_models","models":["MAKER D610",...]}
// where FILE is {"path":...,"count":N,"taken":...,"firmware":...}
// ("path_hex" as in the JSON lines); an empty array when there is none.
// For a person, a count_down flag names the firmware of both files where
// they differ.
void AppendSummaryHuman(std::string* out, const std::vector<BodySummary>& bodies);
void AppendSummaryJson(std::string* out, const std::vector<BodySummary>& bodies);
void AppendSummaryCsv(std::string* out, const std::vector<BodySummary>& bodies);

// How the outputs name why there is no count: "edited", "no-maker-note",
// "body-records-none", "maker-records-none", "damaged",
// "cipher-keys-doubtful", "recorded-zero", "recorded-unset",
// "format-not-read", "not-a-photo"; null for kNone.
const char* NoCountCode(NoCountReason reason);

// How the outputs name a status: "count", "no-count", "empty", "cannot-open".
const char* StatusName(ExamineStatus status);

// How they name the caveats, in the order they give them:
// "includes-electronic", "mechanical-only", "resets-on-firmware",
// "may-reset-in-service", "usb-counter-lags", "edited", "note-moved",
// "dng-copy".
std::vector<const char*> CaveatCodes(Caveats caveats);
