// What a camera says about itself in libgphoto2's configuration tree: its
// make, model and serial number, and the shutter counter some bodies keep
// and report over PTP. Pure: it reads a tree of widgets by their names
// (labels are translated, names are not) and asks the camera nothing.
// Internal to camera/ (and its tests).
#pragma once

#include <cstdint>
#include <optional>

#include <gphoto2/gphoto2-widget.h>

#include "examine/structure/structure.h"

// Why a report holds no counter.
enum class CounterAbsence {
    kNone,        // there is a counter
    kNotOffered,  // the tree has no "shuttercounter" widget, or it holds 0 (a body with nothing to report)
    kUnreadable,  // not a text of decimal digits fitting 32 bits: no count is made of it
    kNotTrusted,  // offered, but the library's value is not the body's count (Fujifilm: below)
};

struct BodyReport {
    CameraFacts camera;                    // "manufacturer", "cameramodel", serial as below; no date
    std::optional<std::uint32_t> counter;  // the body's own count of releases
    CounterAbsence absence = CounterAbsence::kNotOffered;
};

// Reads `tree` (a window from gp_camera_get_config, or null):
// - make "manufacturer", model "cameramodel" (PTP's device information);
// - serial: Canon's body number "eosserialnumber" where the tree has it
//   (PTP's "serialnumber" is an identifier of its own on those bodies), else
//   "serialnumber"; a serial of zeros only is none;
// - counter: "shuttercounter", a text widget. libgphoto2 (2.5.30 and
//   later) offers it for Canon EOS bodies as the body's property 0xD1AC,
//   written in decimal from its 32 bits, and for Fujifilm bodies as the upper
//   16 bits of property 0xD310 ("total shot count"), whose layout differs
//   between bodies and is documented for none: only a Canon body's counter is
//   taken, by the make; any other is kNotTrusted.
// Texts follow the file rule: printable ASCII, spaces trimmed, else absent.
BodyReport ReadBodyReport(CameraWidget* tree);
