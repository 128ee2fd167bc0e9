#include "camera/newest_photo.h"

#include <algorithm>
#include <cctype>
#include <tuple>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// DCF's free characters: upper-case letters, digits and the underscore
// (cameras and card readers also show them in lower case).
bool IsFreeCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

unsigned Number(std::string_view digits) {
    unsigned number = 0;
    for (const char c : digits) number = number * 10 + static_cast<unsigned>(c - '0');
    return number;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string_view Extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool IsJpeg(std::string_view name) {
    const std::string extension = Lower(Extension(name));
    return extension == "jpg" || extension == "jpeg";
}

// Sorts by this key, greatest (newest) first.
struct FolderKey {
    bool dcf;
    unsigned number;
    std::string_view name;
    bool operator<(const FolderKey& other) const {
        return std::tie(dcf, number, name) < std::tie(other.dcf, other.number, other.name);
    }
};

FolderKey FolderKeyOf(std::string_view name) {
    const std::optional<unsigned> number = DcfFolderNumber(name);
    return {number.has_value(), number.value_or(0), name};
}

struct FileKey {
    bool dcf;
    unsigned number;
    bool jpeg;
    std::string_view name;
    bool operator<(const FileKey& other) const {
        return std::tie(dcf, number, jpeg, name) < std::tie(other.dcf, other.number, other.jpeg, other.name);
    }
};

FileKey FileKeyOf(std::string_view name) {
    // The JPEG first among the files of one number, one shot's; other
    // names by name alone.
    const std::optional<unsigned> number = DcfFileNumber(name);
    return {number.has_value(), number.value_or(0), number.has_value() && IsJpeg(name), name};
}

// The last part of a folder path: "/store_00010001/DCIM/100CANON" -> "100CANON".
std::string_view LastPart(std::string_view folder) {
    const std::size_t slash = folder.rfind('/');
    return slash == std::string_view::npos ? folder : folder.substr(slash + 1);
}

}  // namespace

std::optional<unsigned> DcfFolderNumber(std::string_view name) {
    if (name.size() != 8) return std::nullopt;
    if (!std::all_of(name.begin(), name.begin() + 3, IsDigit)) return std::nullopt;
    if (!std::all_of(name.begin() + 3, name.end(), IsFreeCharacter)) return std::nullopt;
    const unsigned number = Number(name.substr(0, 3));
    if (number < 100) return std::nullopt;
    return number;
}

std::optional<unsigned> DcfFileNumber(std::string_view name) {
    // "ABCD1234.EXT": an extension of three characters, as DCF writes them
    // (".JPEG" and ".HEIC" from other writers are accepted too).
    const std::size_t dot = name.find('.');
    if (dot != 8 || name.size() < 12 || name.size() > 13) return std::nullopt;
    if (!std::all_of(name.begin(), name.begin() + 4, IsFreeCharacter)) return std::nullopt;
    if (!std::all_of(name.begin() + 4, name.begin() + 8, IsDigit)) return std::nullopt;
    if (!std::all_of(name.begin() + 9, name.end(), IsFreeCharacter)) return std::nullopt;
    const unsigned number = Number(name.substr(4, 4));
    if (number == 0) return std::nullopt;
    return number;
}

bool IsPhotoName(std::string_view name) {
    static const char* const kPhotoExtensions[] = {
        "jpg", "jpeg", "jpe", "hif", "heic", "heif", "avif", "webp", "jp2", "jpx", "tif", "tiff", "dng",
        "cr2", "cr3", "crw", "nef", "nrw", "arw", "srf", "sr2", "pef", "orf", "ori", "rw2", "rwl", "raf",
        "srw", "x3f", "3fr", "fff", "iiq", "mos", "mrw", "erf", "kdc", "dcr", "gpr", "exv"};
    const std::string extension = Lower(Extension(name));
    if (extension.empty()) return false;
    return std::any_of(std::begin(kPhotoExtensions), std::end(kPhotoExtensions),
                       [&](const char* known) { return extension == known; });
}

std::vector<std::string> FoldersNewestFirst(std::vector<std::string> names) {
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return FolderKeyOf(b) < FolderKeyOf(a); });
    return names;
}

std::vector<std::string> PhotosNewestFirst(std::vector<std::string> names) {
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& name) { return !IsPhotoName(name); }),
                names.end());
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return FileKeyOf(b) < FileKeyOf(a); });
    return names;
}

std::optional<std::string> NewestPhotoName(const std::vector<std::string>& names) {
    std::vector<std::string> photos = PhotosNewestFirst(names);
    if (photos.empty()) return std::nullopt;
    return photos.front();
}

CardPlace CardPlaceOf(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const auto isDcim = [](std::string_view part) { return Lower(part) == "dcim"; };
    if (isDcim(LastPart(path))) return CardPlace::kDcim;
    for (std::size_t slash = path.rfind('/'); slash != std::string_view::npos && slash > 0; slash = path.rfind('/')) {
        path = path.substr(0, slash);
        if (isDcim(LastPart(path))) return CardPlace::kInDcim;
    }
    return CardPlace::kOther;
}

bool NewerThan(const CardPhoto& a, const CardPhoto& b) {
    const FolderKey folderA = FolderKeyOf(LastPart(a.folder)), folderB = FolderKeyOf(LastPart(b.folder));
    if (folderB < folderA) return true;
    if (folderA < folderB) return false;
    return FileKeyOf(b.name) < FileKeyOf(a.name);
}
