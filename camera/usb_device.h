// The USB device behind a camera's port, for saying why the camera cannot
// be used: who holds it, who may open it. Implemented per platform:
// usb_device_posix.cpp (Linux's device nodes and /proc; elsewhere the
// lookups find nothing). Internal to camera/ (and its tests).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The device node of a libgphoto2 USB port: "usb:001,005" ->
// "/dev/bus/usb/001/005"; empty for any other port.
std::string UsbDeviceNode(std::string_view port);

// A program that has a file open.
struct Holder {
    int pid = 0;
    std::string name;  // as the system names the process ("gvfsd-gphoto2")
};

// The other processes that have `path` open, among those whose open files
// this user may see (their own, or all for root), by process id.
std::vector<Holder> ProgramsHolding(const std::string& path);

// Whether `path` exists (a device node disappears when its camera is
// unplugged or switched off).
bool PathExists(const std::string& path);

// Why this user may not open `node` for reading and writing, as a message
// with what to do; empty when it may (or the node is not there).
std::string NoPermissionMessage(const std::string& port, const std::string& node);

// The message for a camera another program holds (`holders` may be empty:
// none that this user may see).
std::string HeldMessage(const std::string& port, const std::string& node, const std::vector<Holder>& holders);
