// One camera opened through libgphoto2, and the answer it gives. Internal
// to camera/ (and its tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "camera/body_report.h"
#include "camera/camera.h"
#include "camera/gphoto2_handles.h"
#include "camera/newest_photo.h"
#include "camera/session_guard.h"

class CameraSession {
public:
    // Opens the camera libgphoto2 calls `model` at `port` ("Directory
    // Browse" for a "disk:" folder, "PTP/IP Camera" for a "ptpip:"
    // address); failure() says why it did not open.
    CameraSession(const std::string& model, const std::string& port);
    CameraSession(const CameraSession&) = delete;
    CameraSession& operator=(const CameraSession&) = delete;

    bool opened() const { return static_cast<bool>(camera_); }
    const std::string& port() const { return port_; }
    // Why the last step failed, as a message for the user.
    const std::string& failure() const { return failure_; }

    // What the body says about itself (nothing from a driver without a
    // configuration tree, such as a folder's).
    BodyReport Body();

    enum class Search { kFound, kNoPhoto, kFailed };
    // The newest photo on the camera's cards (newest_photo.h), listing the
    // DCIM folders of each card and the files of one folder per card. A
    // "disk:" folder is listed by pelquaro itself (the library's listing
    // compares each name with every one before it); it may be the card, its
    // DCIM folder or a folder inside DCIM.
    Search FindNewestPhoto(CardPhoto* photo);

    // The photo's length in bytes, or nothing (failure() says why).
    std::optional<std::uint64_t> PhotoSize(const CardPhoto& photo);
    // Reads the photo's bytes [offset, offset + length): by offset where the
    // driver reads part of a file (PTP cameras); from the folder itself for
    // a "disk:" folder, whose driver reads only whole files; else the whole
    // photo once, when it is no larger than kMaxPhotoBytesHeld.
    bool ReadPhoto(const CardPhoto& photo, std::uint64_t offset, unsigned char* into, std::size_t length);

    // Called after every read of a photo's bytes: tests change the card there.
    std::function<void()> afterEachRead;

private:
    enum class Route { kUnknown, kCameraReads, kFolderFile, kWholeFile };

    bool ListFolder(const std::string& folder, bool folders, std::vector<std::string>* names);
    bool ListLocalFolder(const std::string& folder, bool folders, std::vector<std::string>* names);
    std::optional<CardPhoto> NewestOnCard(const std::string& base, bool* failed);
    std::optional<CardPhoto> NewestUnderDcim(const std::string& dcim, bool* failed);
    std::optional<CardPhoto> NewestInFolder(const std::string& folder, bool* failed);
    // Whether the photo holds bytes (a file, not empty); nothing when the
    // camera cannot say (failure() says why).
    std::optional<bool> HoldsBytes(const CardPhoto& photo);
    bool ReadByCamera(const CardPhoto& photo, std::uint64_t offset, unsigned char* into, std::size_t length);
    bool ReadFromFolder(const CardPhoto& photo, std::uint64_t offset, unsigned char* into, std::size_t length);
    bool ReadFromWhole(const CardPhoto& photo, std::uint64_t offset, unsigned char* into, std::size_t length);
    // Sets failure(): the camera went away, or what the library said of `code`.
    void Fail(const std::string& doing, int code);
    void FailOnNetwork(const std::string& doing, int code);
    // Whether a camera on the network still answers (its cards' list).
    bool StillAnswers();
    std::string LocalPath(const CardPhoto& photo) const;

    std::string port_;
    std::string failure_;
    std::string libraryError_;  // the library's own words on its last error
    SessionGuard guard_;        // first made, last gone: held while the library may write to the camera
    ContextOwner context_;
    CameraOwner camera_;
    Route route_ = Route::kUnknown;
    CameraFileOwner whole_;  // kWholeFile: the photo, once brought in
};

// What the camera answers: its own counter, else the newest photo's count.
CameraAnswer AnswerOf(CameraSession& session);
