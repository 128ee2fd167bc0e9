// The answers of the cameras connected through libgphoto2 (LGPL, linked
// dynamically): each body's own counter, else its newest photo's count.
#include <cctype>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "camera/camera_session.h"
#include "camera/gphoto2_ports.h"
#include "camera/network_port.h"
#include "camera/photo_reading.h"

namespace {

// The photo's name in the answer: where it lies, as one path (a folder
// given as "disk:/media/card/" is the folder "disk:/media/card").
std::string PhotoName(std::string port, const CardPhoto& photo) {
    while (IsFolderPort(port) && port.back() == '/') port.pop_back();
    return port + JoinFolder(photo.folder, photo.name);
}

// Letters and digits only, in upper case: "Canon EOS 5D Mark III" and
// "CANON EOS 5D MARK III" are the same model, and the 0x00A7 maker's "D850"
// is within its files' "MAKER D850".
std::string ModelKey(const char* model) {
    std::string key;
    for (const char* c = model; *c != 0; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            key.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*c))));
    return key;
}

bool SameModel(const char* body, const char* photo) {
    const std::string a = ModelKey(body), b = ModelKey(photo);
    return a.empty() || b.empty() || a.find(b) != std::string::npos || b.find(a) != std::string::npos;
}

// What the body's report adds to an answer without a count: nothing for a
// folder shown as a camera (it has no body), else why its counter is not used.
std::string CounterClause(const std::string& port, CounterAbsence absence) {
    if (IsFolderPort(port)) return {};
    switch (absence) {
    case CounterAbsence::kNone: return {};
    case CounterAbsence::kNotOffered:
        return IsNetworkPort(port) ? ", and the camera reports no shutter counter"
                                   : ", and the body reports no shutter counter over USB";
    case CounterAbsence::kUnreadable: return ", and the counter the body reports is not a number pelquaro can take";
    case CounterAbsence::kNotTrusted:
        return ", and the counter the body reports is not used (only Canon EOS bodies' is known to be their count; "
               "Fujifilm's total shot count comes through libgphoto2 as half of its bits, and which half holds the "
               "count differs between bodies)";
    }
    return {};
}

// The camera could not be asked: said of its counter, what is tried first.
Examination CannotAsk() { return NothingRead(ExamineStatus::kCannotOpen, CountMethod::kBodyCounter); }

}  // namespace

CameraAnswer AnswerOf(CameraSession& session) {
    CameraAnswer answer;
    answer.name = session.port();
    if (!session.opened()) {
        answer.examination = CannotAsk();
        answer.message = session.failure();
        return answer;
    }
    const BodyReport body = session.Body();
    if (body.counter) {
        answer.examination.status = ExamineStatus::kCount;
        answer.examination.count = *body.counter;
        answer.examination.method = CountMethod::kBodyCounter;
        answer.examination.camera = body.camera;
        // Only a Canon body's counter is taken (body_report.h), and it moves
        // on only once the body has been switched off and on.
        answer.examination.caveats = kCaveatUsbCounterLags;
        return answer;
    }
    // No counter: the newest photo on the card, read as --exif reads a file.
    Examination nothing = NothingRead(ExamineStatus::kNoCount, CountMethod::kExif);
    nothing.camera = body.camera;
    CardPhoto photo;
    switch (session.FindNewestPhoto(&photo)) {
    case CameraSession::Search::kFailed:
        answer.examination = CannotAsk();
        answer.message = session.failure();
        return answer;
    case CameraSession::Search::kNoPhoto:
        answer.examination = nothing;
        answer.message = session.port() + ": no photo on the card (in a DCIM folder)" +
                         CounterClause(session.port(), body.absence) + ": take one photo and try again";
        return answer;
    case CameraSession::Search::kFound:
        break;
    }
    answer.name = PhotoName(session.port(), photo);
    const std::optional<std::uint64_t> size = session.PhotoSize(photo);
    const PhotoReading reading =
        size ? ReadPhotoStructure(*size,
                                  [&](std::uint64_t offset, unsigned char* into, std::size_t length) {
                                      return session.ReadPhoto(photo, offset, into, length);
                                  })
             : PhotoReading();
    switch (reading.outcome) {
    case PhotoReading::Outcome::kReadFailed:
        answer.examination = NothingRead(ExamineStatus::kCannotOpen, CountMethod::kExif);
        answer.message = session.failure();
        return answer;
    case PhotoReading::Outcome::kTooFar:
        answer.examination = nothing;
        answer.message = session.port() + ": the structure of the newest photo, " + photo.name +
                         ", leads further into the file than pelquaro reads from a camera" +
                         CounterClause(session.port(), body.absence) +
                         ": copy the photo to the computer and run pelquaro on it";
        return answer;
    case PhotoReading::Outcome::kRead:
        break;
    }
    answer.examination = ExaminationOf(reading.reading);
    // A camera (not a card's folder) was just asked, and told no counter.
    if (answer.examination.noCount == NoCountReason::kBodyRecordsNone && !IsFolderPort(session.port()))
        answer.examination.usbCounter = false;
    if (answer.examination.status != ExamineStatus::kCount) {
        answer.message = session.port() + ": the newest photo, " + photo.name + ", records no count pelquaro can read" +
                         CounterClause(session.port(), body.absence) +
                         (IsFolderPort(session.port()) ? "" : ": this body records none that pelquaro can read");
    } else if (!SameModel(body.camera.model, answer.examination.camera.model)) {
        answer.message = "note: " + session.port() + " is a " + body.camera.model +
                         ", but the newest photo on its card was taken by a " + answer.examination.camera.model +
                         ": the count is that body's";
    }
    return answer;
}

CameraListing ListCameras() {
    CameraListing listing;
    std::string errors;
    const ContextOwner context = NewContext(&errors);
    ListOwner list = NewList();
    if (!context || !list) {
        listing.failure = "out of memory";
        return listing;
    }
    const int code = gp_camera_autodetect(list.get(), context.get());
    if (code < GP_OK) {
        listing.failure = std::string("cannot look for cameras: ") + gp_result_as_string(code);
        return listing;
    }
    const int count = gp_list_count(list.get());
    for (int i = 0; i < count; ++i) {
        const char* model = nullptr;
        const char* port = nullptr;
        if (gp_list_get_name(list.get(), i, &model) == GP_OK && gp_list_get_value(list.get(), i, &port) == GP_OK &&
            model != nullptr && port != nullptr)
            listing.cameras.push_back({model, port});
    }
    return listing;
}

CameraRequest AskCameras(const std::string& port) {
    CameraRequest request;
    std::vector<ConnectedCamera> cameras;
    if (IsFolderPort(port)) {
        cameras.push_back({kFolderDriver, port});
    } else if (IsNetworkPort(port)) {
        // Named by its address: no listing finds a camera on the network.
        if (!ParseNetworkPort(port, &request.failure)) return request;
        cameras.push_back({kNetworkDriver, port});
    } else {
        CameraListing listing = ListCameras();
        if (!listing.failure.empty()) {
            request.failure = listing.failure;
            return request;
        }
        for (ConnectedCamera& camera : listing.cameras)
            if (port.empty() || camera.port == port) cameras.push_back(std::move(camera));
        if (cameras.empty()) {
            request.failure = port.empty() ? kNoCameraFound
                                           : "no camera at " + port + " (pelquaro --list-cameras lists the cameras "
                                                                      "connected)";
            return request;
        }
    }
    for (const ConnectedCamera& camera : cameras) {
        CameraSession session(camera.model, camera.port);
        request.answers.push_back(AnswerOf(session));
    }
    return request;
}
