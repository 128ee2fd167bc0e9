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

struct BodySummary {
    std::string make;
    std::string model;
    std::string serial;  // empty: the files do not say ("serial unknown")
    std::size_t files = 0;
    std::optional<DatedCount> lowest;
    std::optional<DatedCount> highest;
    // Some of the counts are image counts the body may set back to 0.
    bool countsReset = false;
    // (highest - lowest) over the days between their dates; only when both
    // dates are known, the highest count's is the later, and no count can
    // have been set back in between.
    std::optional<double> releasesPerDay;
};

// Files grouped by make, model and serial; a file without a serial joins the
// other files of its model that have none.
class SummaryBuilder {
public:
    // `countResets`: `count` is an image count the body may set back to 0.
    void Add(const CameraFacts& camera, std::optional<std::uint32_t> count, bool countResets);
    // Sorted by make, model, serial (byte order; an unknown serial first).
    std::vector<BodySummary> Bodies() const;

private:
    std::map<std::tuple<std::string, std::string, std::string>, BodySummary> bodies_;
};

// "make model", or the model alone when it begins with the make's first word
// ("Canon" and "Canon EOS-1D": "Canon EOS-1D").
std::string CameraName(std::string_view make, std::string_view model);

// Seconds since 1970-01-01T00:00:00 of a date taken as CameraFacts writes
// it; in UTC when it has an offset, else in the camera's own clock.
std::optional<std::int64_t> TakenSeconds(std::string_view taken);
