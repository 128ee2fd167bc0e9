// A satellite library copied beside this test program, under the name the
// application's start-up looks for (SatelliteLibraryPath), and deleted again
// when the copy goes, however the test ends.
#pragma once

#include "framework/framework.h"
#include "tests/dialog/fixtures.h"

class SatelliteCopy {
public:
    explicit SatelliteCopy(const char* library) {
        char program[MAX_PATH];
        ::GetModuleFileNameA(nullptr, program, MAX_PATH);
        path_ = SatelliteLibraryPath(program, ::GetUserDefaultUILanguage());
        placed_ = !path_.IsEmpty() && ::CopyFileA(WindowsPath(library).c_str(), path_, FALSE);
    }
    ~SatelliteCopy() {
        if (placed_) ::DeleteFileA(path_);
    }
    SatelliteCopy(const SatelliteCopy&) = delete;
    SatelliteCopy& operator=(const SatelliteCopy&) = delete;

    bool placed() const { return placed_; }
    const CString& path() const { return path_; }

private:
    CString path_;
    bool placed_ = false;
};
