#include "examine/summary/summary.h"

#include <cctype>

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

void Consider(const DatedCount& candidate, bool lower, std::optional<DatedCount>* best) {
    if (!*best || (lower ? candidate.count < (*best)->count : candidate.count > (*best)->count) ||
        (candidate.count == (*best)->count && (*best)->taken.empty()))
        *best = candidate;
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

void SummaryBuilder::Add(const CameraFacts& camera, std::optional<std::uint32_t> count, bool countResets) {
    BodySummary& body = bodies_[{camera.make, camera.model, camera.serial}];
    if (body.files++ == 0) {
        body.make = camera.make;
        body.model = camera.model;
        body.serial = camera.serial;
    }
    if (!count) return;
    body.countsReset = body.countsReset || countResets;
    const DatedCount dated{*count, camera.taken};
    Consider(dated, true, &body.lowest);
    Consider(dated, false, &body.highest);
}

std::vector<BodySummary> SummaryBuilder::Bodies() const {
    std::vector<BodySummary> bodies;
    for (const auto& entry : bodies_) {
        BodySummary body = entry.second;
        if (body.lowest && body.highest && !body.countsReset) {
            std::optional<std::int64_t> from = TakenSeconds(body.lowest->taken);
            std::optional<std::int64_t> to = TakenSeconds(body.highest->taken);
            // With one offset missing, both are read as the camera's clock.
            if (from && to && HasOffset(body.lowest->taken) != HasOffset(body.highest->taken)) {
                from = TakenSeconds(body.lowest->taken.substr(0, 19));
                to = TakenSeconds(body.highest->taken.substr(0, 19));
            }
            if (from && to && *to > *from)
                body.releasesPerDay = (double(body.highest->count) - double(body.lowest->count)) * 86400.0 /
                                      double(*to - *from);
        }
        bodies.push_back(body);
    }
    return bodies;
}
