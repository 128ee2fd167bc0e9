// The printer's handling of files that are not photos: a walk leaves them out
// of the lines for a person and of the exit status, every summary leaves them
// out, and one closing line on standard error counts them; JSON, CSV and the
// dialog's bytes keep a record of each; a file named on its own is always
// reported. Examinations are built here, as the readers would give them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/printer.h"
#include "tests/support/test_files.h"

namespace {

// What is written on standard output and standard error while it lives,
// into files of `dir`.
class Captured {
public:
    explicit Captured(const TempDir& dir) : outPath_(dir.path() + "/out"), errPath_(dir.path() + "/err") {
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = dup(1);
        savedErr_ = dup(2);
        const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        close(out);
        close(err);
    }
    ~Captured() { Restore(); }
    void Restore() {
        if (savedOut_ < 0) return;
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut_, 1);
        dup2(savedErr_, 2);
        close(savedOut_);
        close(savedErr_);
        savedOut_ = savedErr_ = -1;
    }
    std::string out() const { return Read(outPath_); }
    std::string err() const { return Read(errPath_); }

private:
    static std::string Read(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::string outPath_, errPath_;
    int savedOut_ = -1, savedErr_ = -1;
};

Examination Photo(std::uint32_t count) {
    Examination examination;
    examination.status = ExamineStatus::kCount;
    examination.count = count;
    examination.method = CountMethod::kExif;
    std::strcpy(examination.camera.make, "SONY");
    std::strcpy(examination.camera.model, "ILCE-1");
    return examination;
}

Examination NotAPhoto() {
    Examination examination;
    examination.status = ExamineStatus::kNoCount;
    examination.method = CountMethod::kRule;
    examination.noCount = NoCountReason::kNotAPhoto;
    return examination;
}

struct Put {
    std::string path;
    Examination examination;
    bool walked;
};

struct Printed {
    std::string out, err;
    ExitStatus status;
};

Printed Print(const std::vector<std::string>& arguments, const std::vector<Put>& files) {
    std::vector<const char*> argv = {"pelquaro"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    Options options;
    std::string error;
    EXPECT_EQ(ParseArguments(static_cast<int>(argv.size()), argv.data(), &options, &error), ParseOutcome::kRun)
        << error;
    TempDir dir;
    Captured captured(dir);
    ProgressLine progress;
    RunPolicy policy(progress);
    Printer printer(options, {}, {"card"}, progress, policy);
    printer.Begin();
    for (const Put& file : files)
        printer.Put(file.path, file.examination, "report of " + file.path + "\r\n", false, file.walked);
    printer.Finish();
    captured.Restore();
    return {captured.out(), captured.err(), printer.exitStatus()};
}

const std::string kClosing = "pelquaro: 2 files were not photos: 1 .TXT, 1 .XMP\n";

TEST(PrinterNotPhotos, LeftOutOfAWalkForAPerson) {
    const std::vector<Put> files = {{"card/a.jpg", Photo(5), true},
                                    {"card/a.xmp", NotAPhoto(), true},
                                    {"card/notes.txt", NotAPhoto(), true}};
    const Printed person = Print({"card"}, files);
    EXPECT_EQ(person.out,
              "          5  card/a.jpg                       SONY ILCE-1, serial unknown     date unknown\n");
    EXPECT_EQ(person.err, kClosing);
    EXPECT_EQ(person.status, kAllCounted);  // the photos all gave a count

    // JSON and CSV keep a record of every file; the status is the photos'.
    const Printed json = Print({"--json", "card"}, files);
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 3) << json.out;
    EXPECT_NE(json.out.find("\"path\":\"card/notes.txt\""), std::string::npos) << json.out;
    EXPECT_EQ(json.err, "");
    EXPECT_EQ(json.status, kAllCounted);
    const Printed csv = Print({"--csv", "card"}, files);
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 4) << csv.out;
    EXPECT_EQ(csv.status, kAllCounted);
    // The dialog's bytes: every file's report.
    const Printed raw = Print({"--raw", "-r", "card"}, files);
    EXPECT_EQ(raw.out, "report of card/a.jpg\r\nreport of card/a.xmp\r\nreport of card/notes.txt\r\n");
    EXPECT_EQ(raw.err, "");
    EXPECT_EQ(raw.status, kAllCounted);
}

TEST(PrinterNotPhotos, LeftOutOfEverySummary) {
    const std::vector<Put> files = {{"card/a.jpg", Photo(5), true},
                                    {"card/a.xmp", NotAPhoto(), true},
                                    {"notes.txt", NotAPhoto(), false}};
    for (const char* form : {"--summary", "--json", "--csv"}) {
        std::vector<std::string> arguments = {"--summary", "card"};
        if (std::string(form) != "--summary") arguments.push_back(form);
        const Printed summary = Print(arguments, files);
        EXPECT_EQ(summary.out.find("unknown, serial unknown"), std::string::npos) << summary.out;
        EXPECT_EQ(summary.out.find("camera unknown"), std::string::npos) << summary.out;
        EXPECT_EQ(summary.err, kClosing) << form;
        // The file named on its own, which gives no count, still counts.
        EXPECT_EQ(summary.status, kSomeWithoutCount) << form;
    }
}

// A file named on its own is always reported, whatever it is; a run whose
// walk found nothing but files that are not photos found no count.
TEST(PrinterNotPhotos, NamedFilesAreReported) {
    const Printed named = Print({"notes.txt"}, {{"notes.txt", NotAPhoto(), false}});
    EXPECT_EQ(named.out,
              "   no count  notes.txt                        camera unknown                  date unknown              "
              " "
              "not a photo\n");
    EXPECT_EQ(named.err, "");
    EXPECT_EQ(named.status, kSomeWithoutCount);
    const Printed only = Print({"card"}, {{"card/a.xmp", NotAPhoto(), true}, {"card/b.txt", NotAPhoto(), true}});
    EXPECT_EQ(only.out, "");
    EXPECT_EQ(only.err, "pelquaro: 2 files were not photos: 1 .TXT, 1 .XMP\n");
    EXPECT_EQ(only.status, kSomeWithoutCount);
}

}  // namespace
