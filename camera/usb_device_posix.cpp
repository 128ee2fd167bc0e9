#include "camera/usb_device.h"

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "base/handles_posix.h"

namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string UserName(uid_t uid) {
    const passwd* user = getpwuid(uid);
    return user != nullptr ? user->pw_name : std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    const group* entry = getgrgid(gid);
    return entry != nullptr ? entry->gr_name : std::to_string(gid);
}

// What the system calls process `pid`, or its number when that is hidden.
std::string ProcessName(const std::string& pid) {
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string name;
    if (!std::getline(comm, name) || name.empty()) return "process " + pid;
    return name;
}

}  // namespace

std::string UsbDeviceNode(std::string_view port) {
    // "usb:BBB,DDD": bus and device numbers, as the node's folder and name.
    constexpr std::string_view kPrefix = "usb:";
    if (port.substr(0, kPrefix.size()) != kPrefix) return {};
    const std::string_view numbers = port.substr(kPrefix.size());
    const std::size_t comma = numbers.find(',');
    if (comma == std::string_view::npos) return {};
    const std::string_view bus = numbers.substr(0, comma), device = numbers.substr(comma + 1);
    if (bus.size() != 3 || device.size() != 3 || !AllDigits(bus) || !AllDigits(device)) return {};
    return "/dev/bus/usb/" + std::string(bus) + "/" + std::string(device);
}

std::vector<Holder> ProgramsHolding(const std::string& path) {
    std::vector<Holder> holders;
    struct stat target;
    if (stat(path.c_str(), &target) != 0) return holders;
    // Owned, so that each is closed when an allocation below fails too.
    const DirectoryStream processes(opendir("/proc"));
    if (!processes) return holders;
    const std::string self = std::to_string(getpid());
    while (const dirent* process = readdir(processes.get())) {
        const std::string pid = process->d_name;
        if (!AllDigits(pid) || pid == self) continue;
        const std::string fds = "/proc/" + pid + "/fd";
        const DirectoryStream descriptors(opendir(fds.c_str()));
        if (!descriptors) continue;  // another user's, or gone
        bool holds = false;
        while (const dirent* descriptor = readdir(descriptors.get())) {
            if (!AllDigits(descriptor->d_name)) continue;
            struct stat open;
            // The same device node, by identity rather than by name.
            if (stat((fds + "/" + descriptor->d_name).c_str(), &open) == 0 && open.st_dev == target.st_dev &&
                open.st_ino == target.st_ino && open.st_rdev == target.st_rdev) {
                holds = true;
                break;
            }
        }
        if (holds) holders.push_back({std::atoi(pid.c_str()), ProcessName(pid)});
    }
    std::sort(holders.begin(), holders.end(), [](const Holder& a, const Holder& b) { return a.pid < b.pid; });
    return holders;
}

bool PathExists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

std::string NoPermissionMessage(const std::string& port, const std::string& node) {
    struct stat status;
    if (node.empty() || stat(node.c_str(), &status) != 0) return {};
    if (access(node.c_str(), R_OK | W_OK) == 0 || errno != EACCES) return {};
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(status.st_mode & 0777));
    const std::string group = GroupName(status.st_gid);
    std::string message = "no permission to use the camera at " + port + ": its device " + node + " (owner " +
                          UserName(status.st_uid) + ", group " + group + ", mode " + mode +
                          ") may not be opened by you. ";
    if (status.st_gid != 0 && (status.st_mode & S_IWGRP) != 0) {
        message += "Add yourself to the group " + group + " (sudo adduser $USER " + group +
                   ", then log out and in again) and try again";
    } else {
        message += "Install libgphoto2's udev rules (Debian's libgphoto2-6 package installs them; they give the "
                   "group plugdev access to cameras), add yourself to the group plugdev (sudo adduser $USER "
                   "plugdev, then log out and in again), plug the camera in again and try again";
    }
    return message;
}

std::string HeldMessage(const std::string& port, const std::string& node, const std::vector<Holder>& holders) {
    std::string message = "the camera at " + port + " is held by another program";
    if (holders.empty()) {
        message += " (none of yours has " + (node.empty() ? std::string("it") : node) +
                   " open: perhaps another user's, or the system's)";
    } else {
        message += ":";
        for (std::size_t i = 0; i < holders.size(); ++i)
            message += (i == 0 ? " " : ", ") + holders[i].name + " (pid " + std::to_string(holders[i].pid) + ")";
    }
    message += ". A desktop file manager claims a camera as soon as it is plugged in (GNOME's gvfsd-gphoto2, "
               "started by gvfs-gphoto2-volume-monitor): release it with `gio mount -s gphoto2`, or end the "
               "program holding it";
    if (!holders.empty()) message += " (kill " + std::to_string(holders.front().pid) + ")";
    message += ", and try again";
    return message;
}
