// A camera's card as the camera tests lay it out in a folder, shown as a
// camera through libgphoto2's directory driver ("disk:FOLDER") or served by
// the emulated PTP/IP camera (ptpip_camera.py --card FOLDER).
#pragma once

#include <utime.h>

#include <cstdint>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "examine/access/opened_file.h"
#include "examine/examination/file_reading.h"
#include "tests/support/test_files.h"

inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// DCIM with two numbered folders; the newest photo is the highest number of
// the highest folder (photo-082.jpg: 6632). An older photo has the latest
// file time, a movie a higher number, a folder outside DCIM a higher one
// still: none of them is taken.
class Card {
public:
    Card() {
        Put("DCIM/100TEST/IMG_0001.JPG", "photo-101.jpg");
        Put("DCIM/101TEST/IMG_0002.JPG", "photo-100.jpg");
        Put("DCIM/101TEST/IMG_0003.JPG", "photo-082.jpg");  // the newest
        dir_.Write("DCIM/101TEST/IMG_0004.MOV", "not a photo");
        Put("MISC/IMG_9999.JPG", "photo-101.jpg");
        const std::string older = dir_.path() + "/DCIM/100TEST/IMG_0001.JPG";
        const utimbuf later{time(nullptr) + 3600, time(nullptr) + 3600};
        utime(older.c_str(), &later);
    }
    std::string port() const { return "disk:" + dir_.path(); }
    std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
    const TempDir& dir() const { return dir_; }
    // Writes the sample `sample` as `name` on the card.
    void Put(const std::string& name, const std::string& sample) const {
        dir_.MakeDir(name.substr(0, name.rfind('/')));
        dir_.Write(name, FileBytes(SamplePath(sample)));
    }

private:
    TempDir dir_;
};

// The bytes the core's own reading of a file brings in: what a camera's
// photo should cost to read, block for block.
inline std::uint64_t BytesTheCoreReads(const std::string& path) {
    OpenedFile file;
    EXPECT_EQ(file.Open(path.c_str(), PathPolicy::kSystem, FileUse::kFewBytes), OpenStatus::kOpened);
    const std::uint64_t before = StructureBytesBroughtIn();
    EXPECT_TRUE(ReadStructureOf(file, kFewStructureReads));
    return StructureBytesBroughtIn() - before;
}
