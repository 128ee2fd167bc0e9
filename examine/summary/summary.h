// How much each camera body has been used, over many examined files: pure,
// so every front end (command line, web page) sums the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "examine/tiff/facts.h"

// A count and the date its photo was taken (ISO 8601, empty when unknown).
struct DatedCount {
    std::uint32_t count = 0;
    std::string taken;
};

// The fastest any body releases: 120 frames a second, the fastest continuous
// shooting any maker documents for an interchangeable-lens body (Sony's
// published specifications of the ILCE-9M3, "α9 III"). Dates have whole
// seconds, so N seconds between two dates may be up to N + 1 seconds.
constexpr std::int64_t kMostReleasesPerSecond = 120;

// A file as the flags name it: its path, count and date (never empty).
struct CountedFile {
    std::string path;
    std::uint32_t count = 0;
    char taken[sizeof CameraFacts::taken] = {};
};

// Two files of one body, the earlier-dated first.
struct FilePair {
    CountedFile earlier;
    CountedFile later;
};

struct BodySummary {
    std::string make;
    std::string model;
    std::string serial;  // empty: the files do not say ("serial unknown")
    std::size_t files = 0;
    // Of files sharing the lowest count, the latest dated; of those sharing
    // the highest, the earliest: the span the releases between them fall in.
    std::optional<DatedCount> lowest;
    std::optional<DatedCount> highest;
    // Some of the counts are image counts the body may set back to 0.
    bool countsReset = false;
    // (highest - lowest) over the days between their dates; only when both
    // dates are known, the highest count's is the later, and no count can
    // have been set back in between.
    std::optional<double> releasesPerDay;

    // What the files say that one body's use cannot explain (the flags).
    // Counts that can be set back, and files without a date, take no part
    // in the first two.
    // Each place where, in date order, a count is lower than the one before
    // it (a body serviced or reset, a file edited, two bodies' files):
    // neighbouring files, so one reset is one pair.
    std::vector<FilePair> countsDown;
    // The two files whose count rises furthest beyond kMostReleasesPerSecond
    // (the later count minus the earlier above 120 x (seconds between + 1)).
    std::optional<FilePair> tooFast;
    // The other models whose files give this body's serial number (as
    // CameraName names them, in the byte order of the models).
    std::vector<std::string> serialAlsoOn;
};

// Files grouped by make, model and serial; a file without a serial joins the
// other files of its model that have none. Each file with a date and a count
// that is not set back is kept (path, count, date: CountedFile) to find the
// flags, so memory grows with the files added.
class SummaryBuilder {
public:
    // `countResets`: `count` is an image count the body may set back to 0.
    void Add(const std::string& path, const CameraFacts& camera, std::optional<std::uint32_t> count,
             bool countResets);
    // Sorted by make, model, serial (byte order; an unknown serial first).
    std::vector<BodySummary> Bodies() const;

private:
    struct Body {
        BodySummary summary;
        std::vector<CountedFile> dated;
    };
    std::map<std::tuple<std::string, std::string, std::string>, Body> bodies_;
};

// "make model", or the model alone when it begins with the make's first word
// ("Canon" and "Canon EOS-1D": "Canon EOS-1D").
std::string CameraName(std::string_view make, std::string_view model);

// Seconds since 1970-01-01T00:00:00 of a date taken as CameraFacts writes
// it; in UTC when it has an offset, else in the camera's own clock.
std::optional<std::int64_t> TakenSeconds(std::string_view taken);

// Seconds from the date `from` to the date `to` (negative when `to` is
// earlier): in real time when both record an offset, else on the camera's
// clock; none when either is not a date.
std::optional<std::int64_t> SecondsBetween(std::string_view from, std::string_view to);
