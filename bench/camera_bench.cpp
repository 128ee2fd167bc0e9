// Finding the newest photo on a card of many photos, through libgphoto2's
// directory driver (a folder shown as a camera): the DCF search pelquaro
// does (list DCIM's folders, then the files of the newest folder only)
// against listing every folder's files and taking the greatest name, as a
// program that knows no better would. Each timing opens the camera afresh,
// since the library keeps the listings it has made.
//
//   camera_bench [FILES [FOLDERS [ROUNDS [FLAT]]]]   defaults 30000 files, 30 folders, 7 rounds, 25000
//
// Prints the median of the paired runs' time ratios, and the names each
// listed; then the same search on a card that holds every file in one
// folder (no DCF folders to go by) against the DCF card. Last, one folder
// of FLAT (default 25000) files and one of four times as many: the
// library's listing of it (which compares each name with every one before
// it, and which pelquaro used for disk: folders before it listed them
// itself) against pelquaro's search, and how each grows with the folder.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "camera/camera_session.h"
#include "camera/gphoto2_handles.h"

namespace {

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void Touch(const std::string& path) { std::ofstream(path) << 'x'; }

// A card of `files` one-byte photos in `folders` DCF folders (100NNNNN ...).
void MakeDcfCard(const std::string& root, int files, int folders) {
    const int perFolder = (files + folders - 1) / folders;
    for (int folder = 0, made = 0; folder < folders; ++folder) {
        char name[32];
        std::snprintf(name, sizeof name, "%03dBENCH", 100 + folder);
        const std::string path = root + "/DCIM/" + name;
        std::filesystem::create_directories(path);
        for (int file = 1; file <= perFolder && made < files; ++file, ++made) {
            char photo[32];
            std::snprintf(photo, sizeof photo, "IMG_%04d.JPG", file);
            Touch(path + "/" + photo);
        }
    }
}

// The same number of photos in one folder, named outside DCF's numbers.
void MakeFlatCard(const std::string& root, int files) {
    const std::string path = root + "/DCIM/PHOTOS";
    std::filesystem::create_directories(path);
    for (int file = 1; file <= files; ++file) {
        char photo[32];
        std::snprintf(photo, sizeof photo, "IMG_%06d.JPG", file);
        Touch(path + "/" + photo);
    }
}

// The directory driver on `port`, opened.
struct FolderCamera {
    ContextOwner context;
    CameraOwner camera;
};

FolderCamera OpenFolderCamera(const std::string& port) {
    FolderCamera opened{ContextOwner(gp_context_new()), CameraOwner()};
    CameraAbilitiesList* abilitiesList = nullptr;
    gp_abilities_list_new(&abilitiesList);
    const AbilitiesListOwner abilitiesOwner(abilitiesList);
    gp_abilities_list_load(abilitiesList, opened.context.get());
    CameraAbilities abilities;
    gp_abilities_list_get_abilities(abilitiesList, gp_abilities_list_lookup_model(abilitiesList, "Directory Browse"),
                                    &abilities);
    GPPortInfoList* ports = nullptr;
    gp_port_info_list_new(&ports);
    const PortInfoListOwner portsOwner(ports);
    gp_port_info_list_load(ports);
    GPPortInfo info;
    gp_port_info_list_get_info(ports, gp_port_info_list_lookup_path(ports, port.c_str()), &info);
    Camera* camera = nullptr;
    gp_camera_new(&camera);
    opened.camera = CameraOwner(camera);
    gp_camera_set_abilities(camera, abilities);
    gp_camera_set_port_info(camera, info);
    if (gp_camera_init(camera, opened.context.get()) < GP_OK) std::abort();
    return opened;
}

// Every folder's files through the library, and the greatest name: the
// newest when names are all one knows, at the cost of every name.
std::size_t ListEverything(const FolderCamera& opened, std::string* newest) {
    Camera* camera = opened.camera.get();
    GPContext* context = opened.context.get();
    std::size_t listed = 0;
    std::vector<std::string> pending{"/"};
    while (!pending.empty()) {
        const std::string folder = pending.back();
        pending.pop_back();
        ListOwner folders = NewList(), files = NewList();
        gp_camera_folder_list_folders(camera, folder.c_str(), folders.get(), context);
        gp_camera_folder_list_files(camera, folder.c_str(), files.get(), context);
        for (int i = 0; i < gp_list_count(folders.get()); ++i) {
            const char* name = nullptr;
            gp_list_get_name(folders.get(), i, &name);
            pending.push_back((folder == "/" ? "" : folder) + "/" + name);
            ++listed;
        }
        for (int i = 0; i < gp_list_count(files.get()); ++i) {
            const char* name = nullptr;
            gp_list_get_name(files.get(), i, &name);
            if (*newest < name) *newest = name;
            ++listed;
        }
    }
    return listed;
}

// The library's listing of one folder's files on a camera opened afresh.
double TimeLibraryListing(const std::string& port, const std::string& folder, int* listed) {
    const FolderCamera opened = OpenFolderCamera(port);
    ListOwner files = NewList();
    return Seconds([&] {
        if (gp_camera_folder_list_files(opened.camera.get(), folder.c_str(), files.get(), opened.context.get()) < GP_OK)
            std::abort();
        *listed = gp_list_count(files.get());
    });
}

// pelquaro's search on a camera opened afresh; its opening is not timed.
double TimeSearch(const std::string& port, CardPhoto* photo) {
    CameraSession session("Directory Browse", port);
    if (!session.opened()) std::abort();
    return Seconds([&] {
        if (session.FindNewestPhoto(photo) != CameraSession::Search::kFound) std::abort();
    });
}

}  // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 30000;
    const int folders = argc > 2 ? std::atoi(argv[2]) : 30;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 7;
    char pattern[] = "/tmp/pelquaro-camera-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::string root = pattern;
    MakeDcfCard(root + "/dcf", files, folders);
    MakeFlatCard(root + "/flat", files);
    const std::string dcf = "disk:" + root + "/dcf", flat = "disk:" + root + "/flat";

    std::vector<double> walkRatios, flatRatios, searchTimes;
    std::size_t listed = 0;
    CardPhoto found, foundFlat;
    std::string greatest;
    for (int round = 0; round < rounds; ++round) {
        // In turn, which goes first changing each round.
        double search = 0, walk = 0, searchFlat = 0;
        for (int turn = 0; turn < 3; ++turn) {
            switch ((turn + round) % 3) {
            case 0: search = TimeSearch(dcf, &found); break;
            case 1: {
                const FolderCamera opened = OpenFolderCamera(dcf);
                walk = Seconds([&] { listed = ListEverything(opened, &greatest); });
                break;
            }
            case 2: searchFlat = TimeSearch(flat, &foundFlat); break;
            }
        }
        searchTimes.push_back(search);
        walkRatios.push_back(walk / search);
        flatRatios.push_back(searchFlat / search);
    }
    const std::size_t searched =
        static_cast<std::size_t>(folders) + static_cast<std::size_t>((files + folders - 1) / folders);
    std::printf("card of %d photos in %d DCF folders, through the directory driver, %d rounds:\n", files, folders,
                rounds);
    std::printf("  newest found: %s/%s (listing everything: greatest name %s)\n", found.folder.c_str(),
                found.name.c_str(), greatest.c_str());
    std::printf("  pelquaro's DCF search: %.1f ms (median)\n", Median(searchTimes) * 1e3);
    std::printf("  listing every folder / pelquaro's DCF search, time: %.1fx\n", Median(walkRatios));
    std::printf("  names listed: every folder %zu, DCF search %zu (%.1fx fewer)\n", listed, searched,
                static_cast<double>(listed) / static_cast<double>(searched));
    std::printf("  the same photos in one folder / in DCF folders, pelquaro's search time: %.1fx\n",
                Median(flatRatios));

    // One folder of `flat` files, then of four times as many: the time of a
    // listing that compares each name with all before it grows sixteen
    // times, that of one pass four times.
    const int oneFolder = argc > 4 ? std::atoi(argv[4]) : 25000;
    const int flatRounds = std::min(rounds, 3);
    double libraryTimes[2] = {}, searchTimesFlat[2] = {};
    for (int size = 0; size < 2; ++size) {
        const int count = oneFolder * (size == 0 ? 1 : 4);
        const std::string card = root + "/one-folder-" + std::to_string(count);
        MakeFlatCard(card, count);
        std::vector<double> library, search;
        int names = 0;
        for (int round = 0; round < flatRounds; ++round) {
            CardPhoto newest;
            if (round % 2 == 0) {
                library.push_back(TimeLibraryListing("disk:" + card, "/DCIM/PHOTOS", &names));
                search.push_back(TimeSearch("disk:" + card, &newest));
            } else {
                search.push_back(TimeSearch("disk:" + card, &newest));
                library.push_back(TimeLibraryListing("disk:" + card, "/DCIM/PHOTOS", &names));
            }
        }
        libraryTimes[size] = Median(library);
        searchTimesFlat[size] = Median(search);
        std::printf(
            "one folder of %d photos, %d rounds: the library's listing (%d names) %.1f ms, pelquaro's "
            "search %.1f ms: %.1fx\n",
            count, flatRounds, names, libraryTimes[size] * 1e3, searchTimesFlat[size] * 1e3,
            libraryTimes[size] / searchTimesFlat[size]);
        std::filesystem::remove_all(card);
    }
    std::printf("  four times the files: the library's listing %.1fx the time, pelquaro's search %.1fx\n",
                libraryTimes[1] / libraryTimes[0], searchTimesFlat[1] / searchTimesFlat[0]);
    std::filesystem::remove_all(root);
    return 0;
}
