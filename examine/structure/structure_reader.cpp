#include "examine/structure/structure_reader.h"

#include <cstring>
#include <new>

StructureReader::StructureReader(std::uint64_t fileSize, bool canMapWholeFile)
    : fileSize_(fileSize), canMapWholeFile_(canMapWholeFile), wanted_(NextStructurePrefix(0, fileSize)) {
    if (fileSize == 0) Finish(StructuredReading());
}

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
    try {
        if (heldSize_ != wanted_) {
            std::unique_ptr<unsigned char[]> room(new unsigned char[static_cast<std::size_t>(wanted_)]);
            if (loaded_ > 0) std::memcpy(room.get(), held_.get(), static_cast<std::size_t>(loaded_));
            held_ = std::move(room);
            heldSize_ = static_cast<std::size_t>(wanted_);
        }
    } catch (const std::bad_alloc&) {
        Finish(std::nullopt);
        return nullptr;
    }
    return held_.get() + loaded_;
}

void StructureReader::Gave(bool complete) {
    if (done_) return;
    if (!complete || heldSize_ != wanted_) {
        Finish(std::nullopt);
        return;
    }
    bytesBroughtIn_ += wanted_ - loaded_;
    loaded_ = wanted_;
    const StructurePass pass = ReadStructurePass(held_.get(), heldSize_, fileSize_);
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
    wanted_ = NextStructurePrefix(pass.needEnd, fileSize_);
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
    held_.reset();
    heldSize_ = 0;
}
