#include "tests/support/temp_dir.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    file.close();
    return !file.fail();
}

bool MakeDirs(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return !error;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelquaro-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    const std::string path = path_ + kPathSeparator + name;
    WriteFileBytes(path, bytes);
    return path;
}

std::string TempDir::MakeDir(const std::string& name) const {
    const std::string path = path_ + kPathSeparator + name;
    if (!MakeDirs(path)) std::abort();
    return path;
}

CurrentDirectory::CurrentDirectory(const std::string& path) : saved_(std::filesystem::current_path().string()) {
    std::filesystem::current_path(path);
}

CurrentDirectory::~CurrentDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(saved_, ignored);
}
