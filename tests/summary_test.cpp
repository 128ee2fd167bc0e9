// The per-body summary: grouping, the lowest and highest counts with their
// dates, the releases per day between them, counts that can be set back.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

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

TEST(Summary, GroupsByBodyAndSorts) {
    SummaryBuilder builder;
    builder.Add("f", Facts("SONY", "ILCE-1", "", "2021-02-18T19:55:41+00:00"), 361, false);
    builder.Add("f", Facts("Canon", "Canon EOS-1D", "5266", "2002-01-19T16:47:42"), 949, false);
    builder.Add("f", Facts("Canon", "Canon EOS-1D", "5266", "2002-01-29T16:47:42"), 1949, false);
    builder.Add("f", Facts("Canon", "Canon EOS-1D", "5266", "2002-01-20T16:47:42"), std::nullopt, false);
    builder.Add("f", Facts("Canon", "Canon EOS-1D", "77", "2002-01-19T16:47:42"), 5, false);
    builder.Add("f", Facts("SONY", "ILCE-1", "", ""), 400, false);
    builder.Add("f", Facts("", "", "", ""), std::nullopt, false);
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

TEST(Summary, ReleasesPerDay) {
    const struct {
        const char* name;
        const char* lowTaken;
        const char* highTaken;
        std::optional<double> perDay;
    } cases[] = {
        {"offsets: the same instant", "2021-03-04T10:00:00+01:00", "2021-03-04T09:00:00+00:00", std::nullopt},
        {"offsets: half a day", "2021-03-04T10:00:00+01:00", "2021-03-04T21:00:00+00:00", 200.0},
        {"one offset missing: both on the camera's clock", "2021-03-04T10:00:00+05:00", "2021-03-05T10:00:00", 100.0},
        {"across a leap day", "2024-02-28T00:00:00", "2024-03-01T00:00:00", 50.0},
        {"highest count taken earlier", "2021-03-05T00:00:00", "2021-03-04T00:00:00", std::nullopt},
    };
    for (const auto& c : cases) {
        SummaryBuilder builder;
        builder.Add("f", Facts("M", "X", "1", c.lowTaken), 1000, false);
        builder.Add("f", Facts("M", "X", "1", c.highTaken), 1100, false);
        const BodySummary body = builder.Bodies().at(0);
        if (c.perDay) {
            ASSERT_TRUE(body.releasesPerDay) << c.name;
            EXPECT_DOUBLE_EQ(*body.releasesPerDay, *c.perDay) << c.name;
        } else {
            EXPECT_FALSE(body.releasesPerDay) << c.name;
        }
    }
}

// A body whose counts can be set back says so, and gives no releases per
// day: a count set back between two photos would make the rate wrong.
TEST(Summary, CountsThatCanReset) {
    SummaryBuilder builder;
    builder.Add("f", Facts("FUJIFILM", "X-T3", "1", "2021-03-04T00:00:00"), 7, true);
    builder.Add("f", Facts("FUJIFILM", "X-T3", "1", "2021-03-14T00:00:00"), 107, true);
    builder.Add("f", Facts("FUJIFILM", "X-T3", "2", "2021-03-04T00:00:00"), std::nullopt, false);
    builder.Add("f", Facts("M", "X", "1", "2021-03-04T00:00:00"), 1000, false);
    builder.Add("f", Facts("M", "X", "1", "2021-03-14T00:00:00"), 1100, false);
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

TEST(Summary, CameraName) {
    EXPECT_EQ(CameraName("Canon", "Canon EOS-1D"), "Canon EOS-1D");
    EXPECT_EQ(CameraName("MAKER CORPORATION", "MAKER D850"), "MAKER D850");
    EXPECT_EQ(CameraName("PENTAX Corporation", "PENTAX K10D"), "PENTAX K10D");
    EXPECT_EQ(CameraName("SONY", "ILCE-1"), "SONY ILCE-1");
    EXPECT_EQ(CameraName("", "E775"), "E775");
    EXPECT_EQ(CameraName("Leaf", ""), "Leaf");
}

}  // namespace
