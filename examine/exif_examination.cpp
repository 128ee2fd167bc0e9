/*
 * Examines a file by passing ExamineWith a reader that follows its structure.
 */
#include "examine/exif.h"

namespace {

// The unnamed pointer is ignored: the bytes alone decide the count.
std::optional<std::uint32_t> ReadByStructure(const unsigned char* data, std::size_t length, const void*) {
    return ReadStructuredCount(data, length);
}

}  // namespace

Examination ExamineByStructure(const char* path, std::ostream& report, ReportStyle style) {
    return ExamineWith(path, ReadByStructure, nullptr, report, style);
}
