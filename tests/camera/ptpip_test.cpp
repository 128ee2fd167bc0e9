// Cameras on the network through the real libgphoto2: a camera of ours that
// speaks PTP/IP (ptpip_camera.py) on 127.0.0.1, playing a Canon EOS body
// that reports its shutter counter and a generic PTP camera with a card,
// with the faults a camera on Wi-Fi meets; read through the command line
// and in this process.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "examine/structure/structure.h"
#include "tests/camera/camera_card.h"
#include "tests/support/run_program.h"

namespace {

// libgphoto2 keeps this computer's PTP/IP identity in $HOME/.gphoto/settings:
// the tests have a home of their own, not the user's.
class OwnHome : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = std::make_unique<TempDir>();
        setenv("HOME", home_->path().c_str(), 1);
    }
    void TearDown() override { home_.reset(); }

private:
    std::unique_ptr<TempDir> home_;
};
::testing::Environment* const kOwnHome = ::testing::AddGlobalTestEnvironment(new OwnHome);

// What the camera says of one session (one command connection) as it ends.
struct EmulatedSession {
    std::vector<std::string> operations;  // "0x1002", ... in the order asked
    std::uint64_t photoBytes = 0;         // photo bytes sent in data phases
};

// The emulated camera, started with `arguments` (ptpip_camera.py's), until
// the object goes.
class EmulatedCamera {
public:
    explicit EmulatedCamera(const std::vector<std::string>& arguments) {
        std::vector<std::string> words = {PELQUARO_PYTHON, PELQUARO_PTPIP_CAMERA, "--time-limit", "60"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) std::abort();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        out_ = out[0];
        const std::string first = NextLine();
        if (first.rfind("port ", 0) == 0) {
            number_ = first.substr(5);
        } else {
            ADD_FAILURE() << "the emulated camera did not start: \"" << first << "\"";
        }
    }
    ~EmulatedCamera() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        close(out_);
    }
    EmulatedCamera(const EmulatedCamera&) = delete;
    EmulatedCamera& operator=(const EmulatedCamera&) = delete;

    // The port for --port: commands and events on the camera's one port.
    std::string port() const { return "ptpip:127.0.0.1:" + number_; }
    const std::string& number() const { return number_; }

    // The next session's account, once it has ended (within 10 s).
    EmulatedSession NextSession() {
        // {"session": 1, "operations": ["0x1002", ...], "photo_bytes": 32768, "sent_bytes": 34974}
        EmulatedSession session;
        const std::string line = NextLine();
        EXPECT_EQ(line.rfind("{\"session\": ", 0), 0u) << line;
        const std::size_t operationsEnd = line.find(']');
        for (std::size_t at = line.find("\"0x"); at < operationsEnd; at = line.find("\"0x", at + 1))
            session.operations.push_back(line.substr(at + 1, 6));
        const std::string photoBytes = "\"photo_bytes\": ";
        const std::size_t at = line.find(photoBytes);
        if (at != std::string::npos) session.photoBytes = std::stoull(line.substr(at + photoBytes.size()));
        return session;
    }

private:
    std::string NextLine() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (true) {
            const std::size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd stream = {out_, POLLIN, 0};
            if (left.count() <= 0 || poll(&stream, 1, static_cast<int>(left.count())) <= 0) return {};
            char buffer[4096];
            const ssize_t got = read(out_, buffer, sizeof buffer);
            if (got <= 0) return {};
            pending_.append(buffer, static_cast<std::size_t>(got));
        }
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string number_ = "0";
    std::string pending_;
};

ProgramRun Pelquaro(const std::vector<std::string>& arguments) { return RunProgram(PELQUARO_CLI, arguments, "."); }

// A port on 127.0.0.1 where nothing listens: one the system gave out, freed.
std::string ClosedPort() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    close(listener);
    return std::to_string(ntohs(address.sin_port));
}

// Every line on standard error is pelquaro's own: none of the library's.
void ExpectOnlyOwnLines(const ProgramRun& run, const std::string& what) {
    std::size_t start = 0;
    while (start < run.err.size()) {
        EXPECT_EQ(run.err.compare(start, 10, "pelquaro: "), 0) << what << ": " << run.err;
        const std::size_t end = run.err.find('\n', start);
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

bool Before(const std::vector<std::string>& operations, const std::string& first, const std::string& then) {
    const auto a = std::find(operations.begin(), operations.end(), first);
    return a != operations.end() && std::find(a, operations.end(), then) != operations.end();
}

// The counter of a Canon EOS body, read as libgphoto2 reads it: the body
// lists RemoteRelease, the library puts it in its remote mode, sets its
// event mode, asks GetEvent until it is empty and GetDeviceInfoEx; the
// counter (0xD1AC) comes in a PropValueChanged record. No photo is read.
TEST(CameraOverPtpIp, TheCounterOfACanonEosBody) {
    EmulatedCamera camera({"--body", "canon-eos"});
    const ProgramRun human = Pelquaro({"--camera", "--port", camera.port()});
    EXPECT_EQ(human.out, "      52754  " + camera.port() +
                             "  Canon EOS 5D Mark III, serial 022031003494  date unknown               the body's "
                             "counter changes only after it is switched off and on\n");
    EXPECT_EQ(human.err, "");
    EXPECT_EQ(human.status, 0);
    const EmulatedSession session = camera.NextSession();
    EXPECT_TRUE(Before(session.operations, "0x9114", "0x9115")) << "SetRemoteMode, then SetEventMode";
    EXPECT_TRUE(Before(session.operations, "0x9115", "0x9116")) << "then GetEvent";
    EXPECT_TRUE(Before(session.operations, "0x9116", "0x9108")) << "then GetDeviceInfoEx";
    EXPECT_EQ(session.operations.back(), "0x1003") << "the session closed";
    EXPECT_EQ(session.photoBytes, 0u);

    // By its host name, the same camera (libgphoto2 is given its address).
    const ProgramRun named = Pelquaro({"--camera", "--port", "ptpip:localhost:" + camera.number()});
    EXPECT_NE(named.out.find(" 52754 "), std::string::npos) << named.out;
    EXPECT_EQ(named.status, 0) << named.err;

    // Given its two ports, the same camera; JSON and CSV.
    const std::string both = camera.port() + ":" + camera.number();
    const ProgramRun json = Pelquaro({"--camera", "--json", "--port=" + both});
    EXPECT_EQ(json.out, "{\"path\":\"" + both +
                            "\",\"status\":\"count\",\"count\":52754,\"count_resets\":false,\"method\":\"camera\","
                            "\"mechanical_count\":null,\"make\":\"Canon Inc.\",\"model\":\"Canon EOS 5D Mark III\","
                            "\"serial\":\"022031003494\",\"taken\":null,\"no_count\":null,\"edited_with\":null,"
                            "\"usb_counter\":null,\"caveats\":[\"usb-counter-lags\"],\"firmware\":null}\n");
    EXPECT_EQ(json.status, 0) << json.err;
    const ProgramRun csv = Pelquaro({"--camera", "--csv", "--port", camera.port()});
    EXPECT_NE(csv.out.find("\n" + camera.port() +
                           ",,count,52754,false,camera,,Canon Inc.,Canon EOS 5D Mark III,"
                           "022031003494,"),
              std::string::npos)
        << csv.out;
    EXPECT_EQ(csv.status, 0) << csv.err;
    const ProgramRun summary = Pelquaro({"--camera", "--summary", "--port", camera.port()});
    EXPECT_NE(summary.out.find("Canon EOS 5D Mark III"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("52754"), std::string::npos) << summary.out;
    EXPECT_EQ(summary.status, 0) << summary.err;
}

// A counter of 0 (a property with nothing in it) or none at all: the newest
// photo on the body's card answers, read by offset.
TEST(CameraOverPtpIp, NoCounterFallsToTheNewestPhoto) {
    for (const char* counter : {"0", "none"}) {
        TempDir card;
        card.MakeDir("DCIM/100CANON");
        card.Write("DCIM/100CANON/IMG_0001.JPG", FileBytes(SamplePath("photo-101.jpg")));
        const std::string newest = card.Write("DCIM/100CANON/IMG_0002.JPG", FileBytes(SamplePath("photo-113.jpg")));
        EmulatedCamera camera(
            {"--body", "canon-eos", "--model", "Canon EOS-1D", "--counter", counter, "--card", card.path()});
        const ProgramRun run = Pelquaro({"--camera", "--json", "--port", camera.port()});
        const ProgramRun file = Pelquaro({"--exif", "--json", newest});
        std::string expected = file.out;
        expected.replace(expected.find(newest), newest.size(),
                         camera.port() + "/store_00010001/DCIM/100CANON/IMG_0002.JPG");
        EXPECT_EQ(run.out, expected) << counter;
        EXPECT_NE(run.out.find("\"count\":949"), std::string::npos) << counter;
        EXPECT_EQ(run.err, "") << counter;
        EXPECT_EQ(run.status, 0) << counter;
        EXPECT_EQ(camera.NextSession().photoBytes, BytesTheCoreReads(newest)) << counter;
    }
}

// A generic camera's card: the newest photo by DCF order, not by date or
// by the highest number anywhere; read by offset, only the blocks its
// structure leads to (the camera counts what it sent), and answered as the
// same file gives with --exif, in every form.
TEST(CameraOverPtpIp, TheNewestPhotoOfAGenericCameraByItsBlocks) {
    const Card card;
    const std::string newest = card.Path("DCIM/101TEST/IMG_0003.JPG");
    EmulatedCamera camera({"--card", card.dir().path(), "--make", "MAKER CORPORATION", "--model", "MAKER D70s"});
    const std::string name = camera.port() + "/store_00010001/DCIM/101TEST/IMG_0003.JPG";
    for (const char* form : {"--json", "--csv"}) {
        const ProgramRun file = Pelquaro({"--exif", form, newest});
        const ProgramRun run = Pelquaro({"--camera", form, "--port", camera.port()});
        std::string expected = file.out;
        expected.replace(expected.find(newest), newest.size(), name);
        EXPECT_EQ(run.out, expected) << form;
        EXPECT_EQ(run.err, "") << form;
        EXPECT_EQ(run.status, 0) << form;
        const std::uint64_t sent = camera.NextSession().photoBytes;
        EXPECT_EQ(sent, BytesTheCoreReads(newest)) << form;
        EXPECT_LT(sent * 10, FileBytes(newest).size()) << form;
    }
    const ProgramRun summary = Pelquaro({"--camera", "--summary", "--json", "--port", camera.port()});
    EXPECT_EQ(summary.out, Pelquaro({"--summary", "--json", newest}).out);
    EXPECT_EQ(summary.status, 0) << summary.err;
}

// Cameras that lack an operation: one that does not describe its cards
// (GetStorageInfo) still has its card found in the folder libgphoto2 shows
// for it; one that sends no part of a file (GetPartialObject) sends the
// photo whole, once.
TEST(CameraOverPtpIp, CamerasThatLackAnOperation) {
    const Card card;
    const std::string newest = card.Path("DCIM/101TEST/IMG_0003.JPG");
    const std::uint64_t size = FileBytes(newest).size();
    const struct {
        const char* lacking;
        std::uint64_t photoBytes;
    } cases[] = {{"0x1005", BytesTheCoreReads(newest)}, {"0x101B", size}};
    for (const auto& c : cases) {
        EmulatedCamera camera({"--card", card.dir().path(), "--model", "MAKER D70s", "--without", c.lacking});
        const ProgramRun run = Pelquaro({"--camera", "--port", camera.port()});
        EXPECT_EQ(run.out.rfind("       6632  " + camera.port() + "/store_00010001/DCIM/101TEST/IMG_0003.JPG ", 0), 0u)
            << c.lacking << ": " << run.out;
        EXPECT_EQ(run.status, 0) << c.lacking << ": " << run.err;
        EXPECT_EQ(camera.NextSession().photoBytes, c.photoBytes) << c.lacking;
    }
}

// An empty file under the newest photo's name (a photo the camera did not
// finish writing) holds no photo: the one before it answers.
TEST(CameraOverPtpIp, AnEmptyNewestFileIsPassedOver) {
    const Card card;
    card.dir().Write("DCIM/101TEST/IMG_0005.JPG", "");
    EmulatedCamera camera({"--card", card.dir().path(), "--model", "MAKER D70s"});
    const ProgramRun run = Pelquaro({"--camera", "--port", camera.port()});
    EXPECT_EQ(run.out.rfind("       6632  " + camera.port() + "/store_00010001/DCIM/101TEST/IMG_0003.JPG ", 0), 0u)
        << run.out;
    EXPECT_EQ(run.status, 0) << run.err;
}

// A photo of a body that writes no count into its files, whose camera was
// just asked and told no counter: it does not tell its count over the
// network either, whatever the table of bodies says of its model; the same
// photo on a card's folder keeps the table's word.
TEST(CameraOverPtpIp, ABodyThatToldNoCounter) {
    TempDir card;
    card.MakeDir("DCIM/100CANON");
    card.Write("DCIM/100CANON/IMG_0001.JPG", FileBytes(SamplePath("photo-059.jpg")));  // a Canon EOS 6D
    EmulatedCamera camera({"--card", card.path(), "--model", "Canon EOS 6D"});
    const ProgramRun asked = Pelquaro({"--camera", "--json", "--port", camera.port()});
    EXPECT_NE(asked.out.find("\"no_count\":\"body-records-none\",\"edited_with\":null,\"usb_counter\":false"),
              std::string::npos)
        << asked.out;
    EXPECT_EQ(asked.status, 1) << asked.err;
    const ProgramRun folder = Pelquaro({"--camera", "--json", "--port", "disk:" + card.path()});
    EXPECT_NE(folder.out.find("\"no_count\":\"body-records-none\",\"edited_with\":null,\"usb_counter\":true"),
              std::string::npos)
        << folder.out;
}

// What can go wrong with a camera on the network, each a message and a
// status: nothing waits past libgphoto2's own time limits (2.5 s a reply),
// nothing ends by a signal (a write to a dropped connection raises SIGPIPE
// in the library), and none of the library's own lines reach the user.
TEST(CameraOverPtpIp, EveryFaultIsAMessageAndAStatus) {
    const Card card;
    TempDir noDcim;
    noDcim.MakeDir("MISC");
    noDcim.Write("MISC/IMG_0001.JPG", FileBytes(SamplePath("photo-082.jpg")));
    const std::string cardFolder = card.dir().path();
    const std::string nothing = "ptpip:127.0.0.1:" + ClosedPort();
    const struct {
        const char* name;
        std::vector<std::string> camera;  // ptpip_camera.py's arguments, or none: no camera
        int status;
        std::string says;
    } cases[] = {
        {"dropped in the photo's data phase",
         {"--card", cardFolder, "--fault", "drop"},
         2,
         "went away (switched off, or out of the network?)"},
        {"dropped while the body reports its properties",
         {"--body", "canon-eos", "--card", cardFolder, "--fault", "drop", "--fault-op", "0x9116"},
         2,
         "went away (switched off, or out of the network?)"},
        {"dropped while the card is listed",
         {"--card", cardFolder, "--fault", "drop", "--fault-op", "0x1007"},
         2,
         "went away (switched off, or out of the network?)"},
        {"dropped before the session opened",
         {"--card", cardFolder, "--fault", "drop", "--fault-op", "0x1001"},
         2,
         "refused the connection"},
        {"a reply that never comes",
         {"--card", cardFolder, "--fault", "stall"},
         2,
         "did not answer in time (libgphoto2 waits 2.5 s for each reply)"},
        {"a session that never starts",
         {"--card", cardFolder, "--fault", "stall", "--fault-op", "0x1001"},
         2,
         "cannot talk to the camera at ptpip:127.0.0.1:"},
        {"busy", {"--card", cardFolder, "--fault", "busy"}, 2, "the camera is busy"},
        {"more sent than asked for",
         {"--card", cardFolder, "--fault", "overlong"},
         2,
         "sent more of IMG_0003.JPG than was asked for"},
        {"no counter and no DCIM folder",
         {"--body", "canon-eos", "--counter", "none", "--card", noDcim.path()},
         1,
         "no photo on the card (in a DCIM folder), and the camera reports no shutter counter"},
        {"the connection refused",
         {"--card", cardFolder, "--fault", "refuse"},
         2,
         "refused the connection: on the camera, accept this computer"},
        {"the session refused",
         {"--card", cardFolder, "--fault", "refuse-session"},
         2,
         "refused the connection (PTP Access Denied)"},
        {"nothing at the address",
         {},
         2,
         "cannot connect to the camera at " + nothing + " (connect cmd: Connection refused)"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<EmulatedCamera> camera;
        std::string port = nothing;
        if (!c.camera.empty()) {
            camera = std::make_unique<EmulatedCamera>(c.camera);
            port = camera->port();
        }
        const ProgramRun run = Pelquaro({"--camera", "--port", port});
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(port), std::string::npos) << c.name << ": " << run.err;
        ExpectOnlyOwnLines(run, c.name);
        if (c.status == 2) {
            EXPECT_NE(run.out.find("cannot open"), std::string::npos) << c.name << ": " << run.out;
        }
    }
}

TEST(CameraOverPtpIp, PortsPelquaroCannotTake) {
    for (const char* port : {"ptpip:", "ptpip:camera!", "ptpip:127.0.0.1:0", "ptpip:127.0.0.1:65536",
                             "ptpip:127.0.0.1:1:2:3", "ptpip:127.0.0.1:x"}) {
        const ProgramRun run = Pelquaro({"--camera", "--port", port});
        EXPECT_EQ(run.status, 2) << port;
        EXPECT_EQ(run.err.rfind("pelquaro: ptpip: ", 0), 0u) << port << ": " << run.err;
        EXPECT_EQ(run.out, "") << port;
    }
}

// One session after the other, through the command line and in this
// process: each opens, answers and closes; the process gets back what the
// session held (SIGPIPE's disposition, its own standard error).
TEST(CameraOverPtpIp, TwoSessionsOneAfterTheOther) {
    EmulatedCamera camera({"--body", "canon-eos"});
    for (int i = 0; i < 2; ++i) {
        const ProgramRun run = Pelquaro({"--camera", "--port", camera.port()});
        EXPECT_NE(run.out.find(" 52754 "), std::string::npos) << i << ": " << run.out;
        EXPECT_EQ(run.status, 0) << i << ": " << run.err;
        EXPECT_EQ(camera.NextSession().operations.back(), "0x1003") << i;
    }
    struct stat before;
    ASSERT_EQ(fstat(STDERR_FILENO, &before), 0);
    for (int i = 0; i < 2; ++i) {
        const CameraRequest request = AskCameras(camera.port());
        ASSERT_EQ(request.answers.size(), 1u) << request.failure;
        EXPECT_EQ(request.answers[0].examination.status, ExamineStatus::kCount) << request.answers[0].message;
        EXPECT_EQ(request.answers[0].examination.count, 52754u);
        EXPECT_STREQ(request.answers[0].examination.camera.serial, "022031003494");
        EXPECT_EQ(camera.NextSession().operations.back(), "0x1003") << i;
    }
    struct sigaction pipe;
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &pipe), 0);
    EXPECT_EQ(pipe.sa_handler, SIG_DFL);
    struct stat after;
    ASSERT_EQ(fstat(STDERR_FILENO, &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_dev, before.st_dev);
}

}  // namespace
