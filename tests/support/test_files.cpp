#include "tests/support/test_files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

std::string PathOfLength(const TempDir& dir, std::size_t length) {
    std::string path = dir.path();
    while (length - path.size() > 120) path += kPathSeparator + std::string(100, 'd');
    if (!MakeDirs(path)) std::abort();
    path += kPathSeparator;
    path += std::string(length - path.size(), 'f');
    return path;
}

std::string SamplePath(const std::string& file) { return std::string(PELQUARO_SAMPLES_DIR) + "/" + file; }

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<SampleRow> ReadSampleManifest() {
    std::vector<SampleRow> rows;
    std::ifstream in(SamplePath("manifest.tsv"));
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        SampleRow row;
        std::string bytes;
        std::getline(fields, row.file, '\t');
        std::getline(fields, bytes, '\t');
        std::getline(fields, row.ruleCount, '\t');
        std::getline(fields, row.referenceCount, '\t');
        std::getline(fields, row.kind);
        if (!row.file.empty()) rows.push_back(row);
    }
    return rows;
}

bool SampleRecordsCount(const SampleRow& row) {
    for (const char* kind : {"big-endian", "little-endian", "count of 65536", "another maker"}) {
        if (row.kind.rfind(kind, 0) == 0) return true;
    }
    return false;
}

bool ReferenceIsNotACount(const SampleRow& row) { return row.file == "photo-005.jpg" || row.file == "photo-049.hif"; }

SampleExtra ExtraOf(const SampleRow& row) {
    const struct {
        const char* file;
        SampleExtra extra;
    } kExtras[] = {
        {"photo-049.hif", {std::nullopt, 249044}}, {"photo-065.exv", {std::nullopt, 68620}},
        {"photo-066.exv", {std::nullopt, 198779}}, {"photo-067.exv", {std::nullopt, 3487}},
        {"photo-076.exv", {std::nullopt, 2884}},
    };
    for (const auto& known : kExtras)
        if (row.file == known.file) return known.extra;
    return SampleExtra();
}

std::string CurrentSamplePath(const std::string& file) { return std::string(PELQUARO_SAMPLES_CURRENT_DIR) + "/" + file; }

namespace {

std::optional<std::uint32_t> ValueOf(const std::string& field) {
    if (field == "-" || field.empty()) return std::nullopt;
    return static_cast<std::uint32_t>(std::stoul(field));
}

}  // namespace

std::vector<CurrentSampleRow> ReadCurrentSampleManifest() {
    std::vector<CurrentSampleRow> rows;
    std::ifstream in(CurrentSamplePath("manifest.tsv"));
    std::string line;
    std::getline(in, line);  // header: file bytes make model count mechanical_count image_count note
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        CurrentSampleRow row;
        std::string bytes, count, mechanical, imageCount;
        std::getline(fields, row.file, '\t');
        std::getline(fields, bytes, '\t');
        std::getline(fields, row.make, '\t');
        std::getline(fields, row.model, '\t');
        std::getline(fields, count, '\t');
        std::getline(fields, mechanical, '\t');
        std::getline(fields, imageCount, '\t');
        row.count = ValueOf(count);
        row.mechanical = ValueOf(mechanical);
        row.imageCount = ValueOf(imageCount);
        if (!row.file.empty()) rows.push_back(row);
    }
    return rows;
}
