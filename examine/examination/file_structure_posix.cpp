#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "examine/access/fault_guard.h"
#include "examine/examination/file_reading.h"
#include "examine/structure/structure_reader.h"

namespace {

thread_local std::uint64_t t_structureBytes = 0;

// Reads the file's bytes [offset, offset + length) into `buffer`; false when
// they cannot all be read (the file was shortened meanwhile, or unreadable).
bool ReadFully(int descriptor, std::uint64_t offset, unsigned char* buffer, std::uint64_t length) {
    while (length > 0) {
        const ssize_t got = pread(descriptor, buffer, static_cast<std::size_t>(length), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        buffer += got;
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::uint64_t>(got);
    }
    return true;
}

// Reads a view of the whole file into `reader`; false when no view can be made.
bool ReadThroughView(const OpenedFile& file, std::uint64_t length, StructureReader* reader) {
    if (length > static_cast<std::uint64_t>(SIZE_MAX)) return false;
    const std::size_t size = static_cast<std::size_t>(length);
    void* address = mmap(nullptr, size, PROT_READ, MAP_SHARED, file.descriptor(), 0);
    if (address == MAP_FAILED) return false;
    const MappedView view({address, size});
    madvise(address, size, MADV_RANDOM);
    // Another program may shorten the file meanwhile: the bytes gone fault
    // when read, and hold no count.
    auto read = [&] { reader->ReadWhole(static_cast<const unsigned char*>(address), size); };
    if (!ReadGuarded(address, size, read)) reader->Gave(false);
    return true;
}

}  // namespace

std::uint64_t StructureBytesBroughtIn() { return t_structureBytes; }

std::optional<StructuredReading> ReadStructureOf(const OpenedFile& file, StructureReads reads) {
    const bool viewed = file.data() != nullptr;
    StructureReader reader(viewed ? file.viewSize() : file.fileSize(), true, reads);
    if (viewed) {
        auto read = [&] { reader.ReadWhole(file.data(), file.viewSize()); };
        if (!ReadGuarded(file.data(), file.viewSize(), read)) reader.Gave(false);
    }
    for (StructureReader::Ask ask; (ask = reader.Next()) != StructureReader::Ask::kNothing;) {
        if (ask == StructureReader::Ask::kWholeFile) {
            if (!ReadThroughView(file, file.fileSize(), &reader)) reader.NoWholeFile();
            continue;
        }
        unsigned char* space = reader.Space();
        reader.Gave(space != nullptr && ReadFully(file.descriptor(), reader.offset(), space, reader.length()));
    }
    t_structureBytes += reader.bytesBroughtIn();
    return reader.result();
}
