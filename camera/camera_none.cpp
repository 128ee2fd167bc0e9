// Builds without libgphoto2: every camera request says so.
#include "camera/camera.h"

namespace {

#ifdef _WIN32
const char kNotAvailable[] =
    "--camera is not available on Windows: cameras over USB are read by pelquaro on Linux, through libgphoto2";
#elif defined(__APPLE__)
const char kNotAvailable[] =
    "--camera is not available on macOS: cameras over USB are read by pelquaro on Linux, through libgphoto2";
#else
const char kNotAvailable[] =
    "--camera is not available: this pelquaro was built without libgphoto2 (Debian: install libgphoto2-dev "
    "and build it again)";
#endif

}  // namespace

bool CamerasAvailable() { return false; }

CameraListing ListCameras() { return {{}, kNotAvailable}; }

CameraRequest AskCameras(const std::string&) { return {{}, kNotAvailable}; }

std::uint64_t CameraPhotoBytesRead() { return 0; }
