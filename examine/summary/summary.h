// How much each camera body has been used, over many examined files: pure,
// so every front end (command line, web page) sums the same way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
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

// One photo of a body as the summary shows it: its count (none where the
// body keeps only a mechanical one) and the date it was taken (empty when
// unknown).
struct BodyPhoto {
    std::optional<std::uint32_t> count;
    std::string taken;
};

// The fastest any body releases: 120 frames a second, the fastest continuous
// shooting any maker documents for an interchangeable-lens body (Sony's
// published specifications of the ILCE-9M3, "α9 III"). Dates have whole
// seconds, so N seconds between two dates may be up to N + 1 seconds.
constexpr std::int64_t kMostReleasesPerSecond = 120;

// The releases per day are given only between photos at least this far
// apart: over a shorter time a burst would read as a body's daily use.
constexpr std::int64_t kLeastSecondsForPerDay = 86400;

// A file as the flags name it: its path, count, date (never empty) and the
// body's firmware the file names (empty when it names none).
struct CountedFile {
    std::string path;
    std::uint32_t count = 0;
    std::string taken;
    std::string firmware;
};

// Two files of one body, the earlier-dated first.
struct FilePair {
    CountedFile earlier;
    CountedFile later;
};

// What one examined file gives the summary.
struct SummaryCounts {
    std::optional<std::uint32_t> count;
    bool countResets = false;  // `count` is an image count the body may set back to 0
    std::optional<std::uint32_t> mechanical;
    NoCountReason noCount = NoCountReason::kNone;  // why there is no count
    std::optional<bool> usbCounter;                // the body tells its count over USB (kBodyRecordsNone)
};

// How many NoCountReason values there are (kNone first).
constexpr std::size_t kNoCountReasons = static_cast<std::size_t>(NoCountReason::kNotAPhoto) + 1;

struct BodySummary {
    std::string make;
    std::string model;
    std::string serial;    // empty: the files do not say ("serial unknown")
    std::string firmware;  // the newest photo's that names one; empty when none does
    std::size_t files = 0;
    // The files with a count, or a mechanical count where the body keeps
    // only that.
    std::size_t countedFiles = 0;
    // Of the counted files, the newest photo (the count as of then) and the
    // earliest, by their dates (where photos share a date, the higher count
    // for the newest, the lower for the earliest); when no counted file has
    // a date, the highest and the lowest count, date unknown.
    std::optional<BodyPhoto> latest;
    std::optional<BodyPhoto> earliest;
    // Of files sharing the lowest count, the latest dated; of those sharing
    // the highest, the earliest: the span the releases between them fall in.
    std::optional<DatedCount> lowest;
    std::optional<DatedCount> highest;
    // The mechanical shutter's own counts, where the body keeps them.
    std::optional<std::uint32_t> lowestMechanical;
    std::optional<std::uint32_t> highestMechanical;
    // Some of the counts are image counts the body may set back to 0.
    bool countsReset = false;
    // (latest - earliest) over the days between their dates; only when both
    // dates are known and at least kLeastSecondsForPerDay apart, the latest
    // count is not below the earliest, and no count can have been set back.
    std::optional<double> releasesPerDay;
    // The files without any count, by why there is none (by NoCountReason).
    std::array<std::size_t, kNoCountReasons> noCountFiles = {};
    // Whether the body tells its count over USB, as its files without a
    // count say (true when one says so); none when none says.
    std::optional<bool> usbCounter;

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
    // The other models of the same maker (MakerWord) whose files give this
    // body's serial number (as CameraName names them, in the byte order of
    // the models): each maker numbers its own bodies.
    std::vector<std::string> serialAlsoOn;
};

// Files grouped by make, model and serial; a file without a serial joins the
// other files of its model that have none. Each file with a date and a count
// that is not set back is kept (its path, count, date and firmware, in about
// 24 bytes besides the path and the date's text) to find the flags, so
// memory grows with the files added.
class SummaryBuilder {
public:
    void Add(const std::string& path, const CameraFacts& camera, const SummaryCounts& counts);
    // Sorted by make, model, serial (byte order; an unknown serial first).
    std::vector<BodySummary> Bodies() const;

private:
    // A dated file kept for the flags: its path and date in texts_ (the date
    // right after the path), its body by its id.
    struct KeptFile {
        std::uint64_t textAt = 0;
        std::uint32_t pathLength = 0;
        std::uint32_t count = 0;
        std::uint32_t body = 0;
        std::uint16_t firmware = 0;  // 1 + its index in the body's firmwares, 0 for none
        std::uint8_t takenLength = 0;
    };
    struct Body {
        BodySummary summary;
        std::uint32_t id = 0;
        std::string firmwareTaken;           // the date of the photo `summary.firmware` comes from
        std::vector<std::string> firmwares;  // each text once
    };
    // Texts kept in chunks that never move, so that a file costs its bytes
    // and not a string's own allocation.
    std::uint64_t Keep(std::string_view path, std::string_view taken);
    std::string_view Text(std::uint64_t at, std::size_t length) const;
    CountedFile Named(const Body& body, const KeptFile& file) const;
    void FindOrderFlags(const Body& body, const KeptFile* const* begin, const KeptFile* const* end,
                        BodySummary* summary) const;

    std::map<std::tuple<std::string, std::string, std::string>, Body> bodies_;
    std::deque<KeptFile> dated_;      // in a deque: no spare room held as it grows
    std::vector<std::string> texts_;  // chunks, each filled up to the room it was given
};

// "make model", or the model alone when it begins with the make's first word
// ("Canon" and "Canon EOS-1D": "Canon EOS-1D").
std::string CameraName(std::string_view make, std::string_view model);

// The maker a make names: its first word ("OLYMPUS" of "OLYMPUS IMAGING
// CORP."), the same maker whatever the letters' case.
std::string_view MakerWord(std::string_view make);
bool SameMaker(std::string_view make, std::string_view other);

// Seconds since 1970-01-01T00:00:00 of a date taken as CameraFacts writes
// it; in UTC when it has an offset, else in the camera's own clock.
std::optional<std::int64_t> TakenSeconds(std::string_view taken);

// Seconds from the date `from` to the date `to` (negative when `to` is
// earlier): in real time when both record an offset, else on the camera's
// clock; none when either is not a date.
std::optional<std::int64_t> SecondsBetween(std::string_view from, std::string_view to);
