#include "examine/structure/structure_reader.h"

#include <cstring>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define PELQUARO_POISONS_ROOM 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELQUARO_POISONS_ROOM 1
#endif
#endif
#ifdef PELQUARO_POISONS_ROOM
#include <sanitizer/asan_interface.h>
#endif

namespace {

// The room of a reading finished on this thread, kept for the next one when
// it is no larger than this (about the most a reading that can take a view
// holds): a folder of photos then costs no allocation per photo, nor the
// fresh pages of the system that an allocation this large may take, and a
// thread keeps at most this much.
constexpr std::size_t kMostRoomKept = StructureReader::kFarAway + kStructureBlock;

thread_local std::unique_ptr<unsigned char[]> t_spareRoom;
thread_local std::size_t t_spareRoomSize = 0;

// Under AddressSanitizer, the room past the bytes in hand cannot be read
// (they may be another file's).
void MarkInHand(unsigned char* room, std::size_t roomSize, std::size_t inHand) {
#ifdef PELQUARO_POISONS_ROOM
    ASAN_UNPOISON_MEMORY_REGION(room, inHand);
    ASAN_POISON_MEMORY_REGION(room + inHand, roomSize - inHand);
#else
    (void)room;
    (void)roomSize;
    (void)inHand;
#endif
}

}  // namespace

StructureReader::StructureReader(std::uint64_t fileSize, bool canMapWholeFile, StructureReads reads)
    : fileSize_(fileSize),
      canMapWholeFile_(canMapWholeFile),
      reads_(reads),
      wanted_(NextStructurePrefix(0, fileSize, reads)) {
    if (fileSize == 0) Finish(StructuredReading());
}

StructureReader::~StructureReader() { ReleaseRoom(); }

StructureReader::Ask StructureReader::Next() {
    if (done_) return Ask::kNothing;
    if (!allOfIt_) {
        if (canMapWholeFile_ && (passes_ >= kMaxPasses || wanted_ - loaded_ > kFarAway)) return Ask::kWholeFile;
        if (!canMapWholeFile_ && (passes_ >= kMaxPasses || wanted_ > kMaxHeld)) {
            // A structure that leads further than the reading goes cannot be read.
            StructuredReading givenUp;
            givenUp.knownContainer = knownContainer_;
            givenUp.counts.why = NoCountReason::kDamaged;
            Finish(givenUp);
            givenUp_ = true;
            return Ask::kNothing;
        }
    }
    return Ask::kBytes;
}

unsigned char* StructureReader::Space() {
    if (done_ || wanted_ > SIZE_MAX) {
        Finish(std::nullopt);
        return nullptr;
    }
    const std::size_t wanted = static_cast<std::size_t>(wanted_);
    if (heldSize_ < wanted) {
        std::unique_ptr<unsigned char[]> room;
        std::size_t roomSize = wanted;
        if (t_spareRoomSize >= wanted) {
            room = std::move(t_spareRoom);
            roomSize = t_spareRoomSize;
            t_spareRoomSize = 0;
        } else {
            room.reset(new (std::nothrow) unsigned char[wanted]);
            if (!room) {
                Finish(std::nullopt);
                return nullptr;
            }
        }
        MarkInHand(room.get(), roomSize, static_cast<std::size_t>(loaded_));
        if (loaded_ > 0) std::memcpy(room.get(), held_.get(), static_cast<std::size_t>(loaded_));
        ReleaseRoom();
        held_ = std::move(room);
        heldSize_ = roomSize;
    }
    MarkInHand(held_.get(), heldSize_, wanted);
    spaceGiven_ = true;
    return held_.get() + loaded_;
}

void StructureReader::Gave(bool complete) {
    if (done_) return;
    if (!complete || !spaceGiven_) {
        Finish(std::nullopt);
        return;
    }
    spaceGiven_ = false;
    bytesBroughtIn_ += wanted_ - loaded_;
    loaded_ = wanted_;
    MarkInHand(held_.get(), heldSize_, static_cast<std::size_t>(loaded_));
    const StructurePass pass = ReadStructurePass(held_.get(), static_cast<std::size_t>(loaded_), fileSize_);
    if (pass.needEnd == 0) {
        Finish(pass.reading);
        return;
    }
    if (allOfIt_) {  // cannot happen: all of the file is in hand
        Finish(std::nullopt);
        return;
    }
    ++passes_;
    knownContainer_ = pass.reading.knownContainer;
    wanted_ = NextStructurePrefix(pass.needEnd, fileSize_, reads_);
}

void StructureReader::ReadWhole(const unsigned char* data, std::size_t size) {
    if (done_) return;
    bytesBroughtIn_ += size;
    result_ = ReadStructure(data, size);
    done_ = true;
}

void StructureReader::NoWholeFile() {
    if (done_) return;
    allOfIt_ = true;
    wanted_ = fileSize_;
}

void StructureReader::Finish(std::optional<StructuredReading> result) {
    result_ = result;
    done_ = true;
    ReleaseRoom();
}

// The room goes back to this thread's spare when it is small enough and
// larger than the spare it has.
void StructureReader::ReleaseRoom() {
    if (held_ && heldSize_ <= kMostRoomKept && heldSize_ > t_spareRoomSize) {
        MarkInHand(held_.get(), heldSize_, heldSize_);
        t_spareRoom = std::move(held_);
        t_spareRoomSize = heldSize_;
    }
    held_.reset();
    heldSize_ = 0;
}
