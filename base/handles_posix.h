// The owners of POSIX handles (see owner.h).
#pragma once

#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>

#include "base/owner.h"

struct FileDescriptorKind {
    using Handle = int;
    static Handle Invalid() { return -1; }
    static void Close(Handle descriptor) { ::close(descriptor); }
};
using FileDescriptor = Owner<FileDescriptorKind>;

// A mapped range: unmapping needs its length as well as its address.
struct MappedRange {
    void* address;
    std::size_t length;
    bool operator==(const MappedRange& other) const { return address == other.address && length == other.length; }
};

struct MappedViewKind {
    using Handle = MappedRange;
    static Handle Invalid() { return {nullptr, 0}; }
    static void Close(Handle range) { ::munmap(range.address, range.length); }
};
using MappedView = Owner<MappedViewKind>;

struct DirectoryStreamKind {
    using Handle = DIR*;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle directory) { ::closedir(directory); }
};
using DirectoryStream = Owner<DirectoryStreamKind>;
