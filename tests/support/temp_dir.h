// Folders and files for the tests. Implemented per platform:
// temp_dir_posix.cpp, temp_dir_win32.cpp (through the ANSI API there, so that
// names are code page bytes exactly as the programs see them).
#pragma once

#include <string>

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Writes `bytes` to `path`, replacing the file; paths of any length.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// Makes every missing folder of `path`; paths of any length.
bool MakeDirs(const std::string& path);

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
    // Makes the folder `name` (and any missing folder above it) inside this
    // one and returns its full path.
    std::string MakeDir(const std::string& name) const;

private:
    std::string path_;
};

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

#ifdef _WIN32
// `path` made full, in the "\\?\" form the wide functions take at any length.
std::wstring LongPath(const std::string& path);
#endif
