// A camera on the network, as --port names it: "ptpip:HOST",
// "ptpip:HOST:PORT" or "ptpip:HOST:PORT:EVENTPORT", HOST its IPv4 address
// or a host name. PTP/IP opens two TCP connections to the camera, one for
// commands and one for events. libgphoto2 takes the same form but only an
// address, and, given one port number, sends the event connection to the
// standard 15740 whatever the first number; a camera answers both on one
// port, so one number here stands for both, and the library is always
// given both, and an address. Pure: internal to camera/ (and its tests).
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr char kNetworkPortPrefix[] = "ptpip:";
// The TCP port of PTP/IP (CIPA DC-005), for commands and events alike.
inline constexpr unsigned kPtpIpPort = 15740;

inline bool IsNetworkPort(std::string_view port) { return port.substr(0, 6) == kNetworkPortPrefix; }

struct NetworkPort {
    std::string host;    // an IPv4 address, dotted ("192.168.1.20"), or a host name ("camera.local")
    bool named = false;  // a host name: its address is to be looked up
    unsigned commandPort = kPtpIpPort;
    unsigned eventPort = kPtpIpPort;
};

// The camera `port` names ("ptpip:..."), or nothing with `why` saying what
// is wrong with it.
std::optional<NetworkPort> ParseNetworkPort(std::string_view port, std::string* why);

// The port as libgphoto2 takes it, at `address` (the host's, dotted):
// "ptpip:ADDRESS:PORT:EVENTPORT".
std::string LibraryPortPath(const NetworkPort& camera, const std::string& address);
