// Which photo on a camera's card is the newest, from names alone. Cameras
// name what they record by the DCF rule: under DCIM, folders "100CANON" (a
// number from 100 to 999, then five characters) and in them files
// "IMG_0042.JPG" (four characters, a number from 0001 to 9999, an
// extension). Each new file takes the next number, and where the number
// would pass 9999 (or the user resets it) the camera opens a folder with the
// next folder number. So the newest photo is in the folder with the highest
// number, and is the one with the highest number there: only that folder's
// files need listing, however many the card holds.
// Pure: internal to camera/ (and its tests).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// 100..999 for a DCF folder name, else nothing.
std::optional<unsigned> DcfFolderNumber(std::string_view name);
// 1..9999 for a DCF file name, else nothing.
std::optional<unsigned> DcfFileNumber(std::string_view name);

// Whether the name's extension is that of a photo (JPEG, HEIF, TIFF and the
// raw formats), not of a movie, a sound or a sidecar file.
bool IsPhotoName(std::string_view name);

// Folder names in the order to look for photos in: DCF folders by number,
// highest first (same numbers by name, in reverse byte order), then the
// others in reverse byte order.
std::vector<std::string> FoldersNewestFirst(std::vector<std::string> names);

// The photos among the names of one folder's files, newest first: the
// highest DCF number, a JPEG before another format of the same number (its
// structure lies in its first bytes); names that are not DCF come after,
// the greatest in byte order first. The newest photo is the first of them
// that holds bytes: a camera or a copy can leave an empty file (or, in a
// folder, something that is not a file) under a photo's name.
std::vector<std::string> PhotosNewestFirst(std::vector<std::string> names);
// The first of them, or nothing when no name is a photo's.
std::optional<std::string> NewestPhotoName(const std::vector<std::string>& names);

// Where a folder lies on a card, from its path alone: the DCIM folder
// itself, a folder inside DCIM (such as DCIM/100CANON), or neither (the
// card's top, or any other folder). Names compare without case, as card
// readers show them either way.
enum class CardPlace { kOther, kDcim, kInDcim };
CardPlace CardPlaceOf(std::string_view path);

// A photo on a camera: its folder as the camera names it ("/DCIM/100CANON")
// and its file name.
struct CardPhoto {
    std::string folder;
    std::string name;
};

// Whether `a` is newer than `b` by the same rule, folder first (for cards
// in two slots).
bool NewerThan(const CardPhoto& a, const CardPhoto& b);
