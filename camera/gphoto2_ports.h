// What the libgphoto2 code of camera/ shares: port names, folder paths, a
// library context that keeps its last error. Internal to camera/.
#pragma once

#include <cstring>
#include <string>

#include "camera/gphoto2_handles.h"

// libgphoto2's name for its driver that shows a folder as a camera, and the
// ports it takes.
inline constexpr char kFolderDriver[] = "Directory Browse";
inline constexpr char kFolderPortPrefix[] = "disk:";

// libgphoto2's name for its PTP driver over PTP/IP with no model of its
// own (the camera says what it is once connected); ports: network_port.h.
inline constexpr char kNetworkDriver[] = "PTP/IP Camera";

inline bool IsFolderPort(const std::string& port) { return port.rfind(kFolderPortPrefix, 0) == 0; }
inline std::string FolderOfPort(const std::string& port) { return port.substr(std::strlen(kFolderPortPrefix)); }

// A name in a camera folder: "/DCIM" and "100CANON" give "/DCIM/100CANON",
// "/" and "DCIM" give "/DCIM".
inline std::string JoinFolder(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A library context whose error messages are kept in `errors`.
ContextOwner NewContext(std::string* errors);
