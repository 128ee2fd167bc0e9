// The per-body summary: grouping, the lowest and highest counts with their
// dates, the releases per day between them, counts that can be set back, and
// the flags of files that one body's use cannot explain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "examine/summary/summary.h"

namespace {

CameraFacts Facts(const char* make, const char* model, const char* serial, const char* taken) {
    CameraFacts facts;
    std::strcpy(facts.make, make);
    std::strcpy(facts.model, model);
    std::strcpy(facts.serial, serial);
    std::strcpy(facts.taken, taken);
    return facts;
}

// What a file gives the summary: a count (or none), an image count or not.
SummaryCounts Counts(std::optional<std::uint32_t> count, bool countResets) {
    SummaryCounts counts;
    counts.count = count;
    counts.countResets = countResets;
    return counts;
}

TEST(Summary, GroupsByBodyAndSorts) {
    SummaryBuilder builder;
    builder.Add("f", Facts("SONY", "ILCE-1", "", "2021-02-18T19:55:41+00:00"), Counts(361, false));
    builder.Add("f", Facts("Canon", "Canon EOS-1D", "5266", "2002-01-19T16:47:42"), Counts(949, false));
    builder.Add("f", Facts("Canon", "Canon EOS-1D", "5266", "2002-01-29T16:47:42"), Counts(1949, false));
    builder.Add("f", Facts("Canon", "Canon EOS-1D", "5266", "2002-01-20T16:47:42"), Counts(std::nullopt, false));
    builder.Add("f", Facts("Canon", "Canon EOS-1D", "77", "2002-01-19T16:47:42"), Counts(5, false));
    builder.Add("f", Facts("SONY", "ILCE-1", "", ""), Counts(400, false));
    builder.Add("f", Facts("", "", "", ""), Counts(std::nullopt, false));
    const std::vector<BodySummary> bodies = builder.Bodies();
    ASSERT_EQ(bodies.size(), 4u);
    EXPECT_EQ(bodies[0].model, "");
    EXPECT_EQ(bodies[0].files, 1u);
    EXPECT_FALSE(bodies[0].lowest);

    EXPECT_EQ(bodies[1].serial, "5266");
    EXPECT_EQ(bodies[1].files, 3u);
    EXPECT_EQ(bodies[1].lowest->count, 949u);
    EXPECT_EQ(bodies[1].lowest->taken, "2002-01-19T16:47:42");
    EXPECT_EQ(bodies[1].highest->count, 1949u);
    EXPECT_EQ(bodies[1].highest->taken, "2002-01-29T16:47:42");
    ASSERT_TRUE(bodies[1].releasesPerDay);
    EXPECT_DOUBLE_EQ(*bodies[1].releasesPerDay, 100.0);  // 1000 releases in 10 days

    EXPECT_EQ(bodies[2].serial, "77");
    EXPECT_EQ(bodies[2].lowest->count, 5u);
    EXPECT_EQ(bodies[2].highest->count, 5u);
    EXPECT_FALSE(bodies[2].releasesPerDay);  // one date only

    EXPECT_EQ(bodies[3].model, "ILCE-1");
    EXPECT_EQ(bodies[3].files, 2u);
    EXPECT_EQ(bodies[3].highest->taken, "");
    EXPECT_FALSE(bodies[3].releasesPerDay);  // the highest count's date is unknown
}

// Between the earliest and the latest photo, only where they are at least a
// day apart: over less, a burst would read as a day's use.
TEST(Summary, ReleasesPerDay) {
    const struct {
        const char* name;
        const char* lowTaken;
        const char* highTaken;
        std::optional<double> perDay;
    } cases[] = {
        {"offsets: the same instant", "2021-03-04T10:00:00+01:00", "2021-03-04T09:00:00+00:00", std::nullopt},
        {"26 seconds apart", "2018-02-10T14:25:17", "2018-02-10T14:25:43", std::nullopt},
        {"offsets: half a day", "2021-03-04T10:00:00+01:00", "2021-03-04T21:00:00+00:00", std::nullopt},
        {"a second less than a day", "2021-03-04T10:00:00", "2021-03-05T09:59:59", std::nullopt},
        {"a day", "2021-03-04T10:00:00", "2021-03-05T10:00:00", 100.0},
        {"offsets: a day and a half", "2021-03-04T10:00:00+01:00", "2021-03-05T21:00:00+00:00", 100.0 / 1.5},
        {"one offset missing: both on the camera's clock", "2021-03-04T10:00:00+05:00", "2021-03-05T10:00:00", 100.0},
        {"across a leap day", "2024-02-28T00:00:00", "2024-03-01T00:00:00", 50.0},
        {"the newest photo's count is the lower", "2021-03-05T00:00:00", "2021-03-04T00:00:00", std::nullopt},
    };
    for (const auto& c : cases) {
        SummaryBuilder builder;
        builder.Add("f", Facts("M", "X", "1", c.lowTaken), Counts(1000, false));
        builder.Add("f", Facts("M", "X", "1", c.highTaken), Counts(1100, false));
        const BodySummary body = builder.Bodies().at(0);
        if (c.perDay) {
            ASSERT_TRUE(body.releasesPerDay) << c.name;
            EXPECT_DOUBLE_EQ(*body.releasesPerDay, *c.perDay) << c.name;
        } else {
            EXPECT_FALSE(body.releasesPerDay) << c.name;
        }
    }
}

// Files sharing the lowest or the highest count give the same answer in any
// order: the latest date of the lowest count, the earliest of the highest
// (the span the releases between them fall in), a date before none; the
// newest photo and the earliest are those dated, whatever the undated hold.
TEST(Summary, SharedCountsInAnyOrder) {
    const struct {
        const char* taken;
        std::uint32_t count;
    } files[] = {
        {"2020-01-01T10:00:00", 100}, {"2020-01-05T10:00:00", 100}, {"", 100},
        {"2020-01-10T10:00:00", 200}, {"2020-01-20T10:00:00", 200}, {"", 300},
    };
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {2, 1, 0, 5, 3, 4},
                                                  {1, 0, 4, 2, 5, 3}};
    for (const std::vector<int>& order : orders) {
        SummaryBuilder builder;
        for (const int i : order) builder.Add("f", Facts("M", "X", "1", files[i].taken), Counts(files[i].count, false));
        const BodySummary body = builder.Bodies().at(0);
        const std::string label = testing::PrintToString(order);
        EXPECT_EQ(body.lowest->taken, "2020-01-05T10:00:00") << label;
        EXPECT_EQ(body.highest->count, 300u) << label;
        EXPECT_EQ(body.highest->taken, "") << label;
        EXPECT_EQ(body.latest->count, 200u) << label;
        EXPECT_EQ(body.latest->taken, "2020-01-20T10:00:00") << label;
        EXPECT_EQ(body.earliest->count, 100u) << label;
        EXPECT_EQ(body.earliest->taken, "2020-01-01T10:00:00") << label;
        ASSERT_TRUE(body.releasesPerDay) << label;
        EXPECT_DOUBLE_EQ(*body.releasesPerDay, 100.0 / 19) << label;  // 100 releases in 19 days
    }
}

// The count as of the newest photo, and as of the earliest: by date, not by
// count (a count set back is the body's count since); photos of one date by
// count; without any date, the highest and the lowest count.
TEST(Summary, LatestAndEarliest) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, std::optional<std::uint32_t>>> files;  // (taken, count)
        std::string latest, earliest;                                             // "count taken"
    } cases[] = {
        {"set back since",
         {{"2021-03-01T00:00:00", 9000}, {"2021-03-09T00:00:00", 12}},
         "12 2021-03-09T00:00:00",
         "9000 2021-03-01T00:00:00"},
        {"one date: the higher count is the newer",
         {{"2021-03-01T00:00:00", 10}, {"2021-03-01T00:00:00", 11}, {"2021-03-01T00:00:00", 9}},
         "11 2021-03-01T00:00:00",
         "9 2021-03-01T00:00:00"},
        {"no date", {{"", 500}, {"", 20}, {"", 70}}, "500 ", "20 "},
        {"a date before none",
         {{"", 500}, {"2021-03-01T00:00:00", 20}},
         "20 2021-03-01T00:00:00",
         "20 2021-03-01T00:00:00"},
        // In real time 10:00+01:00 is before 09:30+00:00; on the clock, which
        // orders them as every camera's own dates are ordered, it is after.
        {"the clock orders",
         {{"2021-03-01T10:00:00+01:00", 5}, {"2021-03-01T09:30:00+00:00", 6}},
         "5 2021-03-01T10:00:00+01:00",
         "6 2021-03-01T09:30:00+00:00"},
    };
    for (const auto& c : cases) {
        for (const bool reversed : {false, true}) {
            SummaryBuilder builder;
            std::vector<std::pair<const char*, std::optional<std::uint32_t>>> files = c.files;
            if (reversed) std::reverse(files.begin(), files.end());
            for (const auto& file : files)
                builder.Add("f", Facts("M", "X", "1", file.first), Counts(file.second, false));
            const BodySummary body = builder.Bodies().at(0);
            ASSERT_TRUE(body.latest && body.earliest) << c.name;
            EXPECT_EQ(std::to_string(*body.latest->count) + " " + body.latest->taken, c.latest) << c.name << reversed;
            EXPECT_EQ(std::to_string(*body.earliest->count) + " " + body.earliest->taken, c.earliest)
                << c.name << reversed;
        }
    }
}

// The mechanical shutter's counts beside the count; a body that keeps only
// those has its figure, and its files count; files without either are
// counted apart, by the reason they give, with what they say of USB.
TEST(Summary, MechanicalCountsAndFilesWithoutACount) {
    SummaryBuilder builder;
    const auto add = [&builder](const char* model, const char* taken, std::optional<std::uint32_t> count,
                                std::optional<std::uint32_t> mechanical, NoCountReason reason = NoCountReason::kNone,
                                std::optional<bool> usb = std::nullopt) {
        SummaryCounts counts = Counts(count, false);
        counts.mechanical = mechanical;
        counts.noCount = reason;
        counts.usbCounter = usb;
        builder.Add("f", Facts("M", model, "1", taken), counts);
    };
    add("D850", "2021-03-01T00:00:00", 68622, 68620);
    add("D850", "2021-03-09T00:00:00", 70000, 69001);
    add("D850", "2021-03-05T00:00:00", std::nullopt, std::nullopt, NoCountReason::kEdited);
    add("7CM2", "2026-04-06T15:12:42+08:00", std::nullopt, 249044);
    add("7CM2", "2026-04-01T15:12:42+08:00", std::nullopt, 249000);
    add("6D", "", std::nullopt, std::nullopt, NoCountReason::kBodyRecordsNone, true);
    add("6D", "", std::nullopt, std::nullopt, NoCountReason::kBodyRecordsNone, std::nullopt);
    add("6D", "", std::nullopt, std::nullopt, NoCountReason::kEdited);
    add("G9", "", std::nullopt, std::nullopt, NoCountReason::kBodyRecordsNone, false);
    const std::vector<BodySummary> bodies = builder.Bodies();
    ASSERT_EQ(bodies.size(), 4u);
    const BodySummary& mirrorless = bodies[1];  // 7CM2
    EXPECT_EQ(mirrorless.files, 2u);
    EXPECT_EQ(mirrorless.countedFiles, 2u);
    EXPECT_FALSE(mirrorless.latest->count);
    EXPECT_EQ(mirrorless.latest->taken, "2026-04-06T15:12:42+08:00");
    EXPECT_EQ(mirrorless.lowestMechanical, 249000u);
    EXPECT_EQ(mirrorless.highestMechanical, 249044u);
    EXPECT_FALSE(mirrorless.lowest);
    EXPECT_FALSE(mirrorless.releasesPerDay);
    const BodySummary& canon = bodies[0];  // 6D
    EXPECT_EQ(canon.files, 3u);
    EXPECT_EQ(canon.countedFiles, 0u);
    EXPECT_FALSE(canon.latest);
    EXPECT_EQ(canon.noCountFiles[static_cast<std::size_t>(NoCountReason::kBodyRecordsNone)], 2u);
    EXPECT_EQ(canon.noCountFiles[static_cast<std::size_t>(NoCountReason::kEdited)], 1u);
    EXPECT_EQ(canon.usbCounter, true);
    const BodySummary& d850 = bodies[2];  // D850
    EXPECT_EQ(d850.files, 3u);
    EXPECT_EQ(d850.countedFiles, 2u);
    EXPECT_EQ(d850.latest->count, 70000u);
    EXPECT_EQ(d850.lowestMechanical, 68620u);
    EXPECT_EQ(d850.highestMechanical, 69001u);
    EXPECT_EQ(d850.noCountFiles[static_cast<std::size_t>(NoCountReason::kEdited)], 1u);
    EXPECT_FALSE(d850.usbCounter);
    ASSERT_TRUE(d850.releasesPerDay);
    EXPECT_DOUBLE_EQ(*d850.releasesPerDay, (70000.0 - 68622.0) / 8);
    EXPECT_EQ(bodies[3].usbCounter, false);  // G9
}

// The body's firmware is the newest photo's that names one, whatever the
// order the files come in; each file of a flag names its own.
TEST(Summary, Firmware) {
    const struct {
        const char* taken;
        const char* firmware;
        std::uint32_t count;
    } files[] = {
        {"2021-03-01T00:00:00", "Ver.1.00", 5000},
        {"2021-03-02T00:00:00", "", 5100},
        {"2021-03-03T00:00:00", "Ver.1.10", 12},
        {"", "Ver.9.99", 13},
    };
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}};
    for (const std::vector<int>& order : orders) {
        SummaryBuilder builder;
        for (const int i : order) {
            CameraFacts facts = Facts("M", "X", "1", files[i].taken);
            std::strcpy(facts.firmware, files[i].firmware);
            builder.Add(std::string("f") + char('0' + i), facts, Counts(files[i].count, false));
        }
        const BodySummary body = builder.Bodies().at(0);
        const std::string label = testing::PrintToString(order);
        EXPECT_EQ(body.firmware, "Ver.1.10") << label;
        ASSERT_EQ(body.countsDown.size(), 1u) << label;
        EXPECT_EQ(body.countsDown[0].earlier.path, "f1") << label;
        EXPECT_EQ(body.countsDown[0].earlier.firmware, "") << label;
        EXPECT_EQ(body.countsDown[0].later.path, "f2") << label;
        EXPECT_EQ(body.countsDown[0].later.firmware, "Ver.1.10") << label;
    }
}

// A body whose counts can be set back says so, and gives no releases per
// day: a count set back between two photos would make the rate wrong.
TEST(Summary, CountsThatCanReset) {
    SummaryBuilder builder;
    builder.Add("f", Facts("FUJIFILM", "X-T3", "1", "2021-03-04T00:00:00"), Counts(7, true));
    builder.Add("f", Facts("FUJIFILM", "X-T3", "1", "2021-03-14T00:00:00"), Counts(107, true));
    builder.Add("f", Facts("FUJIFILM", "X-T3", "2", "2021-03-04T00:00:00"), Counts(std::nullopt, false));
    builder.Add("f", Facts("M", "X", "1", "2021-03-04T00:00:00"), Counts(1000, false));
    builder.Add("f", Facts("M", "X", "1", "2021-03-14T00:00:00"), Counts(1100, false));
    const std::vector<BodySummary> bodies = builder.Bodies();
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_TRUE(bodies[0].countsReset);
    EXPECT_EQ(bodies[0].highest->count, 107u);
    EXPECT_FALSE(bodies[0].releasesPerDay);
    EXPECT_FALSE(bodies[1].countsReset);  // no count at all
    EXPECT_FALSE(bodies[2].countsReset);
    ASSERT_TRUE(bodies[2].releasesPerDay);
    EXPECT_DOUBLE_EQ(*bodies[2].releasesPerDay, 10.0);
}

// A file of body "M X 1" as the flags name it: "path count taken".
struct Dated {
    const char* path;
    std::uint32_t count;
    const char* taken;
    bool countResets = false;
};

std::string Named(const CountedFile& file) {
    return file.path + " " + std::to_string(file.count) + " " + file.taken;
}

BodySummary OneBody(const std::vector<Dated>& files) {
    SummaryBuilder builder;
    for (const Dated& file : files)
        builder.Add(file.path, Facts("M", "X", "1", file.taken), Counts(file.count, file.countResets));
    const std::vector<BodySummary> bodies = builder.Bodies();
    EXPECT_EQ(bodies.size(), 1u);
    return bodies.at(0);
}

// Each place where, in date order, a count is below the one before it: the
// two files, whatever order they were added in.
TEST(SummaryFlags, CountsGoingDown) {
    const struct {
        const char* name;
        std::vector<Dated> files;
        std::vector<std::string> pairs;  // "earlier > later"
    } cases[] = {
        {"rising", {{"a", 100, "2021-03-01T00:00:00"}, {"b", 200, "2021-03-02T00:00:00"}}, {}},
        {"set back once, then rising again: one pair",
         {{"c", 5, "2021-03-03T00:00:00"}, {"a", 100, "2021-03-01T00:00:00"}, {"d", 10, "2021-03-04T00:00:00"},
          {"b", 200, "2021-03-02T00:00:00"}},
         {"b 200 2021-03-02T00:00:00 > c 5 2021-03-03T00:00:00"}},
        {"one file too high",
         {{"a", 100, "2021-03-01T00:00:00"}, {"b", 9999, "2021-03-02T00:00:00"}, {"c", 300, "2021-03-03T00:00:00"}},
         {"b 9999 2021-03-02T00:00:00 > c 300 2021-03-03T00:00:00"}},
        {"two bodies' files taking turns",
         {{"a", 100, "2021-03-01T00:00:00"}, {"b", 7000, "2021-03-02T00:00:00"}, {"c", 101, "2021-03-03T00:00:00"},
          {"d", 7001, "2021-03-04T00:00:00"}},
         {"b 7000 2021-03-02T00:00:00 > c 101 2021-03-03T00:00:00"}},
        {"a second apart",
         {{"a", 101, "2021-03-01T00:00:00"}, {"b", 100, "2021-03-01T00:00:01"}},
         {"a 101 2021-03-01T00:00:00 > b 100 2021-03-01T00:00:01"}},
        {"the same second: which came first is not known",
         {{"a", 101, "2021-03-01T00:00:00"}, {"b", 100, "2021-03-01T00:00:00"}}, {}},
        // 10:00+01:00 is 09:00 in real time, before 09:30+00:00.
        {"real time with both offsets, not the clock",
         {{"a", 5, "2021-03-01T10:00:00+01:00"}, {"b", 6, "2021-03-01T09:30:00+00:00"}}, {}},
        {"real time, going down",
         {{"a", 6, "2021-03-01T10:00:00+01:00"}, {"b", 5, "2021-03-01T09:30:00+00:00"}},
         {"a 6 2021-03-01T10:00:00+01:00 > b 5 2021-03-01T09:30:00+00:00"}},
        {"one offset missing: the camera's clock",
         {{"a", 6, "2021-03-01T10:00:00+01:00"}, {"b", 5, "2021-03-01T09:30:00"}}, {}},
        {"image counts that can be set back take no part",
         {{"a", 100, "2021-03-01T00:00:00", true}, {"b", 5, "2021-03-02T00:00:00", true}}, {}},
        // Copies of one photo: the one named does not depend on the order added.
        {"copies, one order",
         {{"a", 200, "2021-03-02T00:00:00"}, {"b", 200, "2021-03-02T00:00:00"}, {"c", 5, "2021-03-03T00:00:00"}},
         {"b 200 2021-03-02T00:00:00 > c 5 2021-03-03T00:00:00"}},
        {"copies, the other order",
         {{"c", 5, "2021-03-03T00:00:00"}, {"b", 200, "2021-03-02T00:00:00"}, {"a", 200, "2021-03-02T00:00:00"}},
         {"b 200 2021-03-02T00:00:00 > c 5 2021-03-03T00:00:00"}},
    };
    for (const auto& c : cases) {
        const BodySummary body = OneBody(c.files);
        std::vector<std::string> pairs;
        for (const FilePair& pair : body.countsDown) pairs.push_back(Named(pair.earlier) + " > " + Named(pair.later));
        EXPECT_EQ(pairs, c.pairs) << c.name;
        EXPECT_FALSE(body.tooFast) << c.name;
    }
    // A file without a date takes no part either.
    SummaryBuilder builder;
    builder.Add("a", Facts("M", "X", "1", "2021-03-01T00:00:00"), Counts(100, false));
    builder.Add("b", Facts("M", "X", "1", ""), Counts(5, false));
    EXPECT_TRUE(builder.Bodies().at(0).countsDown.empty());
}

// Above 120 releases a second, with dates that have whole seconds: N seconds
// between two dates may be N + 1 seconds, so up to 120 x (N + 1) releases.
TEST(SummaryFlags, CountRisingFasterThanAnyBody) {
    const struct {
        const char* name;
        std::vector<Dated> files;
        const char* pair;  // "earlier > later", or none
    } cases[] = {
        {"26 s: 120 x 27 is possible", {{"a", 53139, "2018-02-10T14:25:17"}, {"b", 56379, "2018-02-10T14:25:43"}},
         nullptr},
        {"26 s: one more is not", {{"a", 53139, "2018-02-10T14:25:17"}, {"b", 56380, "2018-02-10T14:25:43"}},
         "a 53139 2018-02-10T14:25:17 > b 56380 2018-02-10T14:25:43"},
        {"the same second: 120", {{"a", 1000, "2018-02-10T14:25:17"}, {"b", 1120, "2018-02-10T14:25:17"}}, nullptr},
        {"the same second: 121", {{"b", 1121, "2018-02-10T14:25:17"}, {"a", 1000, "2018-02-10T14:25:17"}},
         "a 1000 2018-02-10T14:25:17 > b 1121 2018-02-10T14:25:17"},
        // 200 in up to 2 s is possible, 400 in up to 3 s is not.
        {"no two neighbours too fast, the ends are",
         {{"a", 0, "2018-02-10T14:25:00"}, {"b", 200, "2018-02-10T14:25:01"}, {"c", 400, "2018-02-10T14:25:02"}},
         "a 0 2018-02-10T14:25:00 > c 400 2018-02-10T14:25:02"},
        {"the pair furthest beyond the bound",
         {{"a", 0, "2018-02-10T14:25:00"}, {"b", 1000, "2018-02-10T14:25:01"}, {"c", 900, "2018-02-10T14:25:02"},
          {"d", 5000, "2018-02-10T14:25:03"}},
         "a 0 2018-02-10T14:25:00 > d 5000 2018-02-10T14:25:03"},
        {"a day: 10368000 + 120", {{"a", 0, "2018-02-10T00:00:00"}, {"b", 10368120, "2018-02-11T00:00:00"}}, nullptr},
        {"a day: one more", {{"a", 0, "2018-02-10T00:00:00"}, {"b", 10368121, "2018-02-11T00:00:00"}},
         "a 0 2018-02-10T00:00:00 > b 10368121 2018-02-11T00:00:00"},
        // Ten seconds apart in real time, an hour less ten seconds on the clock.
        {"real time with both offsets",
         {{"a", 0, "2018-02-10T10:00:00+01:00"}, {"b", 2000, "2018-02-10T09:00:10+00:00"}},
         "a 0 2018-02-10T10:00:00+01:00 > b 2000 2018-02-10T09:00:10+00:00"},
        {"image counts that can be set back take no part",
         {{"a", 0, "2018-02-10T14:25:00", true}, {"b", 5000, "2018-02-10T14:25:01", true}}, nullptr},
    };
    for (const auto& c : cases) {
        const BodySummary body = OneBody(c.files);
        if (c.pair) {
            ASSERT_TRUE(body.tooFast) << c.name;
            EXPECT_EQ(Named(body.tooFast->earlier) + " > " + Named(body.tooFast->later), c.pair) << c.name;
        } else {
            EXPECT_FALSE(body.tooFast) << c.name;
        }
    }
}

// The same serial number on two models of one maker: each body names the
// other models; a body without a model, or another make's name for the same
// model, is not another model, and a body of another maker is not one.
TEST(SummaryFlags, SerialOnMoreThanOneModel) {
    SummaryBuilder builder;
    builder.Add("a", Facts("MAKER CORPORATION", "MAKER D600", "6043213", ""), Counts(53139, false));
    builder.Add("b", Facts("MAKER CORPORATION", "MAKER D610", "6043213", ""), Counts(std::nullopt, false));
    builder.Add("c", Facts("MAKER", "MAKER D600", "6043213", ""), Counts(53140, false));
    builder.Add("d", Facts("Other", "Z 9", "6043213", ""), Counts(1, false));
    builder.Add("e", Facts("MAKER CORPORATION", "", "6043213", ""), Counts(1, false));
    builder.Add("f", Facts("MAKER CORPORATION", "MAKER D600", "1", ""), Counts(1, false));
    builder.Add("g", Facts("MAKER CORPORATION", "MAKER D610", "", ""), Counts(1, false));
    builder.Add("h", Facts("MAKER CORPORATION", "MAKER D600", "", ""), Counts(1, false));
    // "Other" is another maker, which numbers its own bodies; "MAKER" and
    // "MAKER CORPORATION" name one maker.
    const struct {
        const char* make;
        const char* model;
        const char* serial;
        std::vector<std::string> alsoOn;
    } expected[] = {
        {"MAKER", "MAKER D600", "6043213", {"MAKER D610"}},
        {"MAKER CORPORATION", "", "6043213", {}},
        {"MAKER CORPORATION", "MAKER D600", "", {}},
        {"MAKER CORPORATION", "MAKER D600", "1", {}},
        {"MAKER CORPORATION", "MAKER D600", "6043213", {"MAKER D610"}},
        {"MAKER CORPORATION", "MAKER D610", "", {}},
        {"MAKER CORPORATION", "MAKER D610", "6043213", {"MAKER D600"}},
        {"Other", "Z 9", "6043213", {}},
    };
    const std::vector<BodySummary> bodies = builder.Bodies();
    ASSERT_EQ(bodies.size(), std::size(expected));
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_EQ(bodies[i].make + "/" + bodies[i].model + "/" + bodies[i].serial,
                  std::string(expected[i].make) + "/" + expected[i].model + "/" + expected[i].serial);
        EXPECT_EQ(bodies[i].serialAlsoOn, expected[i].alsoOn) << i;
        EXPECT_TRUE(bodies[i].countsDown.empty());
    }
}

TEST(Summary, CameraName) {
    EXPECT_EQ(CameraName("Canon", "Canon EOS-1D"), "Canon EOS-1D");
    EXPECT_EQ(CameraName("MAKER CORPORATION", "MAKER D850"), "MAKER D850");
    EXPECT_EQ(CameraName("PENTAX Corporation", "PENTAX K10D"), "PENTAX K10D");
    EXPECT_EQ(CameraName("SONY", "ILCE-1"), "SONY ILCE-1");
    EXPECT_EQ(CameraName("", "E775"), "E775");
    EXPECT_EQ(CameraName("Leaf", ""), "Leaf");
}

TEST(Summary, Makers) {
    EXPECT_EQ(MakerWord("OLYMPUS IMAGING CORP."), "OLYMPUS");
    EXPECT_EQ(MakerWord("Canon"), "Canon");
    EXPECT_EQ(MakerWord(""), "");
    EXPECT_TRUE(SameMaker("EASTMAN KODAK COMPANY", "Eastman Kodak Company"));
    EXPECT_TRUE(SameMaker("MAKER", "MAKER CORPORATION"));
    EXPECT_FALSE(SameMaker("Canon", "Other"));
    EXPECT_FALSE(SameMaker("SONY", "SONYERICSSON"));
    EXPECT_TRUE(SameMaker("", ""));
}

}  // namespace
