// Cameras through the real libgphoto2, with no camera: the counter read
// from configuration trees built with the library's own widgets, and the
// photo route through the library's directory driver, which shows a folder
// as a camera (port "disk:FOLDER"), in this process and through the command
// line.
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "camera/body_report.h"
#include "camera/camera.h"
#include "camera/camera_session.h"
#include "camera/usb_device.h"
#include "examine/access/opened_file.h"
#include "examine/examination/file_reading.h"
#include "examine/structure/structure.h"
#include "tests/camera/camera_card.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace {

// A configuration tree as libgphoto2's PTP driver builds it: a window, a
// status section, widgets named as the driver names them.
class Tree {
public:
    Tree() {
        CameraWidget* window = nullptr;
        gp_widget_new(GP_WIDGET_WINDOW, "Camera and Software Configuration", &window);
        window_ = WidgetOwner(window);
        gp_widget_new(GP_WIDGET_SECTION, "Camera Status Information", &status_);
        gp_widget_set_name(status_, "status");
        gp_widget_append(window, status_);
    }
    void Text(const char* name, const char* value) {
        CameraWidget* widget = New(GP_WIDGET_TEXT, name);
        gp_widget_set_value(widget, value);
    }
    void Range(const char* name, float value) {
        CameraWidget* widget = New(GP_WIDGET_RANGE, name);
        gp_widget_set_range(widget, 0, 1e9f, 1);
        gp_widget_set_value(widget, &value);
    }
    CameraWidget* get() const { return window_.get(); }

private:
    CameraWidget* New(CameraWidgetType type, const char* name) {
        CameraWidget* widget = nullptr;
        gp_widget_new(type, "translated label", &widget);
        gp_widget_set_name(widget, name);
        gp_widget_append(status_, widget);
        return widget;
    }
    WidgetOwner window_;
    CameraWidget* status_ = nullptr;
};

TEST(BodyReport, CounterAndFactsPerBody) {
    const char* const kCanon = "Canon Inc.";
    const struct {
        const char* name;
        const char* make;
        const char* counterText;  // a text widget "shuttercounter", or none
        std::optional<float> counterRange;
        std::optional<std::uint32_t> counter;
        CounterAbsence absence;
    } cases[] = {
        {"Canon EOS: the body's property 0xD1AC in decimal", kCanon, "52754", {}, 52754, CounterAbsence::kNone},
        {"the largest 32-bit count", kCanon, "4294967295", {}, 4294967295u, CounterAbsence::kNone},
        {"no counter offered", kCanon, nullptr, {}, {}, CounterAbsence::kNotOffered},
        {"a property with nothing in it", kCanon, "0", {}, {}, CounterAbsence::kNotOffered},
        {"past 32 bits", kCanon, "4294967296", {}, {}, CounterAbsence::kUnreadable},
        {"not a number", kCanon, "12a", {}, {}, CounterAbsence::kUnreadable},
        {"signed", kCanon, "-5", {}, {}, CounterAbsence::kUnreadable},
        {"spaced", kCanon, " 12", {}, {}, CounterAbsence::kUnreadable},
        {"empty", kCanon, "", {}, {}, CounterAbsence::kUnreadable},
        {"a slider, not a text", kCanon, nullptr, 52754.0f, {}, CounterAbsence::kUnreadable},
        // Fujifilm: the upper half of property 0xD310, whose layout differs by body.
        {"Fujifilm's total shot count", "FUJIFILM", "1234", {}, {}, CounterAbsence::kNotTrusted},
        {"another maker's counter", "MAKER CORPORATION", "1234", {}, {}, CounterAbsence::kNotTrusted},
        {"no maker said", nullptr, "1234", {}, {}, CounterAbsence::kNotTrusted},
    };
    for (const auto& c : cases) {
        Tree tree;
        if (c.make != nullptr) tree.Text("manufacturer", c.make);
        tree.Text("cameramodel", "Canon EOS 5D Mark III");
        if (c.counterText != nullptr) tree.Text("shuttercounter", c.counterText);
        if (c.counterRange) tree.Range("shuttercounter", *c.counterRange);
        const BodyReport report = ReadBodyReport(tree.get());
        EXPECT_EQ(report.counter, c.counter) << c.name;
        EXPECT_EQ(report.absence, c.absence) << c.name;
        EXPECT_STREQ(report.camera.make, c.make != nullptr ? c.make : "") << c.name;
        EXPECT_STREQ(report.camera.model, "Canon EOS 5D Mark III") << c.name;
    }
}

TEST(BodyReport, SerialNumber) {
    const struct {
        const char* name;
        const char* eosSerial;  // Canon's body number, or none
        const char* ptpSerial;  // the device information's, or none
        const char* serial;
    } cases[] = {
        {"Canon: the body number before the device's identifier", "022031003494", "4ff1a05e8014efd", "022031003494"},
        {"other bodies: the device's", nullptr, "6043213", "6043213"},
        {"zeros only are none", nullptr, "00000000000000000000000000000000", ""},
        {"a body number of zeros gives way", "0000", "6043213", "6043213"},
        {"spaces trimmed", nullptr, "  6043213 ", "6043213"},
        {"not printable", nullptr, "60\x01" "43", ""},
        {"none", nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        Tree tree;
        if (c.eosSerial != nullptr) tree.Text("eosserialnumber", c.eosSerial);
        if (c.ptpSerial != nullptr) tree.Text("serialnumber", c.ptpSerial);
        EXPECT_STREQ(ReadBodyReport(tree.get()).camera.serial, c.serial) << c.name;
    }
}

TEST(BodyReport, NoTree) {
    const BodyReport report = ReadBodyReport(nullptr);
    EXPECT_FALSE(report.counter);
    EXPECT_EQ(report.absence, CounterAbsence::kNotOffered);
    EXPECT_EQ(report.camera, CameraFacts());
}

TEST(UsbDevice, NodeOfPort) {
    EXPECT_EQ(UsbDeviceNode("usb:001,005"), "/dev/bus/usb/001/005");
    for (const char* other : {"usb:", "usb:1,5", "usb:001005", "usb:001,05a", "disk:/media/card", "ptpip:1.2.3.4"})
        EXPECT_EQ(UsbDeviceNode(other), "") << other;
}

// A program holding a device is found by the device's identity, and named.
TEST(UsbDevice, WhoHoldsIt) {
    TempDir dir;
    const std::string held = dir.Write("held", "x");
    const std::string free = dir.Write("free", "x");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::ifstream open(dir.path() + "/held");
        const char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    const std::vector<Holder> holders = ProgramsHolding(held);
    const std::vector<Holder> none = ProgramsHolding(free);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    // The child has this program's name.
    std::string name;
    std::getline(std::ifstream("/proc/self/comm"), name);
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders[0].pid, child);
    EXPECT_EQ(holders[0].name, name);
    EXPECT_TRUE(none.empty());
    const std::string message = HeldMessage("usb:001,005", "/dev/bus/usb/001/005", holders);
    EXPECT_NE(message.find(name + " (pid " + std::to_string(child) + ")"), std::string::npos) << message;
    EXPECT_NE(message.find("gio mount -s gphoto2"), std::string::npos) << message;
}

// A device this user may not open is explained with its owner, group and
// mode and the way to be let in; run as an unprivileged user when the tests
// run as root.
TEST(UsbDevice, NoPermission) {
    TempDir dir;
    const std::string node = dir.Write("node", "");
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(node.c_str(), 0060), 0);  // the group's only: not even its owner's
    int answer[2];
    ASSERT_EQ(pipe(answer), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(1);
        const std::string message = NoPermissionMessage("usb:001,005", node);
        if (write(answer[1], message.data(), message.size()) != static_cast<ssize_t>(message.size())) _exit(1);
        _exit(0);
    }
    close(answer[1]);
    std::string message;
    char buffer[512];
    for (ssize_t got; (got = read(answer[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(got));
    close(answer[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(message.find("usb:001,005"), std::string::npos) << message;
    EXPECT_NE(message.find(node), std::string::npos) << message;
    EXPECT_NE(message.find("mode 060"), std::string::npos) << message;
    struct stat file;
    ASSERT_EQ(stat(node.c_str(), &file), 0);
    const group* owners = getgrgid(file.st_gid);
    ASSERT_NE(owners, nullptr);
    EXPECT_NE(message.find(std::string("group ") + owners->gr_name), std::string::npos) << message;
    EXPECT_NE(message.find("sudo adduser $USER"), std::string::npos) << message;
    EXPECT_EQ(NoPermissionMessage("usb:001,005", dir.path() + "/missing"), "");
}

TEST(CameraSession, TheNewestPhotoReadByItsFirstBlocks) {
    const Card card;
    const std::string newest = card.Path("DCIM/101TEST/IMG_0003.JPG");
    const std::uint64_t before = CameraPhotoBytesRead();
    const CameraRequest request = AskCameras(card.port());
    const std::uint64_t read = CameraPhotoBytesRead() - before;
    ASSERT_EQ(request.failure, "");
    ASSERT_EQ(request.answers.size(), 1u);
    const CameraAnswer& answer = request.answers[0];
    EXPECT_EQ(answer.name, "disk:" + newest);
    EXPECT_EQ(answer.message, "");
    const std::string bytes = FileBytes(newest);
    const StructuredReading whole = ReadStructure(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    ASSERT_TRUE(whole.counts.count);
    EXPECT_EQ(answer.examination.status, ExamineStatus::kCount);
    EXPECT_EQ(answer.examination.count, *whole.counts.count);
    EXPECT_EQ(answer.examination.method, CountMethod::kExif);
    EXPECT_EQ(answer.examination.camera, whole.camera);
    // Only the blocks the structure leads to: those the core reads of the
    // same file, a small part of it.
    EXPECT_EQ(read, BytesTheCoreReads(newest));
    EXPECT_LT(read * 10, bytes.size());
}

// The folder goes away between the photo's first block and its second: the
// camera went away, and no count is made of half a structure.
TEST(CameraSession, AFolderThatVanishesMidRead) {
    Card card;
    CameraSession session("Directory Browse", card.port());
    ASSERT_TRUE(session.opened()) << session.failure();
    int reads = 0;
    session.afterEachRead = [&] {
        if (reads++ == 0) std::filesystem::remove_all(card.dir().path());
    };
    const CameraAnswer answer = AnswerOf(session);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(answer.name, card.port() + "/DCIM/101TEST/IMG_0003.JPG");
    EXPECT_EQ(answer.examination.status, ExamineStatus::kCannotOpen);
    EXPECT_NE(answer.message.find("went away"), std::string::npos) << answer.message;
}

// A folder shown as a camera may be the card, its DCIM folder or a folder
// inside DCIM: the newest photo below it is found, and named by where it
// lies under the folder given.
TEST(CameraSession, ACardsDcimFolderOrOneOfItsFolders) {
    const Card card;
    const struct {
        const char* folder;  // under the card
        const char* photo;   // the answer's name under it
    } cases[] = {
        {"", "/DCIM/101TEST/IMG_0003.JPG"}, {"/DCIM", "/101TEST/IMG_0003.JPG"}, {"/DCIM/", "/101TEST/IMG_0003.JPG"},
        {"/DCIM/101TEST", "/IMG_0003.JPG"}, {"/DCIM/100TEST", "/IMG_0001.JPG"},
    };
    for (const auto& c : cases) {
        const std::string port = card.port() + c.folder;
        const CameraRequest request = AskCameras(port);
        ASSERT_EQ(request.answers.size(), 1u) << c.folder << ": " << request.failure;
        const CameraAnswer& answer = request.answers[0];
        std::string expected = port;
        while (expected.back() == '/') expected.pop_back();
        EXPECT_EQ(answer.name, expected + c.photo) << c.folder;
        EXPECT_EQ(answer.examination.status, ExamineStatus::kCount) << c.folder << ": " << answer.message;
        EXPECT_EQ(answer.message, "") << c.folder;
    }
}

// The newest photo is the newest file under a photo's name that holds
// bytes: an empty file, a FIFO, a folder or a hidden file (which the
// directory driver never lists) with a higher number are passed over.
TEST(CameraSession, TheNewestPhotoHoldsBytes) {
    const Card card;
    card.dir().Write("DCIM/101TEST/IMG_0005.JPG", "");
    ASSERT_EQ(mkfifo(card.Path("DCIM/101TEST/IMG_0006.JPG").c_str(), 0600), 0);
    card.dir().MakeDir("DCIM/101TEST/IMG_0007.JPG");
    card.Put("DCIM/101TEST/.IMG_0008.JPG", "photo-101.jpg");
    const CameraRequest request = AskCameras(card.port());
    ASSERT_EQ(request.answers.size(), 1u) << request.failure;
    const CameraAnswer& answer = request.answers[0];
    EXPECT_EQ(answer.name, card.port() + "/DCIM/101TEST/IMG_0003.JPG");
    EXPECT_EQ(answer.examination.status, ExamineStatus::kCount) << answer.message;
    EXPECT_EQ(answer.examination.count, 6632u);
}

TEST(CameraSession, CardsWithoutPhotos) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
    } cases[] = {
        {"no DCIM folder", {{"MISC/IMG_0001.JPG", "x"}}},
        {"an empty DCIM", {{"DCIM/.keep", ""}}},
        {"movies only", {{"DCIM/100TEST/MVI_0001.MOV", "x"}, {"DCIM/101TEST/MVI_0002.MP4", "x"}}},
        {"empty photos only", {{"DCIM/100TEST/IMG_0001.JPG", ""}, {"DCIM/101TEST/IMG_0002.JPG", ""}}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const auto& [name, bytes] : c.files) {
            dir.MakeDir(name.substr(0, name.rfind('/')));
            dir.Write(name, bytes);
        }
        const CameraRequest request = AskCameras("disk:" + dir.path());
        ASSERT_EQ(request.answers.size(), 1u) << c.name;
        const CameraAnswer& answer = request.answers[0];
        EXPECT_EQ(answer.name, "disk:" + dir.path()) << c.name;
        EXPECT_EQ(answer.examination.status, ExamineStatus::kNoCount) << c.name;
        EXPECT_NE(answer.message.find("take one photo and try again"), std::string::npos) << answer.message;
    }
}

ProgramRun Pelquaro(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) {
    std::vector<std::string> prefix;
    if (!environment.empty()) {
        prefix.push_back("env");
        prefix.insert(prefix.end(), environment.begin(), environment.end());
    }
    return RunProgram(PELQUARO_CLI, arguments, ".", prefix);
}

// Through the command line: the newest photo's answer is the one the same
// file gives with --exif, named by where it lies on the camera.
TEST(CameraCommandLine, AnswersAsThePhotoDoes) {
    const Card card;
    const std::string newest = card.Path("DCIM/101TEST/IMG_0003.JPG");
    for (const char* form : {"--json", "--csv"}) {
        const ProgramRun file = Pelquaro({"--exif", form, newest});
        const ProgramRun camera = Pelquaro({"--camera", "--port", card.port(), form});
        ASSERT_EQ(file.status, 0) << file.err;
        std::string expected = file.out;
        expected.replace(expected.find(newest), newest.size(), "disk:" + newest);
        EXPECT_EQ(camera.out, expected);
        EXPECT_EQ(camera.err, "");
        EXPECT_EQ(camera.status, 0);
    }
    const ProgramRun human = Pelquaro({"--camera", "--port=" + card.port()});
    EXPECT_EQ(human.out.rfind("       6632  disk:" + newest + "  MAKER D70s, serial -1000f46", 0), 0u) << human.out;
    const ProgramRun summary = Pelquaro({"--camera", "--port", card.port(), "--summary", "--json"});
    EXPECT_EQ(summary.out, Pelquaro({"--summary", "--json", newest}).out);
}

TEST(CameraCommandLine, ExitStatusAndWhy) {
    TempDir empty;
    empty.MakeDir("DCIM/100TEST");
    TempDir noCount;
    noCount.MakeDir("DCIM/100TEST");
    noCount.Write("DCIM/100TEST/IMG_0001.JPG", FileBytes(SamplePath("photo-004.jpg")));
    // Port drivers for the network only: no USB camera, and no card, is ever found.
    TempDir drivers;
    ASSERT_EQ(symlink(PELQUARO_GPHOTO2_PORT_DRIVERS "/ptpip.so", (drivers.path() + "/ptpip.so").c_str()), 0);
    const std::string noDevices = "IOLIBS=" + drivers.path();
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        int status;
        const char* says;
    } cases[] = {
        {"an empty card", {"--camera", "--port", "disk:" + empty.path()}, {}, 1, "take one photo and try again"},
        {"a photo without a count", {"--camera", "--port", "disk:" + noCount.path()}, {}, 1, "records no count"},
        {"no such folder", {"--camera", "--port", "disk:" + empty.path() + "/none"}, {}, 2, "no such folder"},
        {"no camera", {"--camera"}, {noDevices}, 2, "no camera found"},
        {"no camera at the port", {"--camera", "--port", "usb:001,001"}, {noDevices}, 2, "no camera at usb:001,001"},
        {"none to list", {"--list-cameras"}, {noDevices}, 1, "no camera found"},
        {"none to list, and none on Wi-Fi either",
         {"--list-cameras"},
         {noDevices},
         1,
         "a camera on Wi-Fi is not found by looking: name it by its address (pelquaro --camera --port ptpip:ADDRESS)"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = Pelquaro(c.arguments, c.environment);
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
        EXPECT_EQ(run.err.rfind("pelquaro: ", 0), 0u) << c.name << ": " << run.err;
    }
}

TEST(CameraCommandLine, WrongArguments) {
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"--camera", "photo.jpg"}, "--camera takes no PATH"},
        {{"--camera", "-r"}, "walks no folder"},
        {{"--camera", "--rule"}, "(not --rule)"},
        {{"--camera", "--raw"}, "(--raw)"},
        {{"--camera", "--list-cameras"}, "one at a time"},
        {{"--list-cameras", "--json"}, "one line per camera"},
        {{"--list-cameras", "--port", "usb:001,005"}, "--port is for --camera"},
        {{"--port", "usb:001,005", "photo.jpg"}, "--port needs --camera"},
        {{"--camera", "--port"}, "--port needs a PORT"},
        {{"--camera", "--port="}, "--port needs a PORT"},
        {{"--camera", "-j", "2"}, "(no --jobs)"},
        {{"--list-cameras", "--jobs=4"}, "(no --jobs)"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = Pelquaro(c.arguments);
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << c.says;
    }
}

}  // namespace
