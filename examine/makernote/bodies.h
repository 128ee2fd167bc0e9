// What is known of bodies beyond their notes (bodies.cpp; docs/bodies.md for
// a person): the makers that record no count, and the bodies that tell
// theirs over USB, each a row of a table there.
#pragma once

#include <optional>
#include <string_view>

// Whether IFD0's Make names a maker none of whose bodies writes a count that
// public documentation decodes.
bool MakerRecordsNone(std::string_view make);

// Whether a body that writes no count into its files tells it over USB, as
// libgphoto2's own published camera dumps show: true where one shows its
// shutter counter with a value; false for a maker whose bodies libgphoto2
// reads no counter from (all but Canon and Fujifilm); none where no dump
// says.
std::optional<bool> UsbCounterOf(std::string_view make, std::string_view model);
