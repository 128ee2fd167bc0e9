// The structured reading of a photo that lies on a camera, whose bytes come
// in by offset (over USB, a block at a time), through the core's reading
// loop (structure_reader.h): the file's first block, then the bytes each
// pass says it needs. Nothing is mapped and nothing is read that the
// structure does not lead to.
// Internal to camera/ (and its tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "examine/examination/examination.h"
#include "examine/structure/structure.h"
#include "examine/structure/structure_reader.h"

// Reads the file's bytes [offset, offset + length) into `into`; false when
// they cannot all be had (the camera went away, the file is shorter).
using ReadPhotoBytes = std::function<bool(std::uint64_t offset, unsigned char* into, std::size_t length)>;

// The most of a photo's first bytes held for its structure: a structure that
// leads further is not followed (the web page holds as much).
constexpr std::uint64_t kMaxPhotoBytesHeld = StructureReader::kMaxHeld;

struct PhotoReading {
    enum class Outcome {
        kRead,        // `reading` holds what the structure says
        kReadFailed,  // the bytes it needed could not be read
        kTooFar,      // its structure leads past kMaxPhotoBytesHeld or needs more passes than the loop allows
    };
    Outcome outcome = Outcome::kReadFailed;
    StructuredReading reading;
    std::uint64_t bytesRead = 0;  // what `read` was asked for, in all
};

// The structure of a photo of `fileSize` bytes.
PhotoReading ReadPhotoStructure(std::uint64_t fileSize, const ReadPhotoBytes& read);

// What the command line writes for a photo so read: as for a file examined
// with --exif.
Examination ExaminationOf(const StructuredReading& reading);
