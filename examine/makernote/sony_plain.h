// The counts older Sony bodies keep unenciphered, in the note's entry 0x0020
// (sony_plain.cpp); the Sony reader (sony.cpp) turns here first.
// Internal to the maker note readers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "examine/tiff/tiff.h"

#include "examine/tiff/facts.h"

// Whether `model` keeps its count in entry 0x0020.
bool IsPlainCountBody(std::string_view model);

// Whether `model` keeps its count in entry 0x0020 of the note's IFD `ifd`;
// when it does, `counts->count` is that count, or none (and
// `counts->why` says why: kDamaged when the entry or the field is missing or
// damaged, kRecordedZero, kRecordedUnset).
bool ReadSonyPlainCount(std::string_view model, const tiff::Ifd& ifd, const tiff::OffsetBase& base,
                        ShutterCounts* counts);
