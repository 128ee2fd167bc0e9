// What a count counts, in every output form: an image count that can be set
// back says so (JSON "count_resets", a CSV column, a remark on the line for
// a person, the summary's "counted"), and a count not read for doubtful
// cipher keys says why on the line for a person.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "output/output.h"

namespace {

Examination Counted(std::optional<std::uint32_t> count, bool resets, bool withCamera) {
    Examination examination;
    examination.status = count ? ExamineStatus::kCount : ExamineStatus::kNoCount;
    examination.count = count.value_or(0);
    examination.countResets = resets;
    examination.method = CountMethod::kStructured;
    if (withCamera) {
        std::strcpy(examination.camera.make, "FUJIFILM");
        std::strcpy(examination.camera.model, "X-T3");
        std::strcpy(examination.camera.taken, "2018-09-06T15:23:59");
    }
    return examination;
}

TEST(OutputForms, CountThatCanReset) {
    const Examination image = Counted(7, true, true), shutter = Counted(7, false, true), none = Counted({}, false, true);
    std::string json;
    AppendJsonLine(&json, "a.jpg", image);
    AppendJsonLine(&json, "b.jpg", shutter);
    AppendJsonLine(&json, "c.jpg", none);
    EXPECT_NE(json.find("{\"path\":\"a.jpg\",\"status\":\"count\",\"count\":7,\"count_resets\":true,\"method\""),
              std::string::npos) << json;
    EXPECT_NE(json.find("\"b.jpg\",\"status\":\"count\",\"count\":7,\"count_resets\":false,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"c.jpg\",\"status\":\"no-count\",\"count\":null,\"count_resets\":null,"), std::string::npos)
        << json;

    std::string csv;
    AppendCsvHeader(&csv);
    AppendCsvLine(&csv, "a.jpg", image);
    AppendCsvLine(&csv, "c.jpg", none);
    EXPECT_EQ(csv,
              "path,path_hex,status,count,count_resets,method,mechanical_count,make,model,serial,taken\r\n"
              "a.jpg,,count,7,true,exif,,FUJIFILM,X-T3,,2018-09-06T15:23:59\r\n"
              "c.jpg,,no-count,,,exif,,FUJIFILM,X-T3,,2018-09-06T15:23:59\r\n");

    // The remark follows the camera, or stands where the camera would.
    std::string lines;
    HumanLines human({"a.jpg"});
    human.Append(&lines, "a.jpg", image);
    human.Append(&lines, "b.jpg", shutter);
    human.Append(&lines, "d.jpg", Counted(0, true, false));
    EXPECT_EQ(lines,
              "a.jpg            7  exif  2018-09-06T15:23:59        FUJIFILM X-T3, serial unknown  image count, can reset\n"
              "b.jpg            7  exif  2018-09-06T15:23:59        FUJIFILM X-T3, serial unknown\n"
              "d.jpg            0  exif  -                          image count, can reset\n");
}

TEST(OutputForms, WhyARecordedCountWasNotRead) {
    Examination doubtful = Counted({}, false, true);
    doubtful.cipherKeysDoubtful = true;
    Examination withMechanical = Counted(7, true, false);
    withMechanical.mechanical = 5;
    std::string lines;
    HumanLines human({"a.jpg"});
    human.Append(&lines, "a.jpg", doubtful);
    human.Append(&lines, "b.jpg", withMechanical);
    EXPECT_EQ(lines,
              "a.jpg     no count  exif  2018-09-06T15:23:59        FUJIFILM X-T3, serial unknown"
              "  count not read: cipher keys doubtful\n"
              "b.jpg            7  exif  -                          image count, can reset  mechanical shutter 5\n");
    // JSON and CSV give no count, as for any file without one.
    std::string json;
    AppendJsonLine(&json, "a.jpg", doubtful);
    EXPECT_NE(json.find("\"count\":null,\"count_resets\":null,"), std::string::npos) << json;
}

TEST(OutputForms, SummarySaysWhatTheCountsCount) {
    BodySummary fuji, canon, none;
    fuji.make = "FUJIFILM";
    fuji.model = "X-T3";
    fuji.files = 2;
    fuji.lowest = DatedCount{5, ""};
    fuji.highest = DatedCount{7, ""};
    fuji.countsReset = true;
    canon.make = "Canon";
    canon.model = "Canon EOS R5";
    canon.files = 1;
    canon.lowest = canon.highest = DatedCount{12260, ""};
    none.make = "SONY";
    none.model = "DSC-W7";
    none.files = 1;
    std::string table, json, csv;
    AppendSummaryHuman(&table, {canon, fuji, none});
    AppendSummaryJson(&json, {canon, fuji, none});
    AppendSummaryCsv(&csv, {canon, fuji, none});
    EXPECT_EQ(table,
              "camera         serial   files  lowest (taken)        highest (taken)       per day  counted\n"
              "Canon EOS R5   unknown      1  12260 (date unknown)  12260 (date unknown)        -  releases\n"
              "FUJIFILM X-T3  unknown      2  5 (date unknown)      7 (date unknown)            -  images, can reset\n"
              "SONY DSC-W7    unknown      1  -                     -                           -  -\n");
    EXPECT_NE(json.find("\"highest_taken\":null,\"count_resets\":false,\"releases_per_day\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"highest_count\":7,\"highest_taken\":null,\"count_resets\":true,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"highest_count\":null,\"highest_taken\":null,\"count_resets\":null,"), std::string::npos) << json;
    EXPECT_EQ(csv,
              "make,model,serial,files,lowest_count,lowest_taken,highest_count,highest_taken,count_resets,releases_per_day,"
              "flags\r\n"
              "Canon,Canon EOS R5,,1,12260,,12260,,false,,\r\n"
              "FUJIFILM,X-T3,,2,5,,7,,true,,\r\n"
              "SONY,DSC-W7,,1,,,,,,,\r\n");
}

}  // namespace
