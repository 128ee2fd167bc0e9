// What a count counts, in every output form: an image count that can be set
// back says so (JSON "count_resets", a CSV column, a remark on the line for
// a person, the summary's "counted"), a count not read for doubtful cipher
// keys says why on the line for a person, and the summary's flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "output/output.h"

namespace {

Examination Counted(std::optional<std::uint32_t> count, bool resets, bool withCamera) {
    Examination examination;
    examination.status = count ? ExamineStatus::kCount : ExamineStatus::kNoCount;
    examination.count = count.value_or(0);
    examination.countResets = resets;
    examination.method = CountMethod::kExif;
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
              "path,path_hex,status,count,count_resets,method,mechanical_count,make,model,serial,taken,no_count,edited_"
              "with,"
              "usb_counter,caveats,firmware\r\n"
              "a.jpg,,count,7,true,exif,,FUJIFILM,X-T3,,2018-09-06T15:23:59,,,,,\r\n"
              "c.jpg,,no-count,,,exif,,FUJIFILM,X-T3,,2018-09-06T15:23:59,,,,,\r\n");

    // The remark follows the date; a camera and a date unknown say so.
    std::string lines;
    HumanLines human({"a.jpg"});
    human.Append(&lines, "a.jpg", image);
    human.Append(&lines, "b.jpg", shutter);
    human.Append(&lines, "d.jpg", Counted(0, true, false));
    EXPECT_EQ(lines,
              "          7  a.jpg  FUJIFILM X-T3, serial unknown   2018-09-06T15:23:59        image count, can reset\n"
              "          7  b.jpg  FUJIFILM X-T3, serial unknown   2018-09-06T15:23:59\n"
              "          0  d.jpg  camera unknown                  date unknown               image count, can "
              "reset\n");
}

// The count first, right-aligned in 11 columns (the mechanical shutter's,
// marked, where the body keeps only that); the path padded to a width fixed
// at the start, a folder's files counted as wide as a card's; a longer name
// takes its room on its own line only, so nothing moves during a walk.
TEST(OutputForms, LineForAPersonKeepsItsColumns) {
    Examination counted = Counted(2, false, true);
    std::strcpy(counted.camera.serial, "3001006");
    Examination mechanical = Counted({}, false, true);
    mechanical.mechanical = 249044;
    Examination missing;
    missing.status = ExamineStatus::kCannotOpen;
    Examination empty;
    empty.status = ExamineStatus::kEmpty;
    std::string lines;
    HumanLines human({"one.jpg"}, {"card"});  // card/DCIM/100CANON/IMG_0001.JPG: 31 columns
    human.Append(&lines, "one.jpg", counted);
    human.Append(&lines, "card/DCIM/100CANON/IMG_0001.JPG", mechanical);
    human.Append(&lines, "card/DCIM/100CANON/a much longer name than any card's.JPG", counted);
    human.Append(&lines, "card/b.jpg", Counted({}, false, false));
    human.Append(&lines, "card/missing.jpg", missing);
    human.Append(&lines, "card/empty.jpg", empty);
    EXPECT_EQ(lines,
              "          2  one.jpg                          FUJIFILM X-T3, serial 3001006   2018-09-06T15:23:59\n"
              "249044 mech  card/DCIM/100CANON/IMG_0001.JPG  FUJIFILM X-T3, serial unknown   2018-09-06T15:23:59\n"
              "          2  card/DCIM/100CANON/a much longer name than any card's.JPG  FUJIFILM X-T3, serial 3001006"
              "   2018-09-06T15:23:59\n"
              "   no count  card/b.jpg                       camera unknown                  date unknown\n"
              "cannot open  card/missing.jpg\n"
              "      empty  card/empty.jpg\n");
    // The width of the paths given is held to 60 columns.
    std::string wide;
    HumanLines({}, {std::string(50, 'd')}).Append(&wide, "x", counted);
    EXPECT_EQ(wide.find("FUJIFILM"), 11 + 2 + 60 + 2u) << wide;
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
              "   no count  a.jpg  FUJIFILM X-T3, serial unknown   2018-09-06T15:23:59        count not read: cipher "
              "keys doubtful\n"
              "          7  b.jpg  camera unknown                  date unknown               image count, can reset"
              "  mechanical shutter 5\n");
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
         "edited with Adobe Photoshop Lightroom 6.9, which dropped the camera's maker note (where the count is kept): "
         "read "
         "the original file from the card"},
        {without(NoCountReason::kEdited), "edited", "null",
         "edited by a program that dropped the camera's maker note (where the count is kept): read the original file "
         "from "
         "the card"},
        {escaped, "edited", "null",
         "edited with Tool\\\\ 1, which dropped the camera's maker note (where the count is kept): read the original "
         "file "
         "from the card"},
        {without(NoCountReason::kNoMakerNote), "no-maker-note", "null",
         "the file holds no maker note, where a camera keeps its count"},
        {usb, "body-records-none", "true",
         "this body writes no count into its files, but tells it over USB: pelquaro --camera"},
        {noUsb, "body-records-none", "false",
         "this body writes no count into its files, and none can be read over USB"},
        {without(NoCountReason::kBodyRecordsNone), "body-records-none", "null",
         "this body writes no count into its files"},
        {without(NoCountReason::kMakerRecordsNone), "maker-records-none", "null",
         "this maker's bodies write no count into their files"},
        {without(NoCountReason::kDamaged), "damaged", "null",
         "damaged: the maker note (where the count is kept) cannot be read"},
        {without(NoCountReason::kCipherKeysDoubtful), "cipher-keys-doubtful", "null",
         "count not read: cipher keys doubtful"},
        {without(NoCountReason::kRecordedZero), "recorded-zero", "null",
         "the count recorded is 0, which no photo can have: no count"},
        {without(NoCountReason::kRecordedUnset), "recorded-unset", "null",
         "the count's field is unset (all ones): no count"},
        {crw, "format-not-read", "null", "a Canon CRW raw file: its count is not read"},
        {without(NoCountReason::kNotAPhoto), "not-a-photo", "null", "not a photo"},
    };
    for (const auto& c : cases) {
        std::string line, json, csv;
        HumanLines({"a.jpg"}).Append(&line, "a.jpg", c.examination);
        EXPECT_EQ(line, "   no count  a.jpg  FUJIFILM X-T3, serial unknown   2018-09-06T15:23:59        " +
                            std::string(c.sentence) + "\n")
            << c.code;
        AppendJsonLine(&json, "a.jpg", c.examination);
        std::string editedWith = "null";
        if (c.examination.editedWith[0] != 0) {
            editedWith = "\"";
            for (const char* p = c.examination.editedWith; *p != 0; ++p)
                editedWith += *p == '\\' ? "\\\\" : std::string(1, *p);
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
    EXPECT_NE(json.find(
                  "\"no_count\":null,\"edited_with\":null,\"usb_counter\":null,\"caveats\":[\"mechanical-only\"]"),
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
    EXPECT_EQ(
        line,
        "      68622  a.jpg  FUJIFILM X-T3, serial unknown   2018-09-06T15:23:59        mechanical shutter 68620  "
        "counts electronic-shutter releases too; edited with GIMP 2.8.14: the count is the camera's unless a program "
        "changed it; a program moved the maker note; the count was read by the note's own rules; read from a DNG's "
        "copy "
        "of the camera's maker note (from DSC_0001.NEF)\n");
    AppendJsonLine(&json, "a.jpg", counted);
    EXPECT_NE(json.find("\"no_count\":null,\"edited_with\":\"GIMP 2.8.14\",\"usb_counter\":null,"
                        "\"caveats\":[\"includes-electronic\",\"edited\",\"note-moved\",\"dng-copy\"],\"firmware\":"
                        "\"Ver.1.20\"}\n"),
              std::string::npos)
        << json;
    AppendCsvLine(&csv, "a.jpg", counted);
    EXPECT_EQ(csv,
              "a.jpg,,count,68622,false,exif,68620,FUJIFILM,X-T3,,2018-09-06T15:23:59,,GIMP 2.8.14,,"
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
        EXPECT_EQ(oneLine, "          5  a.jpg  camera unknown                  date unknown               " +
                               std::string(c.sentence) + "\n")
            << c.code;
        AppendJsonLine(&oneJson, "a.jpg", one);
        EXPECT_NE(oneJson.find(",\"caveats\":[\"" + std::string(c.code) + "\"],"), std::string::npos) << oneJson;
        const std::vector<const char*> codes = CaveatCodes(c.caveat);
        ASSERT_EQ(codes.size(), 1u) << c.code;
        EXPECT_STREQ(codes[0], c.code);
    }
}

// A body of `files` files, `counted` of them counted, whose latest photo
// holds `latest` and earliest `earliest` (dates unknown).
BodySummary Body(const char* make, const char* model, std::size_t files, std::size_t counted,
                 std::optional<std::uint32_t> latest = std::nullopt,
                 std::optional<std::uint32_t> earliest = std::nullopt) {
    BodySummary body;
    body.make = make;
    body.model = model;
    body.files = files;
    body.countedFiles = counted;
    if (counted != 0) {
        body.latest = BodyPhoto{latest, ""};
        body.earliest = BodyPhoto{earliest ? earliest : latest, ""};
    }
    if (latest) {
        body.highest = DatedCount{std::max(*latest, earliest.value_or(*latest)), ""};
        body.lowest = DatedCount{std::min(*latest, earliest.value_or(*latest)), ""};
    }
    return body;
}

TEST(OutputForms, SummarySaysWhatTheCountsCount) {
    const BodySummary canon = Body("Canon", "Canon EOS R5", 1, 1, 12260);
    BodySummary fuji = Body("FUJIFILM", "X-T3", 3, 2, 7, 5);
    fuji.countsReset = true;
    BodySummary sony = Body("SONY", "ILCE-7CM2", 1, 1);
    sony.lowestMechanical = sony.highestMechanical = 249044;
    const BodySummary none = Body("SONY", "DSC-W7", 1, 0);
    std::string table, json, csv;
    AppendSummaryHuman(&table, {canon, fuji, none, sony});
    AppendSummaryJson(&json, {canon, fuji, none, sony});
    AppendSummaryCsv(&csv, {canon, fuji, none, sony});
    // The latest count first, right-aligned; the earliest where it is another
    // photo; the mechanical count beside; bodies without a count last.
    EXPECT_EQ(table,
              "Canon EOS R5, serial unknown: 1 file, 1 with a count\n"
              "  latest       12260                     date unknown\n"
              "FUJIFILM X-T3, serial unknown: 3 files, 2 with a count; image counts, can reset\n"
              "  latest           7                     date unknown\n"
              "  earliest         5                     date unknown  per day -\n"
              "SONY ILCE-7CM2, serial unknown: 1 file, 1 with a count\n"
              "  latest    no count  mechanical 249044  date unknown\n"
              "\n"
              "No count in the files of 1 body:\n"
              "  SONY: 1 body, 1 file\n");
    EXPECT_NE(json.find("{\"make\":\"Canon\",\"model\":\"Canon EOS R5\",\"serial\":null,\"firmware\":null,\"files\":1,"
                        "\"counted_files\":1,\"latest_count\":12260,\"latest_taken\":null,\"earliest_count\":12260,"
                        "\"earliest_taken\":null,\"lowest_count\":12260,\"lowest_taken\":null,\"highest_count\":12260,"
                        "\"highest_taken\":null,\"lowest_mechanical_count\":null,\"highest_mechanical_count\":null,"
                        "\"count_resets\":false,\"releases_per_day\":null,\"no_count\":{},\"usb_counter\":null,"
                        "\"flags\":[]}\n"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(
                  "\"files\":3,\"counted_files\":2,\"latest_count\":7,\"latest_taken\":null,\"earliest_count\":5,"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"highest_count\":7,\"highest_taken\":null,\"lowest_mechanical_count\":null,"
                        "\"highest_mechanical_count\":null,\"count_resets\":true,"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(
                  "\"model\":\"ILCE-7CM2\",\"serial\":null,\"firmware\":null,\"files\":1,\"counted_files\":1,"
                  "\"latest_count\":null,\"latest_taken\":null,\"earliest_count\":null,\"earliest_taken\":null,"
                  "\"lowest_count\":null,\"lowest_taken\":null,\"highest_count\":null,\"highest_taken\":null,"
                  "\"lowest_mechanical_count\":249044,\"highest_mechanical_count\":249044,\"count_resets\":null,"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"counted_files\":0,\"latest_count\":null,"), std::string::npos) << json;
    EXPECT_EQ(csv,
              "make,model,serial,firmware,files,counted_files,latest_count,latest_taken,earliest_count,earliest_taken,"
              "lowest_count,lowest_taken,highest_count,highest_taken,lowest_mechanical_count,highest_mechanical_count,"
              "count_resets,releases_per_day,no_count,usb_counter,flags\r\n"
              "Canon,Canon EOS R5,,,1,1,12260,,12260,,12260,,12260,,,,false,,,,\r\n"
              "FUJIFILM,X-T3,,,3,2,7,,5,,5,,7,,,,true,,,,\r\n"
              "SONY,DSC-W7,,,1,0,,,,,,,,,,,,,,,\r\n"
              "SONY,ILCE-7CM2,,,1,1,,,,,,,,,249044,249044,,,,,\r\n");
}

// The bodies without a count, gathered per maker (one maker whatever the
// case of its name) with the reasons their files give and how many of the
// bodies that write none tell their count over USB; JSON and CSV give each
// body's own reasons.
TEST(OutputForms, SummaryOfBodiesWithoutACount) {
    std::vector<BodySummary> bodies;
    const auto add = [&bodies](const char* make, const char* model, std::size_t edited, std::size_t writesNone,
                               std::optional<bool> usb) {
        BodySummary body = Body(make, model, edited + writesNone, 0);
        body.noCountFiles[static_cast<std::size_t>(NoCountReason::kEdited)] = edited;
        body.noCountFiles[static_cast<std::size_t>(NoCountReason::kBodyRecordsNone)] = writesNone;
        body.usbCounter = usb;
        bodies.push_back(body);
    };
    // Canon: 9 bodies, 12 files: 8 edited, 4 whose body writes none, on
    // three bodies that tell their count over USB and one that does not.
    add("Canon", "Canon EOS 20D", 3, 0, std::nullopt);
    add("Canon", "Canon EOS 40D", 1, 1, true);
    add("Canon", "Canon EOS 5D", 1, 0, std::nullopt);
    add("Canon", "Canon EOS 6D", 0, 1, true);
    add("Canon", "Canon EOS 7D", 1, 1, true);
    add("Canon", "Canon EOS M50", 1, 0, std::nullopt);
    add("Canon", "Canon EOS R6", 1, 0, std::nullopt);
    add("Canon", "Canon PowerShot G9", 0, 1, false);
    add("Canon", "Canon PowerShot S70", 0, 0, std::nullopt);
    bodies.back().files = 1;  // a file without a reason
    add("EASTMAN KODAK COMPANY", "KODAK DX4900 ZOOM DIGITAL CAMERA", 0, 0, std::nullopt);
    bodies.back().files = 1;
    add("Eastman Kodak Company", "DC210 Zoom (V05.00)", 0, 1, true);
    add("", "", 2, 0, std::nullopt);
    BodySummary counted = Body("Canon", "Canon EOS R5", 1, 1, 12260);
    bodies.insert(bodies.begin(), counted);
    std::string table, json, csv;
    AppendSummaryHuman(&table, bodies);
    EXPECT_EQ(table,
              "Canon EOS R5, serial unknown: 1 file, 1 with a count\n"
              "  latest  12260  date unknown\n"
              "\n"
              "No count in the files of 12 bodies:\n"
              "  Canon: 9 bodies, 13 files: 8 edited, 4 body writes none\n"
              "    (3 of these bodies tell their count over USB)\n"
              "  EASTMAN: 2 bodies, 2 files: 1 body writes none (this body tells its count over USB)\n"
              "  maker unknown: 1 body, 2 files: 2 edited\n");
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 100u) << line;
    AppendSummaryJson(&json, bodies);
    EXPECT_NE(json.find(
                  "\"model\":\"Canon EOS 7D\",\"serial\":null,\"firmware\":null,\"files\":2,\"counted_files\":0,"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"releases_per_day\":null,\"no_count\":{\"edited\":1,\"body-records-none\":1},"
                        "\"usb_counter\":true,\"flags\":[]}\n{\"make\":\"Canon\",\"model\":\"Canon EOS M50\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"no_count\":{\"body-records-none\":1},\"usb_counter\":false"), std::string::npos) << json;
    EXPECT_NE(json.find(
                  "\"model\":\"Canon EOS R5\",\"serial\":null,\"firmware\":null,\"files\":1,\"counted_files\":1,"),
              std::string::npos)
        << json;
    AppendSummaryCsv(&csv, {bodies[4]});
    EXPECT_NE(csv.find("\r\nCanon,Canon EOS 6D,,,1,0,,,,,,,,,,,,,body-records-none:1,true,\r\n"), std::string::npos)
        << csv;
}

CountedFile File(const std::string& path, std::uint32_t count, const char* taken, const char* firmware = "") {
    CountedFile file;
    file.path = path;
    file.count = count;
    file.taken = taken;
    file.firmware = firmware;
    return file;
}

// Each flag: lines under its body's for a person (at most 100 columns, broken
// between the files it names), a sentence per line in the CSV's "flags"
// cell, an object in JSON's "flags"; names escaped for a person and in CSV,
// given exactly in JSON (a name that is not UTF-8 in hex). A count that went
// down names the firmware of both files where they differ.
TEST(OutputForms, SummaryFlags) {
    BodySummary flagged = Body("MAKER CORPORATION", "MAKER D600", 4, 4);
    flagged.serial = "6043213";
    flagged.firmware = "Ver.1.10";
    flagged.latest = BodyPhoto{12, "2018-02-12T00:00:00"};
    flagged.earliest = BodyPhoto{53139, "2018-02-10T14:25:17"};
    flagged.lowest = DatedCount{5, "2018-02-11T00:00:00"};
    flagged.highest = DatedCount{56380, "2018-02-10T14:25:43"};
    flagged.countsDown.push_back({File("b\n.exv", 56380, "2018-02-10T14:25:43"), File("c.exv", 5, "2018-02-11T00:00:00")});
    flagged.countsDown.push_back(
        {File("c.exv", 5, "2018-02-11T00:00:00"), File("d.exv", 12, "2018-02-12T00:00:00", "Ver.1.10")});
    flagged.tooFast = FilePair{File("a\xff.exv", 53139, "2018-02-10T14:25:17"), File("b\n.exv", 56380, "2018-02-10T14:25:43")};
    flagged.serialAlsoOn = {"MAKER D610", "Z\x1b"};
    const BodySummary plain = Body("SONY", "DSC-W7", 1, 0);
    std::string table, json, csv;
    AppendSummaryHuman(&table, {flagged, plain});
    AppendSummaryJson(&json, {flagged, plain});
    AppendSummaryCsv(&csv, {flagged, plain});
    EXPECT_EQ(table,
              "MAKER D600, serial 6043213, firmware Ver.1.10: 4 files, 4 with a count\n"
              "  latest       12  2018-02-12T00:00:00\n"
              "  earliest  53139  2018-02-10T14:25:17  per day -\n"
              "  ! count went down: 56380 in b\\n.exv (2018-02-10T14:25:43), later 5 in c.exv (2018-02-11T00:00:00)\n"
              "  ! count went down: 5 in c.exv (2018-02-11T00:00:00, firmware unknown),\n"
              "    later 12 in d.exv (2018-02-12T00:00:00, firmware Ver.1.10)\n"
              "  ! count rose faster than any camera releases (120 a second):\n"
              "    53139 in a\\xff.exv (2018-02-10T14:25:17) to 56380 in b\\n.exv (2018-02-10T14:25:43)\n"
              "  ! the same serial number on MAKER D610, Z\\x1b\n"
              "\n"
              "No count in the files of 1 body:\n"
              "  SONY: 1 body, 1 file\n");
    EXPECT_NE(
        json.find(
            ",\"releases_per_day\":null,\"no_count\":{},\"usb_counter\":null,\"flags\":["
            "{\"flag\":\"count_down\","
            "\"earlier\":{\"path\":\"b\\u000a.exv\",\"count\":56380,\"taken\":\"2018-02-10T14:25:43\",\"firmware\":"
            "null},"
            "\"later\":{\"path\":\"c.exv\",\"count\":5,\"taken\":\"2018-02-11T00:00:00\",\"firmware\":null}},"
            "{\"flag\":\"count_down\","
            "\"earlier\":{\"path\":\"c.exv\",\"count\":5,\"taken\":\"2018-02-11T00:00:00\",\"firmware\":null},"
            "\"later\":{\"path\":\"d.exv\",\"count\":12,\"taken\":\"2018-02-12T00:00:00\",\"firmware\":\"Ver.1.10\"}},"
            "{\"flag\":\"too_fast\","
            "\"earlier\":{\"path\":\"a\xEF\xBF\xBD.exv\",\"path_hex\":\"61ff2e657876\",\"count\":53139,"
            "\"taken\":\"2018-02-10T14:25:17\",\"firmware\":null},"
            "\"later\":{\"path\":\"b\\u000a.exv\",\"count\":56380,\"taken\":\"2018-02-10T14:25:43\",\"firmware\":null},"
            "\"bound_per_second\":120},"
            "{\"flag\":\"serial_on_other_models\",\"models\":[\"MAKER D610\",\"Z\\u001b\"]}]}\n"),
        std::string::npos)
        << json;
    EXPECT_NE(json.find(",\"releases_per_day\":null,\"no_count\":{},\"usb_counter\":null,\"flags\":[]}\n"),
              std::string::npos)
        << json;
    EXPECT_NE(csv.find(
                  "\r\nMAKER CORPORATION,MAKER D600,6043213,Ver.1.10,4,4,12,2018-02-12T00:00:00,53139,"
                  "2018-02-10T14:25:17,5,2018-02-11T00:00:00,56380,2018-02-10T14:25:43,,,false,,,,"
                  "\"count went down: 56380 in b\\n.exv (2018-02-10T14:25:43), later 5 in c.exv (2018-02-11T00:00:00)\n"
                  "count went down: 5 in c.exv (2018-02-11T00:00:00, firmware unknown), later 12 in d.exv "
                  "(2018-02-12T00:00:00, firmware Ver.1.10)\n"
                  "count rose faster than any camera releases (120 a second): 53139 in a\\xff.exv "
                  "(2018-02-10T14:25:17) to 56380 in b\\n.exv (2018-02-10T14:25:43)\n"
                  "the same serial number on MAKER D610, Z\\x1b\"\r\n"
                  "SONY,DSC-W7,,,1,0,,,,,,,,,,,,,,,\r\n"),
              std::string::npos)
        << csv;
}

// What a walk leaves out as not photos, in one sentence: counted by
// extension, the most common first, up to six kinds.
TEST(OutputForms, FilesThatAreNotPhotos) {
    const struct {
        std::vector<std::string> paths;
        std::string sentence;
    } cases[] = {
        {{}, ""},
        {{"card/notes.txt"}, "1 file was not a photo: 1 .TXT"},
        {{"a/1.xmp", "a/2.XMP", "b.c/README", "x.txt", "y.Xmp", ".profile", "a.b\\c", "d.tar.gz", "e.",
          "f.\xe2\x80\xae"
          "exe",
          "g.toolongext", "h.xmp~"},
         "12 files were not photos: 4 other, 3 .XMP, 3 with no extension, 1 .GZ, 1 .TXT"},
        {{"a.a1", "b.a2", "c.a3", "d.a4", "e.a5", "f.a6", "g.a6", "h.a7", "i.a8"},
         "9 files were not photos: 2 .A6, 1 .A1, 1 .A2, 1 .A3, 1 .A4, 1 .A5, 2 more"},
    };
    for (const auto& c : cases) {
        NotPhotos notPhotos;
        for (const std::string& path : c.paths) notPhotos.Add(path);
        EXPECT_EQ(notPhotos.count(), c.paths.size());
        EXPECT_EQ(notPhotos.Sentence(), c.sentence);
    }
}

// The summary leaves out what is not a photo, and what did not open.
TEST(OutputForms, SummaryLeavesOutWhatIsNotAPhoto) {
    SummaryBuilder summary;
    Examination text = Counted({}, false, false);
    text.noCount = NoCountReason::kNotAPhoto;
    Examination missing;
    missing.status = ExamineStatus::kCannotOpen;
    Examination empty;
    empty.status = ExamineStatus::kEmpty;
    AddToSummary(&summary, "notes.txt", text);
    AddToSummary(&summary, "missing.jpg", missing);
    AddToSummary(&summary, "empty.jpg", empty);
    EXPECT_TRUE(summary.Bodies().empty());
    Examination edited = Counted({}, false, true);
    edited.noCount = NoCountReason::kEdited;
    Examination mechanical = Counted({}, false, true);
    mechanical.mechanical = 249044;
    AddToSummary(&summary, "a.jpg", edited);
    AddToSummary(&summary, "b.jpg", mechanical);
    const std::vector<BodySummary> bodies = summary.Bodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].files, 2u);
    EXPECT_EQ(bodies[0].countedFiles, 1u);
    EXPECT_EQ(bodies[0].highestMechanical, 249044u);
    EXPECT_EQ(bodies[0].noCountFiles[static_cast<std::size_t>(NoCountReason::kEdited)], 1u);
}

}  // namespace
