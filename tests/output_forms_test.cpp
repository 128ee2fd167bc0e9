// What a count counts, in every output form: an image count that can be set
// back says so (JSON "count_resets", a CSV column, a remark on the line for
// a person, the summary's "counted"), a count not read for doubtful cipher
// keys says why on the line for a person, and the summary's flags.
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
              "path,path_hex,status,count,count_resets,method,mechanical_count,make,model,serial,taken,no_count,edited_with,"
              "usb_counter,caveats,firmware\r\n"
              "a.jpg,,count,7,true,exif,,FUJIFILM,X-T3,,2018-09-06T15:23:59,,,,,\r\n"
              "c.jpg,,no-count,,,exif,,FUJIFILM,X-T3,,2018-09-06T15:23:59,,,,,\r\n");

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
    doubtful.noCount = NoCountReason::kCipherKeysDoubtful;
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

CountedFile File(const std::string& path, std::uint32_t count, const char* taken) {
    CountedFile file;
    file.path = path;
    file.count = count;
    std::strcpy(file.taken, taken);
    return file;
}

// Each flag: a line under its body's row for a person, a sentence per line in
// the CSV's "flags" cell, an object in JSON's "flags"; names escaped for a
// person and in CSV, given exactly in JSON (a name that is not UTF-8 in hex).
TEST(OutputForms, SummaryFlags) {
    BodySummary flagged, plain;
    flagged.make = "MAKER CORPORATION";
    flagged.model = "MAKER D600";
    flagged.serial = "6043213";
    flagged.files = 3;
    flagged.lowest = DatedCount{5, "2018-02-11T00:00:00"};
    flagged.highest = DatedCount{56380, "2018-02-10T14:25:43"};
    flagged.countsDown.push_back({File("b\n.exv", 56380, "2018-02-10T14:25:43"), File("c.exv", 5, "2018-02-11T00:00:00")});
    flagged.tooFast = FilePair{File("a\xff.exv", 53139, "2018-02-10T14:25:17"), File("b\n.exv", 56380, "2018-02-10T14:25:43")};
    flagged.serialAlsoOn = {"MAKER D610", "Z\x1b"};
    plain.make = "SONY";
    plain.model = "DSC-W7";
    plain.files = 1;
    std::string table, json, csv;
    AppendSummaryHuman(&table, {flagged, plain});
    AppendSummaryJson(&json, {flagged, plain});
    AppendSummaryCsv(&csv, {flagged, plain});
    EXPECT_EQ(table,
              "camera       serial   files  lowest (taken)           highest (taken)              per day  counted\n"
              "MAKER D600   6043213      3  5 (2018-02-11T00:00:00)  56380 (2018-02-10T14:25:43)        -  releases\n"
              "  ! count went down: 56380 in b\\n.exv (2018-02-10T14:25:43), later 5 in c.exv (2018-02-11T00:00:00)\n"
              "  ! count rose faster than any camera releases (120 a second): 53139 in a\\xff.exv "
              "(2018-02-10T14:25:17) to 56380 in b\\n.exv (2018-02-10T14:25:43)\n"
              "  ! the same serial number on MAKER D610, Z\\x1b\n"
              "SONY DSC-W7  unknown      1  -                        -                                  -  -\n");
    EXPECT_NE(json.find(
                  ",\"releases_per_day\":null,\"flags\":["
                  "{\"flag\":\"count_down\","
                  "\"earlier\":{\"path\":\"b\\u000a.exv\",\"count\":56380,\"taken\":\"2018-02-10T14:25:43\"},"
                  "\"later\":{\"path\":\"c.exv\",\"count\":5,\"taken\":\"2018-02-11T00:00:00\"}},"
                  "{\"flag\":\"too_fast\","
                  "\"earlier\":{\"path\":\"a\xEF\xBF\xBD.exv\",\"path_hex\":\"61ff2e657876\",\"count\":53139,"
                  "\"taken\":\"2018-02-10T14:25:17\"},"
                  "\"later\":{\"path\":\"b\\u000a.exv\",\"count\":56380,\"taken\":\"2018-02-10T14:25:43\"},"
                  "\"bound_per_second\":120},"
                  "{\"flag\":\"serial_on_other_models\",\"models\":[\"MAKER D610\",\"Z\\u001b\"]}]}\n"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(",\"releases_per_day\":null,\"flags\":[]}\n"), std::string::npos) << json;
    EXPECT_EQ(csv,
              "make,model,serial,files,lowest_count,lowest_taken,highest_count,highest_taken,count_resets,releases_per_day,"
              "flags\r\n"
              "MAKER CORPORATION,MAKER D600,6043213,3,5,2018-02-11T00:00:00,56380,2018-02-10T14:25:43,false,,"
              "\"count went down: 56380 in b\\n.exv (2018-02-10T14:25:43), later 5 in c.exv (2018-02-11T00:00:00)\n"
              "count rose faster than any camera releases (120 a second): 53139 in a\\xff.exv (2018-02-10T14:25:17) "
              "to 56380 in b\\n.exv (2018-02-10T14:25:43)\n"
              "the same serial number on MAKER D610, Z\\x1b\"\r\n"
              "SONY,DSC-W7,,1,,,,,,,\r\n");
}

}  // namespace
