// What a camera's answer rests on that needs no camera: which photo on a
// card is the newest by its name, and the structured reading of a photo
// whose bytes come in by offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "camera/network_port.h"
#include "camera/newest_photo.h"
#include "camera/photo_reading.h"
#include "examine/structure/structure.h"
#include "tests/support/test_files.h"

namespace {

TEST(NewestPhoto, DcfNames) {
    const struct {
        const char* name;
        std::optional<unsigned> folder, file;
    } cases[] = {
        {"100CANON", 100, std::nullopt},
        {"999_TEST", 999, std::nullopt},
        {"101maker", 101, std::nullopt},   // as some card readers show it
        {"099CANON", std::nullopt, std::nullopt},  // below 100
        {"100CANO", std::nullopt, std::nullopt},   // seven characters
        {"10ACANON", std::nullopt, std::nullopt},
        {"100CAN-N", std::nullopt, std::nullopt},
        {"IMG_0001.JPG", std::nullopt, 1},
        {"_MG_9999.CR2", std::nullopt, 9999},
        {"DSC_0042.JPEG", std::nullopt, 42},
        {"IMG_0000.JPG", std::nullopt, std::nullopt},  // numbers start at 0001
        {"IMG_001.JPG", std::nullopt, std::nullopt},
        {"IMG_12345.JPG", std::nullopt, std::nullopt},
        {"IMG_0042", std::nullopt, std::nullopt},
        {"IMG-0042.JPG", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DcfFolderNumber(c.name), c.folder) << c.name;
        EXPECT_EQ(DcfFileNumber(c.name), c.file) << c.name;
    }
}

TEST(NewestPhoto, FoldersByNumberThenTheOthers) {
    EXPECT_EQ(FoldersNewestFirst({"100CANON", "MISC", "101CANON", "099AAAAA", "999XXXXX", "101AAAAA"}),
              (std::vector<std::string>{"999XXXXX", "101CANON", "101AAAAA", "100CANON", "MISC", "099AAAAA"}));
}

TEST(NewestPhoto, NewestInAFolder) {
    const struct {
        std::vector<std::string> names;
        std::optional<std::string> newest;
    } cases[] = {
        // Movies and their thumbnails are not photos, whatever their number.
        {{"IMG_0001.JPG", "IMG_0002.CR2", "IMG_0002.JPG", "IMG_0003.MOV", "IMG_0003.THM"}, "IMG_0002.JPG"},
        {{"IMG_0002.CR2", "IMG_0001.JPG"}, "IMG_0002.CR2"},
        {{"DSC_0007.ARW", "DSC_0010.arw", "DSC_0009.JPG"}, "DSC_0010.arw"},
        {{"zzz.jpg", "IMG_0001.JPG"}, "IMG_0001.JPG"},  // a DCF number before any other name
        {{"a.jpg", "b.heic", "notes.txt"}, "b.heic"},
        {{"IMG_0001.MOV", "IMG_0002.WAV", "INDEX.XML"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(NewestPhotoName(c.names), c.newest) << c.names.size();
}

// Every photo of a folder in the order tried: the first that holds bytes
// is the newest photo.
TEST(NewestPhoto, PhotosInTheOrderTried) {
    EXPECT_EQ(PhotosNewestFirst({"IMG_0001.JPG", "IMG_0003.MOV", "zzz.jpg", "IMG_0002.CR2", "IMG_0002.JPG", "a.txt"}),
              (std::vector<std::string>{"IMG_0002.JPG", "IMG_0002.CR2", "IMG_0001.JPG", "zzz.jpg"}));
    EXPECT_EQ(PhotosNewestFirst({"IMG_0001.MOV"}), std::vector<std::string>());
}

TEST(NewestPhoto, WhereAFolderLiesOnACard) {
    const struct {
        const char* path;
        CardPlace place;
    } cases[] = {
        {"/media/card", CardPlace::kOther},
        {"/media/card/DCIM", CardPlace::kDcim},
        {"/media/card/dcim/", CardPlace::kDcim},  // as some card readers show it
        {"/media/card/DCIM/100CANON", CardPlace::kInDcim},
        {"/media/card/DCIM/100CANON/", CardPlace::kInDcim},
        {"/media/card/DCIM/100CANON/RAW", CardPlace::kInDcim},
        {"/media/card/DCIMX", CardPlace::kOther},
        {"/media/DCIM-copy/100CANON", CardPlace::kOther},
        {"/", CardPlace::kOther},
        {"DCIM", CardPlace::kDcim},
        {"DCIM/100CANON", CardPlace::kInDcim},
    };
    for (const auto& c : cases) EXPECT_EQ(CardPlaceOf(c.path), c.place) << c.path;
}

// --port ptpip:...: the camera's address or host name, and one port for
// commands and events unless a second says where events go; the library is
// given both, at the host's address (10.0.0.5 here).
TEST(NetworkPort, WhatPtpIpPortsName) {
    const struct {
        const char* port;
        const char* library;  // nullptr: not a port pelquaro takes
        const char* why;      // what the message says then
        bool named = false;   // the host is a name, to be looked up
    } cases[] = {
        {"ptpip:192.168.1.20", "ptpip:192.168.1.20:15740:15740", nullptr},
        {"ptpip:192.168.1.20:5000", "ptpip:192.168.1.20:5000:5000", nullptr},
        {"ptpip:192.168.1.20:5000:5001", "ptpip:192.168.1.20:5000:5001", nullptr},
        {"ptpip:0.0.0.0:1", "ptpip:0.0.0.0:1:1", nullptr},
        {"ptpip:255.255.255.255:65535", "ptpip:255.255.255.255:65535:65535", nullptr},
        {"ptpip:camera.local", "ptpip:10.0.0.5:15740:15740", nullptr, true},
        {"ptpip:localhost:5000", "ptpip:10.0.0.5:5000:5000", nullptr, true},
        {"ptpip:EOS-5D_III.home", "ptpip:10.0.0.5:15740:15740", nullptr, true},
        {"ptpip:", nullptr, "needs the camera's address"},
        {"ptpip::15740", nullptr, "needs the camera's address"},
        {"ptpip:camera!", nullptr, "IPv4 address"},
        {"ptpip:camera..local", nullptr, "IPv4 address"},
        {"ptpip:camera/local", nullptr, "IPv4 address"},
        {"ptpip:192.168.1", nullptr, "IPv4 address"},
        {"ptpip:192.168.1.256", nullptr, "IPv4 address"},
        {"ptpip:192.168.1.2.3", nullptr, "IPv4 address"},
        {"ptpip:192.168.1.1234", nullptr, "IPv4 address"},
        {"ptpip:192.168.010.1", nullptr, "IPv4 address"},  // the library would read 010 as 8
        {"ptpip:fe80::1", nullptr, "no IPv6"},
        {"ptpip:[fe80::1]:15740", nullptr, "no IPv6"},
        {"ptpip:192.168.1.20:", nullptr, "port numbers from 1 to 65535"},
        {"ptpip:192.168.1.20:0", nullptr, "port numbers from 1 to 65535"},
        {"ptpip:192.168.1.20:65536", nullptr, "port numbers from 1 to 65535"},
        {"ptpip:192.168.1.20:+80", nullptr, "port numbers from 1 to 65535"},
        {"ptpip:192.168.1.20:80:x", nullptr, "port numbers from 1 to 65535"},
        {"ptpip:192.168.1.20:1:2:3", nullptr, "at most two port numbers"},
    };
    for (const auto& c : cases) {
        std::string why;
        const std::optional<NetworkPort> camera = ParseNetworkPort(c.port, &why);
        EXPECT_TRUE(IsNetworkPort(c.port)) << c.port;
        if (c.library != nullptr) {
            ASSERT_TRUE(camera) << c.port << ": " << why;
            EXPECT_EQ(camera->named, c.named) << c.port;
            EXPECT_EQ(LibraryPortPath(*camera, camera->named ? "10.0.0.5" : camera->host), c.library) << c.port;
        } else {
            EXPECT_FALSE(camera) << c.port;
            EXPECT_NE(why.find(c.why), std::string::npos) << c.port << ": " << why;
        }
    }
    for (const char* other : {"usb:001,005", "disk:/media/card", "ptp:1.2.3.4", "PTPIP:1.2.3.4"})
        EXPECT_FALSE(IsNetworkPort(other)) << other;
}

TEST(NewestPhoto, FolderBeforeFile) {
    // The file number starts again at 0001 in the next folder.
    EXPECT_TRUE(NewerThan({"/DCIM/101CANON", "IMG_0001.JPG"}, {"/DCIM/100CANON", "IMG_9999.JPG"}));
    EXPECT_FALSE(NewerThan({"/DCIM/100CANON", "IMG_9999.JPG"}, {"/DCIM/101CANON", "IMG_0001.JPG"}));
    EXPECT_TRUE(NewerThan({"/store_00020001/DCIM/100CANON", "IMG_0005.JPG"},
                          {"/store_00010001/DCIM/100CANON", "IMG_0004.JPG"}));
    EXPECT_FALSE(NewerThan({"/DCIM/100CANON", "IMG_0004.JPG"}, {"/DCIM/100CANON", "IMG_0004.JPG"}));
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Serves `bytes` as a camera would, counting the reads.
struct MemoryPhoto {
    std::string bytes;
    int reads = 0;
    int failFrom = -1;  // the read (0, 1, ...) from which every read fails: the camera went away
    ReadPhotoBytes Reader() {
        return [this](std::uint64_t offset, unsigned char* into, std::size_t length) {
            if (failFrom >= 0 && reads >= failFrom) return false;
            ++reads;
            if (offset > bytes.size() || length > bytes.size() - offset) return false;
            std::copy_n(bytes.data() + offset, length, into);
            return true;
        };
    }
};

// Every sample, its bytes brought in by the passes: the same reading as the
// whole file's, from no more bytes than the file holds.
TEST(PhotoReading, SamplesReadAsWhole) {
    const std::vector<SampleRow> rows = ReadSampleManifest();
    ASSERT_FALSE(rows.empty());
    for (const SampleRow& row : rows) {
        MemoryPhoto photo{FileBytes(SamplePath(row.file))};
        const PhotoReading result = ReadPhotoStructure(photo.bytes.size(), photo.Reader());
        ASSERT_EQ(result.outcome, PhotoReading::Outcome::kRead) << row.file;
        const auto* data = reinterpret_cast<const unsigned char*>(photo.bytes.data());
        EXPECT_EQ(result.reading, ReadStructure(data, photo.bytes.size())) << row.file;
        EXPECT_LE(result.bytesRead, photo.bytes.size()) << row.file;
    }
}

// A photo whose structure lies in its first block, or two, is read that far
// and no further.
TEST(PhotoReading, ReadsTheBlocksItsStructureNeeds) {
    const struct {
        const char* file;
        std::uint64_t blocks;
    } cases[] = {{"photo-100.jpg", 1}, {"photo-082.jpg", 2}};
    for (const auto& c : cases) {
        MemoryPhoto photo{FileBytes(SamplePath(c.file))};
        const PhotoReading result = ReadPhotoStructure(photo.bytes.size(), photo.Reader());
        ASSERT_EQ(result.outcome, PhotoReading::Outcome::kRead) << c.file;
        EXPECT_TRUE(result.reading.counts.count) << c.file;
        EXPECT_EQ(result.bytesRead, c.blocks * kStructureBlock) << c.file;
        EXPECT_EQ(photo.reads, static_cast<int>(c.blocks)) << c.file;
        EXPECT_LT(result.bytesRead * 10, photo.bytes.size()) << c.file;
    }
}

TEST(PhotoReading, ACameraThatGoesAwayGivesNoReading) {
    MemoryPhoto photo{FileBytes(SamplePath("photo-082.jpg"))};
    photo.failFrom = 1;  // the second block never comes
    const PhotoReading result = ReadPhotoStructure(photo.bytes.size(), photo.Reader());
    EXPECT_EQ(result.outcome, PhotoReading::Outcome::kReadFailed);
    EXPECT_FALSE(result.reading.counts.Any());
}

std::string Le16(unsigned v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A TIFF whose first directory lies `at` bytes into a file of `size`: the
// structure leads there, and the bytes between are never asked for.
TEST(PhotoReading, StructureLeadingPastWhatIsHeldIsNotFollowed) {
    const std::string head = "II*" + std::string(1, '\0');
    for (const std::uint64_t at : {kMaxPhotoBytesHeld - 8, kMaxPhotoBytesHeld + 4096}) {
        const std::uint64_t size = kMaxPhotoBytesHeld + 65536;
        const std::string first = head + Le32(static_cast<std::uint32_t>(at));
        std::uint64_t asked = 0;
        const PhotoReading result =
            ReadPhotoStructure(size, [&](std::uint64_t offset, unsigned char* into, std::size_t length) {
                asked += length;
                std::fill_n(into, length, 0);
                for (std::size_t i = 0; i < first.size(); ++i)
                    if (i >= offset && i < offset + length) into[i - offset] = static_cast<unsigned char>(first[i]);
                return true;
            });
        const bool held = at + 2 <= kMaxPhotoBytesHeld;
        EXPECT_EQ(result.outcome, held ? PhotoReading::Outcome::kRead : PhotoReading::Outcome::kTooFar) << at;
        EXPECT_EQ(result.bytesRead, asked) << at;
        EXPECT_LE(asked, held ? kMaxPhotoBytesHeld : kStructureBlock) << at;
    }
}

TEST(PhotoReading, AnEmptyPhotoIsReadWithoutReading) {
    bool asked = false;
    const PhotoReading result = ReadPhotoStructure(0, [&](std::uint64_t, unsigned char*, std::size_t) {
        asked = true;
        return true;
    });
    EXPECT_EQ(result.outcome, PhotoReading::Outcome::kRead);
    EXPECT_FALSE(asked);
    EXPECT_FALSE(result.reading.counts.Any());
}

}  // namespace
