// One camera opened through libgphoto2 (LGPL, linked dynamically): its
// body's report, its cards' newest photo, that photo's bytes.
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "base/handles_posix.h"
#include "camera/camera_session.h"
#include "camera/gphoto2_ports.h"
#include "camera/network_port.h"
#include "camera/photo_reading.h"
#include "camera/usb_device.h"

namespace {

std::uint64_t g_photoBytesRead = 0;

// Over USB a read is one request to the camera: a bounded piece keeps each
// within the library's time limit.
constexpr std::size_t kCameraReadPiece = 1 << 20;

// libgphoto2 copies a camera's whole reply to a read by offset into the
// buffer it is given, however much more than asked the camera sent (one
// that ignores the length asked for sends the rest of the file). The reply
// lands in a reservation as large as any reply can be (the library counts
// it in 32 bits), of which only what is written takes memory; no more than
// was asked for is taken from it.
constexpr std::uint64_t kLargestReply = std::uint64_t(1) << 32;

MappedView ReserveReplySpace() {
    if (kLargestReply > SIZE_MAX) return MappedView();
    void* space = mmap(nullptr, static_cast<std::size_t>(kLargestReply), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return space == MAP_FAILED ? MappedView() : MappedView({space, static_cast<std::size_t>(kLargestReply)});
}

// The IPv4 address of the host `name` (libgphoto2 takes no name), dotted,
// or nothing with `why` saying why.
std::optional<std::string> AddressOf(const std::string& name, std::string* why) {
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int code = getaddrinfo(name.c_str(), nullptr, &hints, &found);
    char address[INET_ADDRSTRLEN] = {};
    const bool got = code == 0 && found != nullptr &&
                     inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, address,
                               sizeof address) != nullptr;
    if (found != nullptr) freeaddrinfo(found);
    if (!got) {
        *why = "cannot find the camera " + name + " on the network (" +
               (code != 0 ? gai_strerror(code) : "no IPv4 address") +
               "): give the address its network settings show, such as ptpip:192.168.1.20";
        return std::nullopt;
    }
    return std::string(address);
}

void KeepLibraryError(GPContext*, const char* text, void* data) {
    if (text != nullptr) *static_cast<std::string*>(data) = text;
}

}  // namespace

ContextOwner NewContext(std::string* errors) {
    ContextOwner context(gp_context_new());
    if (context) gp_context_set_error_func(context.get(), KeepLibraryError, errors);
    return context;
}

bool CamerasAvailable() { return true; }

std::uint64_t CameraPhotoBytesRead() { return g_photoBytesRead; }

CameraSession::CameraSession(const std::string& model, const std::string& port)
    : port_(port), guard_(IsNetworkPort(port)) {
    context_ = NewContext(&libraryError_);
    if (!context_) {
        failure_ = "out of memory";
        return;
    }
    std::string libraryPort = port;
    if (IsNetworkPort(port)) {
        const std::optional<NetworkPort> camera = ParseNetworkPort(port, &failure_);
        if (!camera) return;
        const std::optional<std::string> address = camera->named ? AddressOf(camera->host, &failure_) : camera->host;
        if (!address) return;
        libraryPort = LibraryPortPath(*camera, *address);
    }
    if (IsFolderPort(port)) {
        struct stat folder;
        if (stat(FolderOfPort(port).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
            failure_ = "no camera at " + port + ": no such folder";
            return;
        }
    }
    const std::string node = UsbDeviceNode(port);
    if (std::string refused = NoPermissionMessage(port, node); !refused.empty()) {
        failure_ = std::move(refused);
        return;
    }
    CameraAbilitiesList* abilitiesList = nullptr;
    GPPortInfoList* portList = nullptr;
    Camera* camera = nullptr;
    gp_abilities_list_new(&abilitiesList);
    const AbilitiesListOwner abilitiesOwner(abilitiesList);
    gp_port_info_list_new(&portList);
    const PortInfoListOwner portsOwner(portList);
    gp_camera_new(&camera);
    CameraOwner cameraOwner(camera);
    if (!abilitiesOwner || !portsOwner || !cameraOwner) {
        failure_ = "out of memory";
        return;
    }
    int code = gp_abilities_list_load(abilitiesList, context_.get());
    const int modelIndex = code < GP_OK ? code : gp_abilities_list_lookup_model(abilitiesList, model.c_str());
    CameraAbilities abilities;
    if (modelIndex < GP_OK || (code = gp_abilities_list_get_abilities(abilitiesList, modelIndex, &abilities)) < GP_OK) {
        failure_ = "libgphoto2 has no driver for the camera \"" + model + "\" at " + port;
        return;
    }
    code = gp_port_info_list_load(portList);
    const int portIndex = code < GP_OK ? code : gp_port_info_list_lookup_path(portList, libraryPort.c_str());
    GPPortInfo portInfo;
    if (portIndex < GP_OK || gp_port_info_list_get_info(portList, portIndex, &portInfo) < GP_OK) {
        failure_ = IsNetworkPort(port)
                       ? "cannot reach the camera at " + port + ": libgphoto2 has no PTP/IP port driver here"
                       : "no camera at " + port;
        return;
    }
    gp_camera_set_abilities(camera, abilities);
    gp_camera_set_port_info(camera, portInfo);
    code = gp_camera_init(camera, context_.get());
    if (code == GP_ERROR_IO_USB_CLAIM) {
        failure_ = HeldMessage(port, node, ProgramsHolding(node));
        return;
    }
    if (code < GP_OK) {
        Fail("talk to", code);
        return;
    }
    camera_ = std::move(cameraOwner);
}

void CameraSession::Fail(const std::string& doing, int code) {
    if (IsNetworkPort(port_)) {
        FailOnNetwork(doing, code);
        return;
    }
    const std::string node = UsbDeviceNode(port_);
    const bool gone = IsFolderPort(port_) ? !PathExists(FolderOfPort(port_)) : !node.empty() && !PathExists(node);
    if (gone) {
        failure_ = "the camera at " + port_ +
                   " went away (unplugged or switched off?): connect it again, switch it on and try again";
        return;
    }
    if (std::string refused = NoPermissionMessage(port_, node); !refused.empty()) {
        failure_ = std::move(refused);
        return;
    }
    failure_ = "cannot " + doing + " the camera at " + port_ + ": " + gp_result_as_string(code);
    if (!libraryError_.empty()) failure_ += " (" + libraryError_ + ")";
}

// A camera on the network has no device node to look for: a connection that
// broke off shows as an error with no more detail than any other, so the
// camera is asked something more, once.
void CameraSession::FailOnNetwork(const std::string& doing, int code) {
    // What the library said of this failure, taken so that no later one repeats it.
    const std::string libraryError = std::exchange(libraryError_, std::string());
    std::string detail = guard_.TakeLibraryLine();
    if (!libraryError.empty()) detail = detail.empty() ? libraryError : libraryError + "; " + detail;
    const std::string why = detail.empty() ? std::string() : " (" + detail + ")";
    const bool opened = static_cast<bool>(camera_);
    if (code == GP_ERROR_TIMEOUT) {
        failure_ = "cannot " + doing + " the camera at " + port_ +
                   ": it did not answer in time (libgphoto2 waits 2.5 s for each reply): switch the camera off "
                   "and on, connect it again and try again";
        return;
    }
    if (code == GP_ERROR_CAMERA_BUSY) {
        failure_ = "cannot " + doing + " the camera at " + port_ +
                   ": the camera is busy: let it finish (a photo being saved, a menu open) and try again";
        return;
    }
    const bool broken = code == GP_ERROR || code == GP_ERROR_IO || code == GP_ERROR_IO_READ ||
                        code == GP_ERROR_IO_WRITE;
    if (!opened && code == GP_ERROR_IO) {
        failure_ = "cannot connect to the camera at " + port_ + why +
                   ": switch it on, join it to this computer's network, set it to connect to a computer "
                   "(its Wi-Fi function), check its address and try again";
        return;
    }
    if (!opened && code == GP_ERROR) {
        failure_ = "the camera at " + port_ + " refused the connection" + why +
                   ": on the camera, accept this computer (where it asks to pair or to allow a connection) "
                   "and try again";
        return;
    }
    if (opened && broken && !StillAnswers()) {
        failure_ = "the camera at " + port_ +
                   " went away (switched off, or out of the network?): switch it on, connect it again and try again";
        return;
    }
    failure_ = "cannot " + doing + " the camera at " + port_ + ": " + gp_result_as_string(code) + why;
}

bool CameraSession::StillAnswers() {
    CameraStorageInformation* storages = nullptr;
    int count = 0;
    const int code = gp_camera_get_storageinfo(camera_.get(), &storages, &count, context_.get());
    std::free(storages);
    return code >= GP_OK || code == GP_ERROR_NOT_SUPPORTED;  // not asked: nothing known
}

BodyReport CameraSession::Body() {
    CameraWidget* tree = nullptr;
    const int code = gp_camera_get_config(camera_.get(), &tree, context_.get());
    if (IsNetworkPort(port_)) {
        // A tree the body could not give is no failure of the route: what the
        // library said of it belongs to no later failure.
        libraryError_.clear();
        guard_.TakeLibraryLine();
    }
    const WidgetOwner owner(tree);  // also what a failing library built before it failed
    return ReadBodyReport(code < GP_OK ? nullptr : tree);
}

bool CameraSession::ListFolder(const std::string& folder, bool folders, std::vector<std::string>* names) {
    if (IsFolderPort(port_)) return ListLocalFolder(folder, folders, names);
    ListOwner list = NewList();
    if (!list) {
        failure_ = "out of memory";
        return false;
    }
    const int code = folders ? gp_camera_folder_list_folders(camera_.get(), folder.c_str(), list.get(), context_.get())
                             : gp_camera_folder_list_files(camera_.get(), folder.c_str(), list.get(), context_.get());
    if (code < GP_OK) {
        Fail("list the folder " + folder + " on", code);
        return false;
    }
    const int count = gp_list_count(list.get());
    for (int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (gp_list_get_name(list.get(), i, &name) == GP_OK && name != nullptr) names->emplace_back(name);
    }
    return true;
}

// A "disk:" folder's entries as the directory driver shows them: hidden
// names (a leading dot) left out, folders only where they are folders
// themselves (not links), the rest as files; in one pass of the folder.
bool CameraSession::ListLocalFolder(const std::string& folder, bool folders, std::vector<std::string>* names) {
    const std::string path = FolderOfPort(port_) + folder;
    const DirectoryStream listing(opendir(path.c_str()));
    if (!listing) {
        libraryError_ = std::strerror(errno);
        Fail("list the folder " + folder + " on", GP_ERROR_DIRECTORY_NOT_FOUND);
        return false;
    }
    while (const dirent* entry = readdir(listing.get())) {
        if (entry->d_name[0] == '.') continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status;
            isFolder = lstat(JoinFolder(path, entry->d_name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        }
        if (isFolder == folders) names->emplace_back(entry->d_name);
    }
    return true;
}

// The newest photo on the card whose folders start at `base`: under its
// DCIM folder; for a "disk:" folder that is DCIM itself or a folder inside
// it, there.
std::optional<CardPhoto> CameraSession::NewestOnCard(const std::string& base, bool* failed) {
    std::vector<std::string> top;
    if (!ListFolder(base, true, &top)) {
        *failed = true;
        return std::nullopt;
    }
    const auto dcim = std::find_if(top.begin(), top.end(),
                                   [](const std::string& name) { return strcasecmp(name.c_str(), "DCIM") == 0; });
    if (dcim != top.end()) return NewestUnderDcim(JoinFolder(base, *dcim), failed);
    if (IsFolderPort(port_)) {
        switch (CardPlaceOf(FolderOfPort(port_))) {
        case CardPlace::kDcim: return NewestUnderDcim(base, failed);
        case CardPlace::kInDcim: return NewestInFolder(base, failed);
        case CardPlace::kOther: break;
        }
    }
    return std::nullopt;
}

// The folders of DCIM newest first, until one holds a photo.
std::optional<CardPhoto> CameraSession::NewestUnderDcim(const std::string& dcim, bool* failed) {
    std::vector<std::string> folders;
    if (!ListFolder(dcim, true, &folders)) {
        *failed = true;
        return std::nullopt;
    }
    for (const std::string& folder : FoldersNewestFirst(folders)) {
        const std::optional<CardPhoto> newest = NewestInFolder(JoinFolder(dcim, folder), failed);
        if (newest || *failed) return newest;
    }
    return std::nullopt;
}

std::optional<CardPhoto> CameraSession::NewestInFolder(const std::string& folder, bool* failed) {
    std::vector<std::string> files;
    if (!ListFolder(folder, false, &files)) {
        *failed = true;
        return std::nullopt;
    }
    for (std::string& name : PhotosNewestFirst(std::move(files))) {
        CardPhoto photo{folder, std::move(name)};
        const std::optional<bool> holds = HoldsBytes(photo);
        if (!holds) {
            *failed = true;
            return std::nullopt;
        }
        if (*holds) return photo;
    }
    return std::nullopt;
}

std::optional<bool> CameraSession::HoldsBytes(const CardPhoto& photo) {
    if (IsFolderPort(port_)) {
        // A FIFO or a device under a photo's name is no photo; a link to one is.
        struct stat status;
        return stat(LocalPath(photo).c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
    }
    const std::optional<std::uint64_t> size = PhotoSize(photo);
    if (!size) return std::nullopt;
    return *size > 0;
}

CameraSession::Search CameraSession::FindNewestPhoto(CardPhoto* photo) {
    // Each card (storage) has its own base folder; a driver that does not
    // say has one card at "/".
    std::vector<std::string> bases;
    CameraStorageInformation* storages = nullptr;
    int count = 0;
    const int code = gp_camera_get_storageinfo(camera_.get(), &storages, &count, context_.get());
    for (int i = 0; code >= GP_OK && i < count; ++i)
        if ((storages[i].fields & GP_STORAGEINFO_BASE) != 0) bases.emplace_back(storages[i].basedir);
    std::free(storages);  // the PTP driver hands its array over even when it fails on a card
    if (code < GP_OK && IsNetworkPort(port_) && code != GP_ERROR_NOT_SUPPORTED) {
        // A camera that stopped answering, not a card without photos.
        Fail("list the cards of", code);
        return Search::kFailed;
    }
    if (bases.empty()) bases.emplace_back("/");
    if (bases.size() == 1 && bases[0] == "/" && IsNetworkPort(port_)) {
        // A camera that did not say where its cards begin: libgphoto2's PTP
        // driver still shows each card as a folder of "/" (store_XXXXXXXX).
        std::vector<std::string> cards;
        if (!ListFolder("/", true, &cards)) return Search::kFailed;
        for (const std::string& card : cards) bases.push_back(JoinFolder("/", card));
    }
    std::optional<CardPhoto> newest;
    for (const std::string& base : bases) {
        bool failed = false;
        const std::optional<CardPhoto> found = NewestOnCard(base, &failed);
        if (failed) return Search::kFailed;
        if (found && (!newest || NewerThan(*found, *newest))) newest = found;
    }
    if (!newest) return Search::kNoPhoto;
    *photo = *newest;
    return Search::kFound;
}

std::string CameraSession::LocalPath(const CardPhoto& photo) const {
    return FolderOfPort(port_) + JoinFolder(photo.folder, photo.name);
}

std::optional<std::uint64_t> CameraSession::PhotoSize(const CardPhoto& photo) {
    if (IsFolderPort(port_)) {
        struct stat status;
        if (stat(LocalPath(photo).c_str(), &status) != 0) {
            Fail("read", GP_ERROR_FILE_NOT_FOUND);
            return std::nullopt;
        }
        return static_cast<std::uint64_t>(status.st_size);
    }
    CameraFileInfo info;
    const int code = gp_camera_file_get_info(camera_.get(), photo.folder.c_str(), photo.name.c_str(), &info,
                                             context_.get());
    if (code < GP_OK) {
        Fail("read", code);
        return std::nullopt;
    }
    if ((info.file.fields & GP_FILE_INFO_SIZE) == 0) {
        failure_ = "the camera at " + port_ + " does not say how long " + photo.name + " is";
        return std::nullopt;
    }
    return info.file.size;
}

bool CameraSession::ReadPhoto(const CardPhoto& photo, std::uint64_t offset, unsigned char* into, std::size_t length) {
    bool read = false;
    if (route_ == Route::kUnknown || route_ == Route::kCameraReads) {
        read = ReadByCamera(photo, offset, into, length);
    } else if (route_ == Route::kFolderFile) {
        read = ReadFromFolder(photo, offset, into, length);
    } else {
        read = ReadFromWhole(photo, offset, into, length);
    }
    if (afterEachRead) afterEachRead();
    return read;
}

bool CameraSession::ReadByCamera(const CardPhoto& photo, std::uint64_t offset, unsigned char* into,
                                 std::size_t length) {
    // Without a reservation (no address space for it) the reply goes where
    // it belongs, as it must fit.
    const MappedView replySpace = ReserveReplySpace();
    while (length > 0) {
        const std::size_t asked = std::min(length, kCameraReadPiece);
        char* reply = replySpace ? static_cast<char*>(replySpace.get().address) : reinterpret_cast<char*>(into);
        std::uint64_t got = asked;
        const int code = gp_camera_file_read(camera_.get(), photo.folder.c_str(), photo.name.c_str(),
                                             GP_FILE_TYPE_NORMAL, offset, reply, &got, context_.get());
        if (code == GP_ERROR_NOT_SUPPORTED && route_ == Route::kUnknown) {
            // The driver reads whole files only.
            route_ = IsFolderPort(port_) ? Route::kFolderFile : Route::kWholeFile;
            return route_ == Route::kFolderFile ? ReadFromFolder(photo, offset, into, length)
                                                : ReadFromWhole(photo, offset, into, length);
        }
        if (code >= GP_OK && got > asked) {
            failure_ = "the camera at " + port_ + " sent more of " + photo.name +
                       " than was asked for (a fault of the camera or of its driver): no count is made of it";
            return false;
        }
        if (code < GP_OK || got == 0) {
            Fail("read " + photo.name + " from", code < GP_OK ? code : GP_ERROR_CORRUPTED_DATA);
            return false;
        }
        if (reply != reinterpret_cast<char*>(into)) std::memcpy(into, reply, static_cast<std::size_t>(got));
        route_ = Route::kCameraReads;
        g_photoBytesRead += got;
        into += got;
        offset += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

bool CameraSession::ReadFromFolder(const CardPhoto& photo, std::uint64_t offset, unsigned char* into,
                                   std::size_t length) {
    // Opened for each read, as a camera is asked for each piece: a folder
    // that goes away meanwhile is seen as a camera that went away.
    const FileDescriptor file(open(LocalPath(photo).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file) {
        Fail("read " + photo.name + " from", GP_ERROR_FILE_NOT_FOUND);
        return false;
    }
    while (length > 0) {
        const ssize_t got = pread(file.get(), into, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            Fail("read " + photo.name + " from", GP_ERROR_IO_READ);
            return false;
        }
        g_photoBytesRead += static_cast<std::uint64_t>(got);
        into += got;
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

bool CameraSession::ReadFromWhole(const CardPhoto& photo, std::uint64_t offset, unsigned char* into,
                                  std::size_t length) {
    if (!whole_) {
        const std::optional<std::uint64_t> size = PhotoSize(photo);
        if (!size) return false;
        if (*size > kMaxPhotoBytesHeld) {
            failure_ = "the camera at " + port_ + " sends only whole files, and " + photo.name +
                       " is larger than pelquaro brings in from a camera";
            return false;
        }
        CameraFile* file = nullptr;
        gp_file_new(&file);
        CameraFileOwner owner(file);
        const int code = owner ? gp_camera_file_get(camera_.get(), photo.folder.c_str(), photo.name.c_str(),
                                                    GP_FILE_TYPE_NORMAL, file, context_.get())
                               : GP_ERROR_NO_MEMORY;
        if (code < GP_OK) {
            Fail("read " + photo.name + " from", code);
            return false;
        }
        whole_ = std::move(owner);
        const char* data = nullptr;
        unsigned long broughtIn = 0;
        gp_file_get_data_and_size(whole_.get(), &data, &broughtIn);
        g_photoBytesRead += broughtIn;
    }
    const char* data = nullptr;
    unsigned long size = 0;
    if (gp_file_get_data_and_size(whole_.get(), &data, &size) < GP_OK || offset > size || length > size - offset) {
        failure_ = "the camera at " + port_ + " sent " + photo.name + " shorter than it said";
        return false;
    }
    std::memcpy(into, data + offset, length);
    return true;
}
