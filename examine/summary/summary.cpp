#include "examine/summary/summary.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace {

bool HasOffset(std::string_view taken) { return taken.size() == 25; }

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Where two files share the lowest (or highest) count, the one whose date
// is the later (the earlier): the releases up to the other count were made
// after (before) that date, and the answer must not depend on the order the
// files came in. Dates are ordered on the camera's clock, then by their text,
// so that the order is total.
bool LaterDate(std::string_view a, std::string_view b) {
    const std::optional<std::int64_t> aSeconds = TakenSeconds(a.substr(0, 19));
    const std::optional<std::int64_t> bSeconds = TakenSeconds(b.substr(0, 19));
    if (aSeconds != bSeconds) return aSeconds > bSeconds;  // a date is later than none
    return a > b;
}

void Consider(const DatedCount& candidate, bool lower, std::optional<DatedCount>* best) {
    if (!*best || (lower ? candidate.count < (*best)->count : candidate.count > (*best)->count)) {
        *best = candidate;
        return;
    }
    if (candidate.count != (*best)->count || candidate.taken.empty()) return;
    if ((*best)->taken.empty() || LaterDate(candidate.taken, (*best)->taken) == lower) *best = candidate;
}

}  // namespace

std::optional<std::int64_t> TakenSeconds(std::string_view taken) {
    if (taken.size() != 19 && taken.size() != 25) return std::nullopt;
    const auto number = [taken](std::size_t at, std::size_t digits) {
        std::int64_t value = 0;
        for (std::size_t i = at; i < at + digits; ++i) value = value * 10 + (taken[i] - '0');
        return value;
    };
    for (const std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
        if (!std::isdigit(static_cast<unsigned char>(taken[at]))) return std::nullopt;
    std::int64_t seconds = DaysFromCivil(number(0, 4), static_cast<unsigned>(number(5, 2)),
                                         static_cast<unsigned>(number(8, 2))) * 86400 +
                           number(11, 2) * 3600 + number(14, 2) * 60 + number(17, 2);
    if (HasOffset(taken)) {
        const std::int64_t offset = number(20, 2) * 3600 + number(23, 2) * 60;
        seconds += taken[19] == '-' ? offset : -offset;
    }
    return seconds;
}

std::optional<std::int64_t> SecondsBetween(std::string_view from, std::string_view to) {
    // With one offset missing, both are read as the camera's clock.
    if (HasOffset(from) != HasOffset(to)) {
        from = from.substr(0, 19);
        to = to.substr(0, 19);
    }
    const std::optional<std::int64_t> start = TakenSeconds(from);
    const std::optional<std::int64_t> end = TakenSeconds(to);
    if (!start || !end) return std::nullopt;
    return *end - *start;
}

std::string CameraName(std::string_view make, std::string_view model) {
    const std::string_view firstWord = make.substr(0, make.find(' '));
    bool modelNamesMake = !firstWord.empty() && model.size() >= firstWord.size();
    for (std::size_t i = 0; modelNamesMake && i < firstWord.size(); ++i)
        modelNamesMake = std::tolower(static_cast<unsigned char>(model[i])) ==
                         std::tolower(static_cast<unsigned char>(firstWord[i]));
    if (modelNamesMake || make.empty()) return std::string(model);
    if (model.empty()) return std::string(make);
    return std::string(make) + " " + std::string(model);
}

void SummaryBuilder::Add(const std::string& path, const CameraFacts& camera, std::optional<std::uint32_t> count,
                         bool countResets) {
    Body& body = bodies_[{camera.make, camera.model, camera.serial}];
    BodySummary& summary = body.summary;
    if (summary.files++ == 0) {
        summary.make = camera.make;
        summary.model = camera.model;
        summary.serial = camera.serial;
    }
    if (!count) return;
    summary.countsReset = summary.countsReset || countResets;
    const DatedCount dated{*count, camera.taken};
    Consider(dated, true, &summary.lowest);
    Consider(dated, false, &summary.highest);
    if (countResets || !TakenSeconds(camera.taken)) return;
    CountedFile file;
    file.path = path;
    file.count = *count;
    std::memcpy(file.taken, camera.taken, sizeof file.taken);
    body.dated.push_back(std::move(file));
}

namespace {

// Puts the flags of counts going down and of counts rising too fast on
// `summary`, from its dated files.
void FindOrderFlags(const std::vector<CountedFile>& files, BodySummary* summary) {
    // One order for all: real time when every file records an offset, else
    // the camera's clock. Each pair found is then checked by SecondsBetween,
    // which compares two files as the rest of the summary does.
    const bool realTime = std::all_of(files.begin(), files.end(),
                                      [](const CountedFile& file) { return HasOffset(file.taken); });
    struct Timed {
        std::int64_t seconds;
        const CountedFile* file;
    };
    std::vector<Timed> order;
    order.reserve(files.size());
    for (const CountedFile& file : files) {
        const std::string_view taken(file.taken);
        order.push_back({*TakenSeconds(realTime ? taken : taken.substr(0, 19)), &file});
    }
    // Files of the same second by count, so that only a later date can put a
    // lower count after a higher one; then by path, so that the files named
    // do not depend on the order they were added in.
    std::sort(order.begin(), order.end(), [](const Timed& a, const Timed& b) {
        if (a.seconds != b.seconds) return a.seconds < b.seconds;
        if (a.file->count != b.file->count) return a.file->count < b.file->count;
        return a.file->path < b.file->path;
    });
    // A count below its neighbour before it; when counts never go down
    // between neighbours they never do between any two files.
    for (std::size_t i = 1; i < order.size(); ++i) {
        const CountedFile& before = *order[i - 1].file;
        const CountedFile& after = *order[i].file;
        const std::optional<std::int64_t> seconds = SecondsBetween(before.taken, after.taken);
        if (after.count < before.count && seconds && *seconds > 0) summary->countsDown.push_back({before, after});
    }
    // The pair furthest beyond the bound: later count - earlier count -
    // kMostReleasesPerSecond x (seconds between + 1) is largest for the
    // earlier file with the least count - kMostReleasesPerSecond x seconds.
    const auto slack = [](const Timed& timed) {
        return std::int64_t(timed.file->count) - kMostReleasesPerSecond * timed.seconds;
    };
    std::size_t least = 0, from = 0, to = 0;
    std::int64_t furthest = 0;
    for (std::size_t i = 1; i < order.size(); ++i) {
        if (slack(order[i - 1]) < slack(order[least])) least = i - 1;
        const std::int64_t beyond = slack(order[i]) - slack(order[least]) - kMostReleasesPerSecond;
        if (beyond > furthest) {
            furthest = beyond;
            from = least;
            to = i;
        }
    }
    if (furthest == 0) return;
    const CountedFile& earlier = *order[from].file;
    const CountedFile& later = *order[to].file;
    const std::optional<std::int64_t> seconds = SecondsBetween(earlier.taken, later.taken);
    if (seconds && *seconds >= 0 &&
        std::int64_t(later.count) - std::int64_t(earlier.count) > kMostReleasesPerSecond * (*seconds + 1))
        summary->tooFast = FilePair{earlier, later};
}

}  // namespace

std::vector<BodySummary> SummaryBuilder::Bodies() const {
    // The models each serial number is given on.
    std::map<std::string, std::map<std::string, std::string>> namesBySerial;
    for (const auto& entry : bodies_) {
        const BodySummary& body = entry.second.summary;
        if (!body.serial.empty() && !body.model.empty())
            namesBySerial[body.serial].emplace(body.model, CameraName(body.make, body.model));
    }
    std::vector<BodySummary> bodies;
    for (const auto& entry : bodies_) {
        BodySummary body = entry.second.summary;
        if (body.lowest && body.highest && !body.countsReset) {
            const std::optional<std::int64_t> seconds = SecondsBetween(body.lowest->taken, body.highest->taken);
            if (seconds && *seconds > 0)
                body.releasesPerDay = (double(body.highest->count) - double(body.lowest->count)) * 86400.0 /
                                      double(*seconds);
        }
        FindOrderFlags(entry.second.dated, &body);
        if (!body.serial.empty() && !body.model.empty())
            for (const auto& model : namesBySerial[body.serial])
                if (model.first != body.model) body.serialAlsoOn.push_back(model.second);
        bodies.push_back(body);
    }
    return bodies;
}
