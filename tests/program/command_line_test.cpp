// The command line as declarative cases: arguments, standard output bytes,
// exit status. Every case runs in a fixture directory, with relative paths.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "output/escape.h"
#include "tests/support/run_program.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_files.h"

namespace {

ProgramRun RunCli(const std::vector<std::string>& arguments, const std::string& directory) {
    return RunProgram(PELQUARO_CLI, arguments, directory);
}

// The JSON fields after "method" for a file that names no camera, with why
// it gives no count (`noCount`, a JSON value).
std::string NoCamera(const std::string& noCount = "null") {
    return ",\"mechanical_count\":null,\"make\":null,\"model\":null,\"serial\":null,\"taken\":null,\"no_count\":" +
           noCount + ",\"edited_with\":null,\"usb_counter\":null,\"caveats\":[],\"firmware\":null}\n";
}
const std::string kNoCamera = NoCamera();

std::string JsonLine(const std::string& path, const char* status, const std::string& count, const char* method,
                     const std::string& noCount = "null") {
    return "{\"path\":\"" + path + "\",\"status\":\"" + status + "\",\"count\":" + count +
           ",\"count_resets\":" + (count == "null" ? "null" : "false") + ",\"method\":\"" + method + "\"" +
           NoCamera(noCount);
}

// A line for a person of a file that names no camera: the count (or why
// there is none) in 11 columns, the path padded to `width`.
const std::string kNoCameraTail = "  camera unknown                  date unknown\n";
std::string Line(const std::string& count, const std::string& path, std::size_t width) {
    return std::string(11 - count.size(), ' ') + count + "  " + path + std::string(width - path.size(), ' ') +
           kNoCameraTail;
}
// The same with a remark at the line's end (why there is no count).
std::string LineWith(const std::string& count, const std::string& path, std::size_t width, const std::string& remark) {
    const std::string line = Line(count, path, width);
    return line.substr(0, line.size() - 1) + std::string(25 - 12, ' ') + "  " + remark + "\n";
}

// A JPEG without Exif whose image data happens to hold a count entry.
std::string JpegWithEntryInImageData(unsigned count) {
    return std::string("\xFF\xD8\xFF\xDA\x00\x0C", 6) + std::string(10, '\x11') + CountEntry(count) + "\xFF\xD9";
}

// count.jpg 1234 (no container the structure knows), plain.jpg no entry,
// empty.jpg length 0, scan.jpg a JPEG with 77 in its image data,
// sub/b.jpg 2, sub/deeper/c.jpg 3, sub/link -> sub (not followed),
// "\xFF\n.jpg" 4 (a name that is not UTF-8 and holds a newline), 快门.jpg 5.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.Write("count.jpg", "xx" + CountEntry(1234));
        dir_.Write("plain.jpg", "nothing");
        dir_.Write("empty.jpg", "");
        dir_.Write("scan.jpg", JpegWithEntryInImageData(77));
        mkdir((dir_.path() + "/sub").c_str(), 0700);
        mkdir((dir_.path() + "/sub/deeper").c_str(), 0700);
        dir_.Write("sub/b.jpg", CountEntry(2));
        dir_.Write("sub/deeper/c.jpg", CountEntry(3));
        ASSERT_TRUE(symlink("../sub", (dir_.path() + "/sub/link").c_str()) == 0);
        dir_.Write("\xFF\n.jpg", CountEntry(4));
        dir_.Write("\xE5\xBF\xAB\xE9\x97\xA8.jpg", CountEntry(5));  // 快门.jpg
    }
    TempDir dir_;
};

TEST_F(CliTest, Cases) {
    const struct {
        std::vector<std::string> arguments;
        std::string out;
        int status;
    } cases[] = {
        // For a person: the count first, right-aligned in 11 columns, then
        // the path, padded to the widest path given, the camera, the date.
        {{"count.jpg"}, Line("1234", "count.jpg", 9), 0},
        {{"plain.jpg", "sub/b.jpg", "missing.jpg", "empty.jpg"},
         LineWith("no count", "plain.jpg", 11, "not a photo") + Line("2", "sub/b.jpg", 11) +
             "cannot open  missing.jpg\n" + "      empty  empty.jpg\n",
         2},
        // A folder is walked like a card, its files padded as a card's are.
        {{"sub"}, Line("2", "sub/b.jpg", 30) + Line("3", "sub/deeper/c.jpg", 30), 0},
        {{"-r", "sub"}, Line("2", "sub/b.jpg", 30) + Line("3", "sub/deeper/c.jpg", 30), 0},
        {{"\xFF\n.jpg"}, Line("4", "\\xff\\n.jpg", 10), 0},
        // Each of 快门 takes two columns on a terminal.
        {{"\xE5\xBF\xAB\xE9\x97\xA8.jpg", "count.jpg"},
         "          5  \xE5\xBF\xAB\xE9\x97\xA8.jpg " + kNoCameraTail + Line("1234", "count.jpg", 9),
         0},
        {{"--raw", "count.jpg"}, kOpenedLabel + "count.jpg\r\n" + kCountLabel + "1234\r\n", 0},
        {{"--raw", "missing.jpg", "count.jpg"},
         kCannotOpenLine + kOpenedLabel + "count.jpg\r\n" + kCountLabel + "1234\r\n",
         2},
        {{"--raw", "plain.jpg", "empty.jpg"}, kOpenedLabel + "plain.jpg\r\n", 1},
        {{"--json", "count.jpg", "plain.jpg", "empty.jpg", "missing.jpg"},
         JsonLine("count.jpg", "count", "1234", "rule") +
             JsonLine("plain.jpg", "no-count", "null", "rule", "\"not-a-photo\"") +
             JsonLine("empty.jpg", "empty", "null", "exif") + JsonLine("missing.jpg", "cannot-open", "null", "exif"),
         2},
        {{"--json", "--rule", "empty.jpg", "missing.jpg"},
         JsonLine("empty.jpg", "empty", "null", "rule") + JsonLine("missing.jpg", "cannot-open", "null", "rule"),
         2},
        {{"--json", "sub"},
         JsonLine("sub/b.jpg", "count", "2", "rule") + JsonLine("sub/deeper/c.jpg", "count", "3", "rule"),
         0},
        {{"--json", "\xFF\n.jpg"},
         "{\"path\":\"\xEF\xBF\xBD\\u000a.jpg\",\"path_hex\":\"ff0a2e6a7067\",\"status\":\"count\",\"count\":4,\"count_"
         "resets\":false,\"method\":\"rule\"" +
             kNoCamera,
         0},
        {{"-r", "--json", "sub"},
         JsonLine("sub/b.jpg", "count", "2", "rule") + JsonLine("sub/deeper/c.jpg", "count", "3", "rule"),
         0},
        {{"--recursive", "--raw", "sub/"},
         kOpenedLabel + "sub/b.jpg\r\n" + kCountLabel + "2\r\n" + kOpenedLabel + "sub/deeper/c.jpg\r\n" + kCountLabel +
             "3\r\n",
         0},
        {{"-r", "--json", "."},
         JsonLine("./count.jpg", "count", "1234", "rule") + JsonLine("./empty.jpg", "empty", "null", "exif") +
             JsonLine("./plain.jpg", "no-count", "null", "rule", "\"not-a-photo\"") +
             JsonLine("./scan.jpg", "no-count", "null", "exif", "\"no-maker-note\"") +
             JsonLine("./sub/b.jpg", "count", "2", "rule") + JsonLine("./sub/deeper/c.jpg", "count", "3", "rule") +
             // Names sort by their bytes: 0xE5 and 0xFF come after every ASCII name.
             JsonLine("./\xE5\xBF\xAB\xE9\x97\xA8.jpg", "count", "5", "rule") +
             "{\"path\":\"./"
             "\xEF\xBF\xBD\\u000a.jpg\",\"path_hex\":\"2e2fff0a2e6a7067\",\"status\":\"count\",\"count\":4,\"count_"
             "resets\":false,\"method\":\"rule\"" +
             kNoCamera,
         1},
        {{"--csv", "count.jpg", "\xFF\n.jpg"},
         "path,path_hex,status,count,count_resets,method,mechanical_count,make,model,serial,taken,no_count,edited_with,"
         "usb_counter,caveats,firmware\r\n"
         "count.jpg,,count,1234,false,rule,,,,,,,,,,\r\n"
         "\"\xEF\xBF\xBD\n.jpg\",ff0a2e6a7067,count,4,false,rule,,,,,,,,,,\r\n",
         0},
        {{"--summary", "count.jpg", "sub/b.jpg", "missing.jpg"},
         "camera unknown, serial unknown: 2 files, 2 with a count\n"
         "  latest    1234  date unknown\n"
         "  earliest     2  date unknown  per day -\n",
         2},
        {{"--", "--raw"}, "cannot open  --raw\n", 2},
        // The dialog answers a folder as a path it cannot open; --raw walks
        // it only with -r.
        {{"--raw", "sub"}, kCannotOpenLine, 2},
        {{"--version"}, "pelquaro 1.0.0.1\n", 0},
        {{}, "", 2},
        {{"--bogus", "count.jpg"}, "", 2},
        {{"--raw", "--summary", "count.jpg"}, "", 2},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const std::string& argument : c.arguments) label += "[" + argument + "]";
        const ProgramRun result = RunCli(c.arguments, dir_.path());
        EXPECT_EQ(result.out, c.out) << label;
        EXPECT_EQ(result.status, c.status) << label << "\n" << result.err;
        // A failure says why on standard error: wrong arguments always, a path
        // that cannot be opened in the output for a person (--raw and --json
        // keep their exact forms, and only those); a run without one says
        // nothing there.
        bool exact = false;
        for (const std::string& argument : c.arguments) {
            if (argument == "--") break;
            exact = exact || argument == "--raw" || argument == "--json";
        }
        EXPECT_EQ(result.err.empty(), c.status != 2 || (exact && !result.out.empty())) << label << "\n" << result.err;
    }
}

// --jobs N in each of its spellings gives the output of one worker; a number
// of workers that is not one from 1 to 256 is refused, and so is --jobs
// without one.
TEST_F(CliTest, JobsTakesANumberOfWorkers) {
    const std::vector<std::string> paths = {"-r", ".", "count.jpg", "missing.jpg"};
    std::vector<std::string> one = {"--jobs", "1"};
    one.insert(one.end(), paths.begin(), paths.end());
    const ProgramRun expected = RunCli(one, dir_.path());
    ASSERT_NE(expected.out.find("sub/deeper/c.jpg"), std::string::npos);
    for (const std::vector<std::string>& jobs : std::vector<std::vector<std::string>>{{"-j", "1"},
                                                                                      {"-j4"},
                                                                                      {"--jobs", "256"},
                                                                                      {"--jobs=3"},
                                                                                      {"-j", "2", "-j", "1"}}) {
        std::vector<std::string> arguments = jobs;
        arguments.insert(arguments.end(), paths.begin(), paths.end());
        const ProgramRun run = RunCli(arguments, dir_.path());
        EXPECT_EQ(run.out, expected.out) << jobs[0];
        EXPECT_EQ(run.err, expected.err) << jobs[0];
        EXPECT_EQ(run.status, 2) << jobs[0];
    }
    const char* const kNeedsWorkers = "pelquaro: --jobs needs a number of workers from 1 to 256\n";
    for (const std::vector<std::string>& wrong :
         std::vector<std::vector<std::string>>{{"-j", "0", "count.jpg"},
                                               {"-j", "257", "count.jpg"},
                                               {"--jobs=", "count.jpg"},
                                               {"-jx", "count.jpg"},
                                               {"--jobs", "-1", "count.jpg"},
                                               {"-j", "4x", "count.jpg"},
                                               {"-j", "99999999999999999999", "count.jpg"},
                                               {"count.jpg", "-j"}}) {
        const ProgramRun run = RunCli(wrong, dir_.path());
        EXPECT_EQ(run.status, 2) << wrong[0] << " " << wrong[1];
        EXPECT_EQ(run.out, "") << wrong[0] << " " << wrong[1];
        EXPECT_EQ(run.err.compare(0, std::strlen(kNeedsWorkers), kNeedsWorkers), 0)
            << wrong[0] << " " << wrong[1] << "\n"
            << run.err;
    }
}

// What cannot be opened is named with the reason; a run that finds nothing
// to examine says so and has found no count; a usage error gives its reason
// and where to find the rest, and nothing else.
TEST_F(CliTest, MessagesNameThePathAndTheReason) {
    MakeDirs(dir_.path() + "/nothing");
    const struct {
        std::vector<std::string> arguments;
        std::string out;
        int status;
        std::string err;
    } cases[] = {
        {{"missing.jpg"},
         "cannot open  missing.jpg\n",
         2,
         "pelquaro: cannot open missing.jpg: No such file or directory\n"},
        {{"\x1b[2J\n.jpg"},
         "cannot open  \\x1b[2J\\n.jpg\n",
         2,
         "pelquaro: cannot open \\x1b[2J\\n.jpg: No such file or directory\n"},
        // A right-to-left override would show this name as "photo_exe.jpg";
        // an isolate and a soft hyphen would hide in it.
        {{"photo_\xE2\x80\xAEgpj.exe\xE2\x81\xA6\xC2\xAD"},
         "cannot open  photo_\\xe2\\x80\\xaegpj.exe\\xe2\\x81\\xa6\\xc2\\xad\n",
         2,
         "pelquaro: cannot open photo_\\xe2\\x80\\xaegpj.exe\\xe2\\x81\\xa6\\xc2\\xad: No such file or directory\n"},
        {{"nothing"}, "", 1, "pelquaro: found no file to examine\n"},
        {{"-r", "nothing"}, "", 1, "pelquaro: found no file to examine\n"},
        {{"--raw", "sub"}, kCannotOpenLine, 2, ""},
        {{"--bogus", "count.jpg"}, "", 2, "pelquaro: unknown option '--bogus'\nsee pelquaro --help\n"},
        {{"--json"}, "", 2, "pelquaro: no path given\nsee pelquaro --help\n"},
        {{"--raw", "--summary", "count.jpg"},
         "",
         2,
         "pelquaro: --summary has no form in the dialog's report (--raw)\nsee pelquaro --help\n"},
        {{"--port"}, "", 2, "pelquaro: --port needs a PORT\nsee pelquaro --help\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun result = RunCli(c.arguments, dir_.path());
        EXPECT_EQ(result.out, c.out) << c.arguments[0];
        EXPECT_EQ(result.status, c.status) << c.arguments[0];
        EXPECT_EQ(result.err, c.err) << c.arguments[0];
    }
}

// --raw writes a name as the dialog's bytes, unescaped: a name the dialog
// could not be given (a control character: its path box is one line of typed
// text) gets its answer for a name it cannot open, named or walked. Else such
// a name could forge a count line, or send a terminal a command. The other
// forms open it and escape it.
TEST_F(CliTest, RawNamesWithControlCharactersCannotBeOpened) {
    const std::string forged = "a.jpg\r\n" + kCountLabel + "99999";  // reads as a.jpg's report
    const std::vector<std::string> refused = {
        forged,
        "\x1b]0;owned\x07.jpg",  // sets a terminal's title
        "line\nbreak.jpg",       // LF alone
        "tab\t.jpg",             // any C0
        "del\x7f.jpg",           // DEL
        "csi\xC2\x9B"
        "2J.jpg",           // C1 (CSI) in its UTF-8 form
        "nel\xC2\x85.jpg",  // C1 (NEL)
    };
    dir_.MakeDir("controls");
    dir_.Write("controls/a.jpg", "nothing");  // the forged name's "a.jpg", which holds no count
    std::vector<std::pair<std::string, std::string>> walked = {{"a.jpg", OpenedLine("controls/a.jpg")}};
    for (const std::string& name : refused) {
        dir_.Write("controls/" + name, "nothing");
        walked.emplace_back(name, kCannotOpenLine);
        const std::string shown = EscapedForDisplay(name);
        const ProgramRun named = RunCli({"--raw", "controls/" + name}, dir_.path());
        EXPECT_EQ(named.out, kCannotOpenLine) << shown;
        EXPECT_EQ(named.status, 2) << shown;
        // The other forms open it.
        const ProgramRun json = RunCli({"--json", "controls/" + name}, dir_.path());
        EXPECT_NE(json.out.find("\"status\":\"no-count\""), std::string::npos) << shown << json.out;
    }
    // Names the dialog could be given still open: its own texts (code page
    // 936 bytes), a character just above the C1 range (U+00A0).
    for (const auto& [name, count] : {std::pair<std::string, unsigned>{"\xBF\xEC\xC3\xC5.jpg", 6},
                                      std::pair<std::string, unsigned>{"nbsp\xC2\xA0.jpg", 8}}) {
        dir_.Write("controls/" + name, "x" + CountEntry(count));
        walked.emplace_back(name, OpenedLine("controls/" + name) + CountLine(count));
    }
    // Walked, each in byte order of its name.
    std::sort(walked.begin(), walked.end());
    std::string expected;
    for (const auto& entry : walked) expected += entry.second;
    const ProgramRun tree = RunCli({"--raw", "-r", "controls"}, dir_.path());
    EXPECT_EQ(tree.out, expected);
    EXPECT_EQ(tree.status, 2);
}

// Names of wide, combining and invisible characters: the counts line up,
// each name taking the columns a terminal gives what is shown of it.
TEST_F(CliTest, CountsLineUpWhateverTheNames) {
    const struct {
        std::string name;
        std::string shown;
        std::size_t columns;
    } names[] = {
        {"count.jpg", "count.jpg", 9},
        {"\xF0\x9F\x9A\x80.jpg", "\xF0\x9F\x9A\x80.jpg", 6},                                       // emoji
        {"\xEF\xBC\xA1\xEF\xBC\xA2.jpg", "\xEF\xBC\xA1\xEF\xBC\xA2.jpg", 8},                          // fullwidth
        {"\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB.jpg", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB.jpg", 6},  // Hangul, NFD
        {"\xE3\x81\x8B\xE3\x82\x99.jpg", "\xE3\x81\x8B\xE3\x82\x99.jpg", 6},                          // kana, voiced mark
        {"\xE0\xB8\x81\xE0\xB8\xB4.jpg", "\xE0\xB8\x81\xE0\xB8\xB4.jpg", 5},                          // Thai
        {"\xE4\xB8\x80\xF0\x9F\x98\x80" "e\xCC\x81.jpg", "\xE4\xB8\x80\xF0\x9F\x98\x80" "e\xCC\x81.jpg", 9},
        {"x\xE2\x80\x8B.jpg", "x\\xe2\\x80\\x8b.jpg", 17},  // zero-width space, shown escaped
    };
    std::vector<std::string> arguments;
    std::size_t widest = 0;
    for (const auto& n : names) {
        if (n.name != "count.jpg") dir_.Write(n.name, CountEntry(7));
        arguments.push_back(n.name);
        widest = std::max(widest, n.columns);
    }
    std::string expected;
    for (const auto& n : names) {
        const std::string count = n.name == "count.jpg" ? "1234" : "7";
        expected += std::string(11 - count.size(), ' ') + count + "  " + n.shown +
                    std::string(widest - n.columns, ' ') + kNoCameraTail;
    }
    const ProgramRun result = RunCli(arguments, dir_.path());
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.status, 0) << result.err;
}

// The help fits a screen (at most 40 lines); the manual page holds the rest.
TEST_F(CliTest, HelpDescribesTheOptions) {
    const ProgramRun result = RunCli({"--help"}, dir_.path());
    EXPECT_EQ(result.status, 0);
    for (const char* word : {"--raw", "--json", "--csv", "--summary", "--recursive", "--jobs", "--exif", "--rule",
                             "Examples", "Exit status", "pelquaro(1)"})
        EXPECT_NE(result.out.find(word), std::string::npos) << word;
    EXPECT_LE(std::count(result.out.begin(), result.out.end(), '\n'), 40) << result.out;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// The four ways to read a file, on files where they disagree: what the
// default, --rule, --exif and --raw (the dialog's bytes, by the rule) give.
// "-" is no count; the method is the reading that gave the answer.
TEST_F(CliTest, MethodsDisagree) {
    const struct {
        const char* file;
        bool sample;  // in the samples folder, else in the fixture
        const char* best;
        const char* rule;
        const char* exif;
    } cases[] = {
        {"photo-065.exv", true, "68622 exif", "- rule", "68622 exif"},     // little-endian entry
        {"photo-083.jpeg", true, "241575 exif", "- rule", "241575 exif"},  // a count of 65536 or more
        {"photo-081.jpg", true, "- exif", "53139 rule", "- exif"},         // damaged: loose copies of an entry
        {"count.jpg", false, "1234 rule", "1234 rule", "- exif"},          // no known container, the entry in it
        {"scan.jpg", false, "- exif", "77 rule", "- exif"},                // a JPEG, the entry in its image data
    };
    const auto head = [](const std::string& file, const std::string& answer) {
        const std::size_t space = answer.find(' ');
        const std::string count = answer.substr(0, space), method = answer.substr(space + 1);
        return "{\"path\":\"" + file + "\",\"status\":\"" + (count == "-" ? "no-count" : "count") +
               "\",\"count\":" + (count == "-" ? "null" : count) + ",\"count_resets\":" + (count == "-" ? "null" : "false") +
               ",\"method\":\"" + method + "\"";
    };
    for (const auto& c : cases) {
        const std::string directory = c.sample ? PELQUARO_SAMPLES_DIR : dir_.path();
        const struct {
            std::vector<std::string> options;
            const char* answer;
        } runs[] = {{{}, c.best}, {{"--rule"}, c.rule}, {{"--exif"}, c.exif}};
        for (const auto& run : runs) {
            std::vector<std::string> arguments = run.options;
            arguments.insert(arguments.end(), {"--json", c.file});
            const ProgramRun result = RunCli(arguments, directory);
            EXPECT_EQ(result.out.substr(0, result.out.find(",\"mechanical_count\"")), head(c.file, run.answer))
                << c.file << " " << (run.options.empty() ? "default" : run.options[0]);
            EXPECT_EQ(result.status, run.answer[0] == '-' ? 1 : 0) << c.file;
        }
        const std::string ruleCount = std::string(c.rule).substr(0, std::string(c.rule).find(' '));
        std::string raw = kOpenedLabel + c.file + "\r\n";
        if (ruleCount != "-") raw += kCountLabel + ruleCount + "\r\n";
        EXPECT_EQ(RunCli({"--raw", c.file}, directory).out, raw) << c.file;
    }
}

// --raw --exif keeps the dialog's form with the structure's count; the
// camera and date show on the default line.
TEST(CliSamples, ExifCases) {
    const struct {
        std::vector<std::string> arguments;
        std::string out;
        int status;
    } cases[] = {
        {{"--raw", "--exif", "photo-065.exv"}, kOpenedLabel + "photo-065.exv\r\n" + kCountLabel + "68622\r\n", 0},
        // The dialog's report has no line for a mechanical count: no count.
        {{"--raw", "--exif", "photo-049.hif"}, kOpenedLabel + "photo-049.hif\r\n", 1},
        // A body that keeps only a mechanical count: that count, marked, in
        // the count column; it counts for the exit status.
        {{"photo-001.jpg", "photo-049.hif"},
         "          2  photo-001.jpg  MAKER D2Hs, serial 3001006      2005-03-18T02:55:18        a service may set it "
         "back\n"
         "249044 mech  photo-049.hif  SONY ILCE-7CM2, serial unknown  2026-04-06T15:12:42+08:00  counts "
         "mechanical-shutter "
         "releases only\n",
         0},
        {{"--json", "--exif", "photo-001.jpg", "missing.jpg"},
         "{\"path\":\"photo-001.jpg\",\"status\":\"count\",\"count\":2,\"count_resets\":false,\"method\":\"exif\","
         "\"mechanical_count\":null,"
         "\"make\":\"MAKER CORPORATION\",\"model\":\"MAKER "
         "D2Hs\",\"serial\":\"3001006\",\"taken\":\"2005-03-18T02:55:18\","
         "\"no_count\":null,\"edited_with\":null,\"usb_counter\":null,\"caveats\":[\"may-reset-in-service\"],"
         "\"firmware\":\"Ver.1.00\"}\n" +
             JsonLine("missing.jpg", "cannot-open", "null", "exif"),
         2},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const std::string& argument : c.arguments) label += "[" + argument + "]";
        const ProgramRun result = RunCli(c.arguments, PELQUARO_SAMPLES_DIR);
        EXPECT_EQ(result.out, c.out) << label;
        EXPECT_EQ(result.status, c.status) << label << "\n" << result.err;
    }
}

// The dialog's 260-byte limit holds for its bytes (--raw) and nothing else:
// a photo at a path of 300 bytes, and one walked from a short relative path
// whose full form passes 260 bytes, give their counts in every other form.
TEST(CliSamples, PathsBeyondTheDialogsLimitOpenButInItsBytes) {
    TempDir dir;
    std::ifstream sample(SamplePath("photo-001.jpg"), std::ios::binary);
    const std::string photo((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(photo.empty());
    const std::string named = PathOfLength(dir, 300);
    ASSERT_TRUE(WriteFileBytes(named, photo));
    const std::string walked = "walked/" + std::string(110, 'w') + "/" + std::string(110, 'w') + "/photo-001.jpg";
    ASSERT_TRUE(MakeDirs(dir.path() + "/" + walked.substr(0, walked.rfind('/'))));
    ASSERT_TRUE(WriteFileBytes(dir.path() + "/" + walked, photo));
    ASSERT_LT(walked.size(), 260u);
    ASSERT_GE(dir.path().size() + 1 + walked.size(), 260u);

    // The byte rule finds the count alone: what it counts is the structure's to say.
    const std::string cameraByRule = "  MAKER D2Hs, serial 3001006      2005-03-18T02:55:18\n";
    const std::string camera =
        "  MAKER D2Hs, serial 3001006      2005-03-18T02:55:18        a service may set it back\n";
    const std::string json =
        "\",\"status\":\"count\",\"count\":2,\"count_resets\":false,\"method\":\"exif\",\"mechanical_count\":null,"
        "\"make\":\"MAKER CORPORATION\",\"model\":\"MAKER D2Hs\",\"serial\":\"3001006\","
        "\"taken\":\"2005-03-18T02:55:18\",\"no_count\":null,\"edited_with\":null,\"usb_counter\":null,"
        "\"caveats\":[\"may-reset-in-service\"],\"firmware\":\"Ver.1.00\"}\n";
    for (const std::vector<std::string>& given : {std::vector<std::string>{named}, {"-r", "walked"}}) {
        const std::string path = given.size() == 1 ? named : walked;
        const struct {
            std::vector<std::string> options;
            std::string out;
            int status;
        } cases[] = {
            {{}, "          2  " + path + camera, 0},
            {{"--rule"}, "          2  " + path + cameraByRule, 0},
            {{"--exif"}, "          2  " + path + camera, 0},
            {{"--json"}, "{\"path\":\"" + path + json, 0},
            {{"--csv"},
             "path,path_hex,status,count,count_resets,method,mechanical_count,make,model,serial,taken,no_count,edited_"
             "with,"
             "usb_counter,caveats,firmware\r\n" +
                 path +
                 ",,count,2,false,exif,,MAKER CORPORATION,MAKER D2Hs,3001006,2005-03-18T02:55:18,,,,may-reset-in-"
                 "service,Ver.1.00\r\n",
             0},
            {{"--summary", "--json"},
             "{\"make\":\"MAKER CORPORATION\",\"model\":\"MAKER "
             "D2Hs\",\"serial\":\"3001006\",\"firmware\":\"Ver.1.00\","
             "\"files\":1,\"counted_files\":1,\"latest_count\":2,\"latest_taken\":\"2005-03-18T02:55:18\","
             "\"earliest_count\":2,\"earliest_taken\":\"2005-03-18T02:55:18\","
             "\"lowest_count\":2,\"lowest_taken\":\"2005-03-18T02:55:18\",\"highest_count\":2,"
             "\"highest_taken\":\"2005-03-18T02:55:18\",\"lowest_mechanical_count\":null,"
             "\"highest_mechanical_count\":null,\"count_resets\":false,\"releases_per_day\":null,\"no_count\":{},"
             "\"usb_counter\":null,\"flags\":[]}\n",
             0},
            // The dialog could not open it: its answer.
            {{"--raw"}, kCannotOpenLine, 2},
            {{"--raw", "--exif"}, kCannotOpenLine, 2},
        };
        for (const auto& c : cases) {
            std::vector<std::string> arguments = c.options;
            arguments.insert(arguments.end(), given.begin(), given.end());
            const ProgramRun result = RunCli(arguments, dir.path());
            const std::string label = (c.options.empty() ? "default" : c.options[0]) + " " + given[0].substr(0, 8);
            EXPECT_EQ(result.out, c.out) << label;
            EXPECT_EQ(result.status, c.status) << label << "\n" << result.err;
        }
    }
}

// Samples in files no container reader knows: the default searches them by
// the byte rule.
bool InUnknownContainer(const SampleRow& row) {
    for (const char* extension : {".crw", ".mrw", ".x3f"})
        if (row.file.size() > 4 && row.file.compare(row.file.size() - 4, 4, extension) == 0) return true;
    return false;
}

// One run over every sample, by the default and by --exif: the count where
// tag 0x00A7 or another maker's tag records it (but for reference values
// that are not counts), the image count where one maker keeps that instead,
// no count everywhere else; the default reads the byte rule only in files
// of unknown containers.
TEST(CliSamples, JsonOfEverySample) {
    const std::vector<SampleRow> rows = ReadSampleManifest();
    ASSERT_EQ(rows.size(), 146u);
    for (const bool exifOnly : {false, true}) {
        std::vector<std::string> arguments = {"--json"};
        if (exifOnly) arguments.push_back("--exif");
        std::vector<std::string> expected;
        for (const SampleRow& row : rows) {
            arguments.push_back(row.file);
            const bool byRule = !exifOnly && InUnknownContainer(row);
            const bool recorded = SampleRecordsCount(row) && !ReferenceIsNotACount(row);
            const std::optional<std::uint32_t> imageCount = byRule ? std::nullopt : ExtraOf(row).imageCount;
            const std::string count = byRule     ? row.ruleCount
                                      : recorded ? row.referenceCount
                                      : imageCount ? std::to_string(*imageCount)
                                                   : "-";
            const std::string resets = count == "-" ? "null" : imageCount ? "true" : "false";
            expected.push_back("{\"path\":\"" + row.file + "\",\"status\":\"" + (count != "-" ? "count" : "no-count") +
                               "\",\"count\":" + (count != "-" ? count : "null") + ",\"count_resets\":" + resets +
                               ",\"method\":\"" + (byRule ? "rule" : "exif") + "\"");
        }
        const ProgramRun result = RunCli(arguments, PELQUARO_SAMPLES_DIR);
        EXPECT_EQ(result.status, 1);
        std::istringstream lines(result.out);
        std::string line;
        for (const std::string& head : expected) {
            ASSERT_TRUE(std::getline(lines, line)) << head;
            EXPECT_EQ(line.substr(0, line.find(",\"mechanical_count\"")), head);
        }
        EXPECT_FALSE(std::getline(lines, line)) << line;
    }
}

TEST(CliSamples, RawReportOfEverySampleGivesItsRuleCount) {
    const std::vector<SampleRow> rows = ReadSampleManifest();
    ASSERT_EQ(rows.size(), 146u);
    for (const SampleRow& row : rows) {
        const ProgramRun result = RunCli({"--raw", row.file}, PELQUARO_SAMPLES_DIR);
        std::string expected = kOpenedLabel + row.file + "\r\n";
        if (row.ruleCount != "-") expected += kCountLabel + row.ruleCount + "\r\n";
        EXPECT_EQ(result.out, expected) << row.file;
        EXPECT_EQ(result.status, row.ruleCount == "-" ? 1 : 0) << row.file;
    }
}

}  // namespace
