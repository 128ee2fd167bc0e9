// The recursive walk over many files: the workers finish files out of order
// (a few large files hold one of them back), yet the output keeps the walk's
// order and the exit status stays the worst one seen, however many workers.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_files.h"

namespace {

// The command line in `directory`; `arguments` are words parted by spaces.
ProgramRun RunCli(const std::string& directory, const std::string& arguments) {
    std::vector<std::string> words;
    std::istringstream parts(arguments);
    for (std::string word; parts >> word;) words.push_back(word);
    return RunProgram(PELQUARO_CLI, words, directory);
}

struct TreeFile {
    std::string path;  // relative, in walk order
    std::string bytes;
    std::string count;  // the count line's digits; "-" for none, "" for no line at all
};

// A tree of several hundred files across nested folders, listed in the order
// the walk visits them: folders sort among files by name, depth first.
std::vector<TreeFile> MakeTree(const TempDir& dir) {
    for (const char* folder : {"a", "b", "b/c", "b/d", "e"}) mkdir((dir.path() + "/" + folder).c_str(), 0700);
    std::vector<TreeFile> files;
    const std::string noEntry(4u << 20, '\x55');  // slow next to the small ones
    int number = 0;
    for (const char* folder : {"a", "b/c", "b/d", "e"}) {
        for (int i = 0; i < 160; ++i, ++number) {
            char name[32];
            std::snprintf(name, sizeof name, "%s/f%03d.jpg", folder, i);
            TreeFile file{name, "", ""};
            if (i % 40 == 0) {
                file.bytes = noEntry;
                file.count = "-";
            } else if (i != 77) {  // 77 stays empty
                file.bytes = "xyz" + CountEntry(static_cast<unsigned>(number));
                file.count = std::to_string(number);
            }
            files.push_back(file);
        }
    }
    files.push_back({"z.jpg", CountEntry(9), "9"});
    for (const TreeFile& file : files) dir.Write(file.path, file.bytes);
    return files;
}

std::string Reports(const std::vector<TreeFile>& files, const std::string& prefix) {
    std::string lines;
    for (const TreeFile& file : files) {
        if (file.count.empty()) continue;
        lines += kOpenedLabel + prefix + file.path + "\r\n";
        if (file.count != "-") lines += kCountLabel + file.count + "\r\n";
    }
    return lines;
}

TEST(CliWalk, ManyFilesComeOutInWalkOrder) {
    TempDir dir;
    const std::vector<TreeFile> files = MakeTree(dir);
    const std::vector<TreeFile> underB(files.begin() + 160, files.begin() + 480);
    const TreeFile& last = files.back();
    const struct {
        std::string arguments;
        std::string out;
        int status;
    } cases[] = {
        {"-r --raw .", Reports(files, "./"), 1},
        {"--raw -r b z.jpg", Reports(underB, "") + Reports({last}, ""), 1},
        {"--raw z.jpg missing.jpg -r b", Reports({last}, "") + kCannotOpenLine + Reports(underB, ""), 2},
        {"--raw -r z.jpg", Reports({last}, ""), 0},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunCli(dir.path(), c.arguments);
        EXPECT_EQ(run.out, c.out) << c.arguments;
        EXPECT_EQ(run.status, c.status) << c.arguments;
    }
}

TEST(CliWalk, EveryFormatAgreesWithOneFileAtATime) {
    // Each file examined by a run of its own gives the same bytes as its part
    // of the walk's output. (The form for a person pads paths to the widest
    // one, so its lines depend on their neighbours.)
    TempDir dir;
    const std::vector<TreeFile> files = MakeTree(dir);
    for (const char* format : {"--json ", "--raw "}) {
        std::string expected;
        for (std::size_t i = 0; i < files.size(); i += 37) expected += RunCli(dir.path(), format + files[i].path).out;
        std::string arguments = format;
        for (std::size_t i = 0; i < files.size(); i += 37) arguments += files[i].path + " ";
        EXPECT_EQ(RunCli(dir.path(), arguments).out, expected) << format;
    }
}

// Every sample photo (JPEG, TIFF and raw files, HEIF, WebP, JPEG 2000, the
// damaged one), files that only the byte rule reads (small, large enough to
// be read in pieces, with the entry across the first two pieces), empty files
// and a name that is not UTF-8, in nested folders: more than the pool's
// window holds.
void MakeMixedTree(const TempDir& dir) {
    for (const char* folder : {"photos", "photos/copy", "rule", "rule/deep/er"}) dir.MakeDir(folder);
    DIR* samples = opendir(PELQUARO_SAMPLES_DIR);
    ASSERT_NE(samples, nullptr);
    int copied = 0;
    while (const dirent* entry = readdir(samples)) {
        const std::string name = entry->d_name;
        if (name.size() < 6 || name.compare(0, 6, "photo-") != 0) continue;
        const std::string bytes = ReadFileBytes(SamplePath(name));
        dir.Write("photos/" + name, bytes);
        if (++copied % 3 == 0) dir.Write("photos/copy/" + name, bytes);
    }
    closedir(samples);
    ASSERT_GT(copied, 100);
    for (int i = 0; i < 150; ++i) {
        const std::string name = "rule/f" + std::to_string(i) + ".jpg";
        if (i % 25 == 0) dir.Write(name, "");
        else if (i % 7 == 0) dir.Write(name, "no entry here");
        else dir.Write(name, "xy" + CountEntry(static_cast<unsigned>(1000 + i)));
    }
    std::string large(3u << 20, 'x');
    large.replace((1u << 20) - 5, 12, CountEntry(4242));
    dir.Write("rule/deep/large.nef", large);
    dir.Write("rule/deep/er/\xFF\xFE.jpg", CountEntry(9));
}

// The output, standard error and exit status are the same for any number of
// workers, in every form: the walk's order, the widths of the form for a
// person, the summary's sums.
TEST(CliWalk, EveryFormIsTheSameForAnyNumberOfJobs) {
    TempDir dir;
    MakeMixedTree(dir);
    for (const char* form : {"", "--json", "--csv", "--raw", "--rule", "--exif", "--summary", "--summary --json",
                             "--summary --csv", "--json --rule", "--raw --exif"}) {
        const std::string arguments = std::string(form) + " -r photos rule";
        const ProgramRun one = RunCli(dir.path(), arguments + " --jobs 1");
        ASSERT_FALSE(one.out.empty()) << form;
        ASSERT_NE(one.status, 0) << form;  // some files give no count
        for (const char* jobs : {"-j 2", "-j3", "--jobs=7", "--jobs 64", ""}) {
            const ProgramRun run = RunCli(dir.path(), arguments + " " + jobs);
            EXPECT_TRUE(run.out == one.out) << form << " " << jobs;
            EXPECT_EQ(run.err, one.err) << form << " " << jobs;
            EXPECT_EQ(run.status, one.status) << form << " " << jobs;
        }
    }
}

}  // namespace
