#include "camera/photo_reading.h"

PhotoReading ReadPhotoStructure(std::uint64_t fileSize, const ReadPhotoBytes& read) {
    PhotoReading result;
    StructureReader reader(fileSize, false);  // a photo on a camera cannot be mapped
    while (reader.Next() == StructureReader::Ask::kBytes) {
        unsigned char* space = reader.Space();
        if (space != nullptr) result.bytesRead += reader.length();
        reader.Gave(space != nullptr && read(reader.offset(), space, static_cast<std::size_t>(reader.length())));
    }
    if (!reader.result()) return result;
    result.outcome = reader.givenUp() ? PhotoReading::Outcome::kTooFar : PhotoReading::Outcome::kRead;
    result.reading = *reader.result();
    return result;
}

Examination ExaminationOf(const StructuredReading& reading) {
    Examination examination;
    examination.method = CountMethod::kExif;
    examination.camera = reading.camera;
    TakeReading(&examination, reading);
    return examination;
}
