// What a count counts, in every output form: an image count that can be set
// back says so (JSON "count_resets", a CSV column, a remark on the line for
// a person, the summary's "counted"), a count not read for doubtful cipher
// keys says why on the line for a person, and the summary's flags.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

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

// Why there is no count, in each form: a code in JSON's "no_count" and the
// CSV's column, a sentence at the end of the line for a person (texts from
// the file escaped); null and empty where a count or a mechanical count is
// given.
TEST(OutputForms, WhyThereIsNoCount) {
    const auto without = [](NoCountReason why) {
        Examination examination = Counted({}, false, true);
        examination.noCount = why;
        return examination;
    };
    Examination edited = without(NoCountReason::kEdited);
    std::strcpy(edited.editedWith, "Adobe Photoshop Lightroom 6.9");
    Examination usb = without(NoCountReason::kBodyRecordsNone), noUsb = usb;
    usb.usbCounter = true;
    noUsb.usbCounter = false;
    Examination crw = without(NoCountReason::kFormatNotRead);
    crw.formatNotRead = "a Canon CRW raw file";
    Examination escaped = edited;
    std::strcpy(escaped.editedWith, "Tool\\ 1");
    const struct {
        Examination examination;
        const char* code;
        const char* usbCounter;
        const char* sentence;
    } cases[] = {
        {edited, "edited", "null",
         "edited with Adobe Photoshop Lightroom 6.9, which dropped the camera's maker note (where the count is kept): read "
         "the original file from the card"},
        {without(NoCountReason::kEdited), "edited", "null",
         "edited by a program that dropped the camera's maker note (where the count is kept): read the original file from "
         "the card"},
        {escaped, "edited", "null",
         "edited with Tool\\\\ 1, which dropped the camera's maker note (where the count is kept): read the original file "
         "from the card"},
        {without(NoCountReason::kNoMakerNote), "no-maker-note", "null",
         "the file holds no maker note, where a camera keeps its count"},
        {usb, "body-records-none", "true", "this body writes no count into its files, but tells it over USB: pelquaro --camera"},
        {noUsb, "body-records-none", "false", "this body writes no count into its files, and none can be read over USB"},
        {without(NoCountReason::kBodyRecordsNone), "body-records-none", "null", "this body writes no count into its files"},
        {without(NoCountReason::kMakerRecordsNone), "maker-records-none", "null",
         "this maker's bodies write no count into their files"},
        {without(NoCountReason::kDamaged), "damaged", "null", "damaged: the maker note (where the count is kept) cannot be read"},
        {without(NoCountReason::kCipherKeysDoubtful), "cipher-keys-doubtful", "null", "count not read: cipher keys doubtful"},
        {without(NoCountReason::kRecordedZero), "recorded-zero", "null",
         "the count recorded is 0, which no photo can have: no count"},
        {without(NoCountReason::kRecordedUnset), "recorded-unset", "null", "the count's field is unset (all ones): no count"},
        {crw, "format-not-read", "null", "a Canon CRW raw file: its count is not read"},
        {without(NoCountReason::kNotAPhoto), "not-a-photo", "null", "not a photo"},
    };
    for (const auto& c : cases) {
        std::string line, json, csv;
        HumanLines({"a.jpg"}).Append(&line, "a.jpg", c.examination);
        EXPECT_EQ(line, "a.jpg     no count  exif  2018-09-06T15:23:59        FUJIFILM X-T3, serial unknown  " +
                            std::string(c.sentence) + "\n")
            << c.code;
        AppendJsonLine(&json, "a.jpg", c.examination);
        std::string editedWith = "null";
        if (c.examination.editedWith[0] != 0) {
            editedWith = "\"";
            for (const char* p = c.examination.editedWith; *p != 0; ++p) editedWith += *p == '\\' ? "\\\\" : std::string(1, *p);
            editedWith += "\"";
        }
        EXPECT_NE(json.find(",\"taken\":\"2018-09-06T15:23:59\",\"no_count\":\"" + std::string(c.code) +
                            "\",\"edited_with\":" + editedWith + ",\"usb_counter\":" + c.usbCounter +
                            ",\"caveats\":[],\"firmware\":null}\n"),
                  std::string::npos)
            << json;
        AppendCsvLine(&csv, "a.jpg", c.examination);
        const std::string csvEdited = c.examination.editedWith[0] != 0 ? c.examination.editedWith : "";
        EXPECT_EQ(csv, "a.jpg,,no-count,,,exif,,FUJIFILM,X-T3,,2018-09-06T15:23:59," + std::string(c.code) + "," +
                           csvEdited + "," + (std::string(c.usbCounter) == "null" ? "" : c.usbCounter) + ",,\r\n")
            << c.code;
    }
    // A count, or a mechanical count alone: no reason anywhere.
    Examination mechanical = Counted({}, false, false);
    mechanical.mechanical = 88;
    mechanical.caveats = kCaveatMechanicalOnly;
    std::string json;
    AppendJsonLine(&json, "m.hif", mechanical);
    EXPECT_NE(json.find("\"mechanical_count\":88,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"no_count\":null,\"edited_with\":null,\"usb_counter\":null,\"caveats\":[\"mechanical-only\"]"),
              std::string::npos)
        << json;
}

// What a count counts: the codes in JSON's "caveats" array and the CSV's
// column (joined by ";"), one sentence after the notes for a person; the
// firmware in JSON, CSV.
TEST(OutputForms, Caveats) {
    Examination counted = Counted(68622, false, true);
    counted.mechanical = 68620;
    counted.caveats = kCaveatIncludesElectronic | kCaveatEdited | kCaveatNoteMoved | kCaveatDngCopy;
    std::strcpy(counted.editedWith, "GIMP 2.8.14");
    std::strcpy(counted.originalFile, "DSC_0001.NEF");
    std::strcpy(counted.camera.firmware, "Ver.1.20");
    std::string line, json, csv;
    HumanLines({"a.jpg"}).Append(&line, "a.jpg", counted);
    EXPECT_EQ(line,
              "a.jpg        68622  exif  2018-09-06T15:23:59        FUJIFILM X-T3, serial unknown  mechanical shutter 68620  "
              "counts electronic-shutter releases too; edited with GIMP 2.8.14: the count is the camera's unless a program "
              "changed it; a program moved the maker note; the count was read by the note's own rules; read from a DNG's copy "
              "of the camera's maker note (from DSC_0001.NEF)\n");
    AppendJsonLine(&json, "a.jpg", counted);
    EXPECT_NE(json.find("\"no_count\":null,\"edited_with\":\"GIMP 2.8.14\",\"usb_counter\":null,"
                        "\"caveats\":[\"includes-electronic\",\"edited\",\"note-moved\",\"dng-copy\"],\"firmware\":\"Ver.1.20\"}\n"),
              std::string::npos)
        << json;
    AppendCsvLine(&csv, "a.jpg", counted);
    EXPECT_EQ(csv, "a.jpg,,count,68622,false,exif,68620,FUJIFILM,X-T3,,2018-09-06T15:23:59,,GIMP 2.8.14,,"
                   "includes-electronic;edited;note-moved;dng-copy,Ver.1.20\r\n");
    // Each caveat's code and sentence.
    const struct {
        Caveats caveat;
        const char* code;
        const char* sentence;
    } each[] = {
        {kCaveatIncludesElectronic, "includes-electronic", "counts electronic-shutter releases too"},
        {kCaveatMechanicalOnly, "mechanical-only", "counts mechanical-shutter releases only"},
        {kCaveatResetsOnFirmware, "resets-on-firmware", "a firmware update may set it back to 0"},
        {kCaveatMayResetInService, "may-reset-in-service", "a service may set it back"},
        {kCaveatUsbCounterLags, "usb-counter-lags", "the body's counter changes only after it is switched off and on"},
        {kCaveatEdited, "edited", "edited by a program: the count is the camera's unless a program changed it"},
        {kCaveatNoteMoved, "note-moved", "a program moved the maker note; the count was read by the note's own rules"},
        {kCaveatDngCopy, "dng-copy", "read from a DNG's copy of the camera's maker note"},
    };
    for (const auto& c : each) {
        Examination one = Counted(5, false, false);
        one.caveats = c.caveat;
        std::string oneLine, oneJson;
        HumanLines({"a.jpg"}).Append(&oneLine, "a.jpg", one);
        EXPECT_EQ(oneLine, "a.jpg            5  exif  -                          " + std::string(c.sentence) + "\n") << c.code;
        AppendJsonLine(&oneJson, "a.jpg", one);
        EXPECT_NE(oneJson.find(",\"caveats\":[\"" + std::string(c.code) + "\"],"), std::string::npos) << oneJson;
        const std::vector<const char*> codes = CaveatCodes(c.caveat);
        ASSERT_EQ(codes.size(), 1u) << c.code;
        EXPECT_STREQ(codes[0], c.code);
    }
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
