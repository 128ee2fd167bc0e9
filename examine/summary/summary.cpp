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

// Whether the file of `count` taken at `taken` takes the place of `best`,
// the lowest count (`lower`) or the highest.
void Consider(std::uint32_t count, std::string_view taken, bool lower, std::optional<DatedCount>* best) {
    bool better = !*best || (lower ? count < (*best)->count : count > (*best)->count);
    if (!better && count == (*best)->count && !taken.empty())
        better = (*best)->taken.empty() || LaterDate(taken, (*best)->taken) == lower;
    if (!better) return;
    if (!*best) best->emplace();
    (*best)->count = count;
    (*best)->taken.assign(taken.data(), taken.size());  // in the room it has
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
    const std::string_view firstWord = MakerWord(make);
    bool modelNamesMake = !firstWord.empty() && model.size() >= firstWord.size();
    for (std::size_t i = 0; modelNamesMake && i < firstWord.size(); ++i)
        modelNamesMake = std::tolower(static_cast<unsigned char>(model[i])) ==
                         std::tolower(static_cast<unsigned char>(firstWord[i]));
    if (modelNamesMake || make.empty()) return std::string(model);
    if (model.empty()) return std::string(make);
    return std::string(make) + " " + std::string(model);
}

std::string_view MakerWord(std::string_view make) { return make.substr(0, make.find(' ')); }

bool SameMaker(std::string_view make, std::string_view other) {
    const std::string_view a = MakerWord(make), b = MakerWord(other);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

namespace {

bool Dated(std::string_view taken) { return TakenSeconds(taken).has_value(); }

// Whether the photo of `count` taken at `taken` is newer than `photo`: a
// date is newer than none; of one date (or none), a count above a lower
// one, a count above none.
bool Newer(std::optional<std::uint32_t> count, std::string_view taken, const BodyPhoto& photo) {
    if (Dated(taken) != Dated(photo.taken)) return Dated(taken);
    if (Dated(taken) && taken != photo.taken) return LaterDate(taken, photo.taken);
    if (count.has_value() != photo.count.has_value()) return count.has_value();
    return count && *count > *photo.count;
}

// Whether that photo is earlier than `photo`: a date before none; of one
// date (or none), a count below a higher one, a count before none.
bool Earlier(std::optional<std::uint32_t> count, std::string_view taken, const BodyPhoto& photo) {
    if (Dated(taken) != Dated(photo.taken)) return Dated(taken);
    if (Dated(taken) && taken != photo.taken) return LaterDate(photo.taken, taken);
    if (count.has_value() != photo.count.has_value()) return count.has_value();
    return count && *count < *photo.count;
}

void Lowest(std::uint32_t value, std::optional<std::uint32_t>* lowest) {
    if (!*lowest || value < **lowest) *lowest = value;
}
void Highest(std::uint32_t value, std::optional<std::uint32_t>* highest) {
    if (!*highest || value > **highest) *highest = value;
}

constexpr std::size_t kTextChunk = 1 << 16;

}  // namespace

std::uint64_t SummaryBuilder::Keep(std::string_view path, std::string_view taken) {
    const std::size_t length = path.size() + taken.size();
    if (texts_.empty() || texts_.back().capacity() - texts_.back().size() < length) {
        texts_.emplace_back();
        texts_.back().reserve(std::max(kTextChunk, length));
    }
    std::string& chunk = texts_.back();
    const std::uint64_t at = (std::uint64_t(texts_.size() - 1) << 32) | chunk.size();
    chunk.append(path.data(), path.size()).append(taken.data(), taken.size());
    return at;
}

std::string_view SummaryBuilder::Text(std::uint64_t at, std::size_t length) const {
    return std::string_view(texts_[at >> 32]).substr(at & 0xFFFFFFFFu, length);
}

CountedFile SummaryBuilder::Named(const Body& body, const KeptFile& file) const {
    CountedFile named;
    named.path = std::string(Text(file.textAt, file.pathLength));
    named.count = file.count;
    named.taken = std::string(Text(file.textAt + file.pathLength, file.takenLength));
    if (file.firmware != 0) named.firmware = body.firmwares[file.firmware - 1];
    return named;
}

void SummaryBuilder::Add(const std::string& path, const CameraFacts& camera, const SummaryCounts& counts) {
    const auto inserted = bodies_.try_emplace({camera.make, camera.model, camera.serial});
    Body& body = inserted.first->second;
    BodySummary& summary = body.summary;
    if (inserted.second) {
        body.id = static_cast<std::uint32_t>(bodies_.size() - 1);
        summary.make = camera.make;
        summary.model = camera.model;
        summary.serial = camera.serial;
    }
    ++summary.files;
    const std::string_view taken(camera.taken);
    // The firmware of the newest photo that names one.
    const std::string_view firmware(camera.firmware);
    std::uint16_t firmwareIndex = 0;
    if (!firmware.empty()) {
        const auto known = std::find(body.firmwares.begin(), body.firmwares.end(), firmware);
        if (known != body.firmwares.end()) {
            firmwareIndex = static_cast<std::uint16_t>(known - body.firmwares.begin() + 1);
        } else if (body.firmwares.size() < 0xFFFF) {
            body.firmwares.emplace_back(firmware);
            firmwareIndex = static_cast<std::uint16_t>(body.firmwares.size());
        }
        bool newer = true;  // a date is newer than none; of one date, the greater text, whatever the order
        if (!summary.firmware.empty()) {
            if (Dated(taken) != Dated(body.firmwareTaken)) newer = Dated(taken);
            else if (Dated(taken) && taken != body.firmwareTaken) newer = LaterDate(taken, body.firmwareTaken);
            else newer = firmware > summary.firmware;
        }
        if (newer) {
            summary.firmware = std::string(firmware);
            body.firmwareTaken = std::string(taken);
        }
    }
    if (counts.usbCounter) summary.usbCounter = summary.usbCounter.value_or(false) || *counts.usbCounter;
    if (counts.mechanical) {
        Lowest(*counts.mechanical, &summary.lowestMechanical);
        Highest(*counts.mechanical, &summary.highestMechanical);
    }
    if (!counts.count && !counts.mechanical) {
        ++summary.noCountFiles[static_cast<std::size_t>(counts.noCount)];
        return;
    }
    ++summary.countedFiles;
    // Each kept in the room its date had: a file costs no allocation here.
    const auto take = [&](std::optional<BodyPhoto>* photo) {
        if (!*photo) photo->emplace();
        (*photo)->count = counts.count;
        (*photo)->taken.assign(taken.data(), taken.size());
    };
    if (!summary.latest || Newer(counts.count, taken, *summary.latest)) take(&summary.latest);
    if (!summary.earliest || Earlier(counts.count, taken, *summary.earliest)) take(&summary.earliest);
    if (!counts.count) return;
    summary.countsReset = summary.countsReset || counts.countResets;
    Consider(*counts.count, taken, true, &summary.lowest);
    Consider(*counts.count, taken, false, &summary.highest);
    if (counts.countResets || !Dated(taken)) return;
    KeptFile file;
    file.textAt = Keep(path, taken);
    file.pathLength = static_cast<std::uint32_t>(path.size());
    file.count = *counts.count;
    file.body = body.id;
    file.firmware = firmwareIndex;
    file.takenLength = static_cast<std::uint8_t>(taken.size());
    dated_.push_back(file);
}

// Puts the flags of counts going down and of counts rising too fast on
// `summary`, from the body's dated files [begin, end).
void SummaryBuilder::FindOrderFlags(const Body& body, const KeptFile* const* begin, const KeptFile* const* end,
                                    BodySummary* summary) const {
    const auto takenOf = [this](const KeptFile& file) { return Text(file.textAt + file.pathLength, file.takenLength); };
    const auto pathOf = [this](const KeptFile& file) { return Text(file.textAt, file.pathLength); };
    // One order for all: real time when every file records an offset, else
    // the camera's clock. Each pair found is then checked by SecondsBetween,
    // which compares two files as the rest of the summary does.
    const bool realTime = std::all_of(begin, end, [&](const KeptFile* file) { return HasOffset(takenOf(*file)); });
    struct Timed {
        std::int64_t seconds;
        const KeptFile* file;
    };
    std::vector<Timed> order;
    order.reserve(static_cast<std::size_t>(end - begin));
    for (const KeptFile* const* file = begin; file != end; ++file) {
        const std::string_view taken = takenOf(**file);
        order.push_back({*TakenSeconds(realTime ? taken : taken.substr(0, 19)), *file});
    }
    // Files of the same second by count, so that only a later date can put a
    // lower count after a higher one; then by path, so that the files named
    // do not depend on the order they were added in.
    std::sort(order.begin(), order.end(), [&](const Timed& a, const Timed& b) {
        if (a.seconds != b.seconds) return a.seconds < b.seconds;
        if (a.file->count != b.file->count) return a.file->count < b.file->count;
        return pathOf(*a.file) < pathOf(*b.file);
    });
    // A count below its neighbour before it; when counts never go down
    // between neighbours they never do between any two files.
    for (std::size_t i = 1; i < order.size(); ++i) {
        const KeptFile& before = *order[i - 1].file;
        const KeptFile& after = *order[i].file;
        const std::optional<std::int64_t> seconds = SecondsBetween(takenOf(before), takenOf(after));
        if (after.count < before.count && seconds && *seconds > 0)
            summary->countsDown.push_back({Named(body, before), Named(body, after)});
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
    const KeptFile& earlier = *order[from].file;
    const KeptFile& later = *order[to].file;
    const std::optional<std::int64_t> seconds = SecondsBetween(takenOf(earlier), takenOf(later));
    if (seconds && *seconds >= 0 &&
        std::int64_t(later.count) - std::int64_t(earlier.count) > kMostReleasesPerSecond * (*seconds + 1))
        summary->tooFast = FilePair{Named(body, earlier), Named(body, later)};
}

std::vector<BodySummary> SummaryBuilder::Bodies() const {
    // The models each maker gives each serial number to.
    std::map<std::pair<std::string, std::string>, std::map<std::string, std::string>> namesBySerial;
    const auto makerKey = [](std::string_view make) {
        std::string key(MakerWord(make));
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return key;
    };
    for (const auto& entry : bodies_) {
        const BodySummary& body = entry.second.summary;
        if (!body.serial.empty() && !body.model.empty())
            namesBySerial[{makerKey(body.make), body.serial}].emplace(body.model, CameraName(body.make, body.model));
    }
    // The dated files of each body, by the body's id: a counting sort.
    std::vector<std::size_t> firstOf(bodies_.size() + 1, 0);
    for (const KeptFile& file : dated_) ++firstOf[file.body + 1];
    for (std::size_t id = 0; id < bodies_.size(); ++id) firstOf[id + 1] += firstOf[id];
    std::vector<const KeptFile*> byBody(dated_.size());
    {
        std::vector<std::size_t> next(firstOf.begin(), firstOf.end() - 1);
        for (const KeptFile& file : dated_) byBody[next[file.body]++] = &file;
    }
    std::vector<BodySummary> bodies;
    for (const auto& entry : bodies_) {
        const Body& kept = entry.second;
        BodySummary body = kept.summary;
        if (body.latest && body.earliest && body.latest->count && body.earliest->count && !body.countsReset &&
            *body.latest->count >= *body.earliest->count) {
            const std::optional<std::int64_t> seconds = SecondsBetween(body.earliest->taken, body.latest->taken);
            if (seconds && *seconds >= kLeastSecondsForPerDay)
                body.releasesPerDay =
                    (double(*body.latest->count) - double(*body.earliest->count)) * 86400.0 / double(*seconds);
        }
        FindOrderFlags(kept, byBody.data() + firstOf[kept.id], byBody.data() + firstOf[kept.id + 1], &body);
        if (!body.serial.empty() && !body.model.empty())
            for (const auto& model : namesBySerial[{makerKey(body.make), body.serial}])
                if (model.first != body.model) body.serialAlsoOn.push_back(model.second);
        bodies.push_back(body);
    }
    return bodies;
}
