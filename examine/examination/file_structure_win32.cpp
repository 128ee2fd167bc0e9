#include "examine/access/fault_guard.h"
#include "examine/examination/file_reading.h"
#include "examine/structure/structure_reader.h"

namespace {

thread_local std::uint64_t t_structureBytes = 0;

}  // namespace

std::uint64_t StructureBytesBroughtIn() { return t_structureBytes; }

// Windows maps every file it examines: the reading loop is given the view at
// once. A file shortened or a medium lost meanwhile faults, and holds no count.
std::optional<StructuredReading> ReadStructureOf(const OpenedFile& file, StructureReads) {
    StructureReader reader(file.viewSize(), true);
    auto read = [&] { reader.ReadWhole(file.data(), file.viewSize()); };
    if (!ReadGuarded(file.data(), file.viewSize(), read)) reader.Gave(false);
    t_structureBytes += reader.bytesBroughtIn();
    return reader.result();
}
