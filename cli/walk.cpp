#include "cli/walk.h"

namespace {

struct Counting {
    const std::atomic<bool>& stop;
    std::size_t count = 0;
    bool File(const std::string&) {
        ++count;
        return !stop;
    }
    bool Unreadable(const std::string&, const std::error_code&) {
        ++count;  // its cannot-open line is one result too
        return !stop;
    }
};

}  // namespace

FileCounter::FileCounter(const std::vector<std::string>& paths, bool recursive,
                         std::function<void(std::size_t)> done) {
    thread_ = std::thread([this, &paths, recursive, done = std::move(done)] {
        Counting counting{stop_};
        if (VisitPaths(paths, recursive, counting)) done(counting.count);
    });
}

FileCounter::~FileCounter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}
