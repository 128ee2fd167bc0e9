#include "examine/structure/structure_reader.h"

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
            StructuredReading givenUp;
            givenUp.knownContainer = knownContainer_;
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
        held_.resize(static_cast<std::size_t>(wanted_));
    } catch (const std::bad_alloc&) {
        Finish(std::nullopt);
        return nullptr;
    }
    return held_.data() + loaded_;
}

void StructureReader::Gave(bool complete) {
    if (done_) return;
    if (!complete || held_.size() != wanted_) {
        Finish(std::nullopt);
        return;
    }
    bytesBroughtIn_ += wanted_ - loaded_;
    loaded_ = wanted_;
    const StructurePass pass = ReadStructurePass(held_.data(), held_.size(), fileSize_);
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
    held_ = std::vector<unsigned char>();
}
