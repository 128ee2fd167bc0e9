#include "cli/walk.h"

#include <system_error>

namespace {

struct Counting {
    const std::atomic<bool>& stop;
    std::size_t count = 0;
    bool File(const DirectoryRef&, const std::string&, const std::string&) {
        ++count;
        return !stop;
    }
    bool Unreadable(const std::string&, const std::error_code&) {
        ++count;  // its cannot-open line is one result too
        return !stop;
    }
    void FreeDescriptors() {}
};

}  // namespace

FileCounter::FileCounter(const std::vector<std::string>& paths, bool recursive,
                         std::function<void(std::size_t)> done) {
    // Without a thread (none can be started) there is no total, only a count.
    try {
        thread_ = std::thread([this, &paths, recursive, done = std::move(done)] {
            Counting counting{stop_};
            if (VisitPaths(paths, recursive, counting)) done(counting.count);
        });
    } catch (const std::system_error&) {
    }
}

FileCounter::~FileCounter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}
