#include "camera/network_port.h"

#include <cstddef>
#include <vector>

namespace {

// A decimal number of up to `digits` digits, no sign, no spaces.
std::optional<unsigned> Decimal(std::string_view text, std::size_t digits) {
    if (text.empty() || text.size() > digits) return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// Four numbers of 0..255, as a camera's network settings show its address;
// none with a leading zero, which libgphoto2 (inet_aton) would read as octal.
bool IsDottedAddress(std::string_view text) {
    const std::vector<std::string_view> parts = Split(text, '.');
    if (parts.size() != 4) return false;
    for (const std::string_view part : parts) {
        if (part.size() > 1 && part[0] == '0') return false;
        const std::optional<unsigned> number = Decimal(part, 3);
        if (!number || *number > 255) return false;
    }
    return true;
}

// Letters, digits, hyphens and underscores, in labels of up to 63
// characters between dots, as names in a network are.
bool IsHostName(std::string_view text) {
    if (text.empty() || text.size() > 253) return false;
    for (const std::string_view label : Split(text, '.')) {
        if (label.empty() || label.size() > 63) return false;
        for (const char c : label)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
                return false;
    }
    return true;
}

// Digits and dots only: meant as an address, and then only a dotted one is taken.
bool LooksLikeAnAddress(std::string_view text) {
    return text.find_first_not_of("0123456789.") == std::string_view::npos;
}

std::optional<unsigned> TcpPort(std::string_view text) {
    const std::optional<unsigned> number = Decimal(text, 5);
    if (!number || *number == 0 || *number > 65535) return std::nullopt;
    return number;
}

}  // namespace

std::optional<NetworkPort> ParseNetworkPort(std::string_view port, std::string* why) {
    const std::string example = " (such as ptpip:192.168.1.20, or ptpip:192.168.1.20:15740)";
    const std::string_view rest = port.substr(std::string_view(kNetworkPortPrefix).size());
    if (rest.find("::") != std::string_view::npos || rest.find('[') != std::string_view::npos) {
        *why = "ptpip: takes an IPv4 address or a host name: libgphoto2 speaks no IPv6" + example;
        return std::nullopt;
    }
    const std::vector<std::string_view> parts = Split(rest, ':');
    NetworkPort camera;
    const std::string_view host = parts[0];
    if (host.empty()) {
        *why = "ptpip: needs the camera's address" + example;
        return std::nullopt;
    }
    if (LooksLikeAnAddress(host) ? !IsDottedAddress(host) : !IsHostName(host)) {
        *why = "ptpip: takes the camera's IPv4 address, as its network settings show it, or its host name, not \"" +
               std::string(host) + "\"" + example;
        return std::nullopt;
    }
    camera.host = std::string(host);
    camera.named = !LooksLikeAnAddress(host);
    if (parts.size() > 3) {
        *why = "ptpip: takes an address and at most two port numbers" + example;
        return std::nullopt;
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::optional<unsigned> number = TcpPort(parts[i]);
        if (!number) {
            *why = "ptpip: takes port numbers from 1 to 65535, not \"" + std::string(parts[i]) + "\"" + example;
            return std::nullopt;
        }
        if (i == 1) camera.commandPort = camera.eventPort = *number;
        if (i == 2) camera.eventPort = *number;
    }
    return camera;
}

std::string LibraryPortPath(const NetworkPort& camera, const std::string& address) {
    return kNetworkPortPrefix + address + ":" + std::to_string(camera.commandPort) + ":" +
           std::to_string(camera.eventPort);
}
