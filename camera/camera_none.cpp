// Builds without libgphoto2: every camera request says so.
#include "camera/camera.h"

namespace {

const char kNotAvailable[] =
    "--camera is not available: this pelquaro was built without libgphoto2 (Debian: install libgphoto2-dev "
    "and build it again)";

}  // namespace

bool CamerasAvailable() { return false; }

CameraListing ListCameras() { return {{}, kNotAvailable}; }

CameraRequest AskCameras(const std::string&) { return {{}, kNotAvailable}; }

std::uint64_t CameraPhotoBytesRead() { return 0; }
