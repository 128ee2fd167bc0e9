// Files and folders for the Windows tests, made through the ANSI API so that
// names are code page bytes exactly as the programs see them.
#pragma once

#include <windows.h>

#include <string>

#include "tests/test_bytes.h"

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // Writes `bytes` to `name` inside the folder and returns the full path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    // Makes the folder `name` inside this one and returns its full path.
    std::string MakeDir(const std::string& name) const;

private:
    std::string path_;
};

// Writes `bytes` to `path`, replacing the file; paths of any length.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// Makes every missing folder of `path`; paths of any length.
bool MakeDirs(const std::string& path);
// `path` made full, in the "\\?\" form the wide functions take at any length.
std::wstring LongPath(const std::string& path);
// Removes a folder and everything in it; paths of any length.
void RemoveTree(const std::string& path);

// Changes the current folder for the life of the object.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::string& path);
    ~CurrentDirectory();
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    std::string saved_;
};

// An owned handle of any kind closed with CloseHandle.
class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
    ~ScopedHandle() {
        if (valid()) CloseHandle(handle_);
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};
