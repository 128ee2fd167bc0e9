// The shutter count of cameras plugged in over USB or named by their address
// on the network (PTP/IP, "ptpip:ADDRESS"): the count the body keeps
// and reports itself, where it offers one, else the count recorded in the
// newest photo on its card, read a few blocks at a time. Through libgphoto2
// (camera_gphoto2.cpp), or not at all in builds without it
// (camera_none.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "examine/examination/examination.h"

// Whether this build can talk to cameras.
bool CamerasAvailable();

// What a listing says of cameras on the network, which none finds.
inline constexpr char kNetworkCamerasNotListed[] =
    "a camera on Wi-Fi is not found by looking: name it by its address (pelquaro --camera --port ptpip:ADDRESS)";

// What to say when no camera is connected.
inline const std::string kNoCameraFound =
    std::string(
        "no camera found: connect the camera with its USB cable and switch it on (where it asks how to "
        "connect, choose PTP or \"PC connection\"), then try again; ") +
    kNetworkCamerasNotListed;

struct ConnectedCamera {
    std::string model;  // as libgphoto2 names the body it found
    std::string port;   // "usb:001,005"
};

struct CameraListing {
    std::vector<ConnectedCamera> cameras;
    std::string failure;  // why nothing could be listed; empty when listing worked
};

// The cameras connected now.
CameraListing ListCameras();

// One camera's answer, in the form of a file's: `name` stands for the path.
struct CameraAnswer {
    // The camera's port ("usb:001,005"); for an answer read from a photo,
    // the port followed by the photo's folder and name on the camera
    // ("usb:001,005/store_00010001/DCIM/100CANON/IMG_0042.JPG"; for a
    // folder shown as a camera, "disk:/media/card/DCIM/100CANON/IMG_0042.JPG").
    std::string name;
    // kCount or kNoCount; kCannotOpen when the camera could not be asked or
    // read. The method is kBodyCounter for the body's own counter, else
    // kExif (the photo's structure). The camera's facts are those the
    // body reports, or, for a photo, the photo's own.
    Examination examination;
    // For standard error, or empty: why the camera could not be asked, why
    // there is no count and what the user can do, or a note on the answer.
    std::string message;
};

struct CameraRequest {
    std::vector<CameraAnswer> answers;  // one per camera asked
    std::string failure;                // why no camera could be asked at all; empty otherwise
};

// Asks every camera connected, or the one at `port` (as ListCameras gives
// it, "ptpip:ADDRESS" for a camera on the network, network_port.h, or
// "disk:FOLDER" for a folder laid out as a camera's card).
CameraRequest AskCameras(const std::string& port);

// Bytes of photos read from cameras by this process so far: tests count the
// work done with it.
std::uint64_t CameraPhotoBytesRead();
