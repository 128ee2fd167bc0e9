// The counts older Sony bodies keep unenciphered, in the note's entry 0x0020
// (sony_plain.cpp); the Sony reader (sony.cpp) turns here first.
// Internal to the maker note readers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "examine/tiff/tiff.h"

// Whether `model` keeps its count in entry 0x0020 of the note's IFD `ifd`;
// when it does, `*count` is that count, or none when the entry or the field
// is missing or damaged.
bool ReadSonyPlainCount(std::string_view model, const tiff::Ifd& ifd, const tiff::OffsetBase& base,
                        std::optional<std::uint32_t>* count);
