#include "camera/photo_reading.h"

#include <new>
#include <vector>

PhotoReading ReadPhotoStructure(std::uint64_t fileSize, const ReadPhotoBytes& read) {
    PhotoReading result;
    if (fileSize == 0) {
        result.outcome = PhotoReading::Outcome::kRead;  // nothing to read, and no count
        return result;
    }
    std::vector<unsigned char> prefix;
    std::uint64_t wanted = NextStructurePrefix(0, fileSize);
    for (int round = 0; round < kMaxStructurePasses; ++round) {
        if (wanted > kMaxPhotoBytesHeld) break;
        const std::size_t held = prefix.size();
        try {
            prefix.resize(static_cast<std::size_t>(wanted));
        } catch (const std::bad_alloc&) {
            return result;
        }
        result.bytesRead += prefix.size() - held;
        if (!read(held, prefix.data() + held, prefix.size() - held)) return result;
        const StructurePass pass = ReadStructurePass(prefix.data(), prefix.size(), fileSize);
        if (pass.needEnd == 0) {
            result.outcome = PhotoReading::Outcome::kRead;
            result.reading = pass.reading;
            return result;
        }
        wanted = NextStructurePrefix(pass.needEnd, fileSize);
    }
    result.outcome = PhotoReading::Outcome::kTooFar;
    return result;
}

Examination ExaminationOf(const StructuredReading& reading) {
    Examination examination;
    examination.method = CountMethod::kStructured;
    examination.camera = reading.camera;
    examination.mechanical = reading.counts.mechanical;
    examination.status = reading.counts.count ? ExamineStatus::kCount : ExamineStatus::kNoCount;
    examination.count = reading.counts.count.value_or(0);
    return examination;
}
