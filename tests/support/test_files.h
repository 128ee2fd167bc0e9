// Small helpers for tests that need files on disk: a temporary folder, the
// real camera files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

// Defined when the tests run under AddressSanitizer, whose runtime needs an
// unlimited address space: tests that limit it skip themselves.
#if defined(__SANITIZE_ADDRESS__)
#define PELQUARO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELQUARO_ADDRESS_SANITIZER 1
#endif
#endif

// The path inside `dir` whose full form is exactly `length` bytes; its
// folders are made, the file itself is not.
std::string PathOfLength(const TempDir& dir, std::size_t length);

struct SampleRow {
    std::string file;
    std::string ruleCount;       // "-" for none
    std::string referenceCount;  // "-" for none
    std::string kind;
};
// The rows of the samples' manifest.tsv; empty when it cannot be read.
std::vector<SampleRow> ReadSampleManifest();
std::string SamplePath(const std::string& file);
// All of a file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// Whether the sample holds a count under tag 0x00A7 or another maker's tag,
// by its manifest kind; and whether its reference value is one the
// documented layouts show not to be a count (the file then gives none):
// - photo-005.jpg, EOS-1D Mark III (pre-production firmware 5.3.1): its
//   camera information field is documented as valid only for some copies of
//   the body; it holds 0 (count 1) beside a file index of 231.
// - photo-049.hif, ILCE-7CM2: 131072 is 0x10020000 masked to 24 bits, read
//   at 0x3A, where older bodies keep the count; this body's documented field
//   (0x0A) counts mechanical releases only.
bool SampleRecordsCount(const SampleRow& row);
bool ReferenceIsNotACount(const SampleRow& row);

// What a sample gives beside its manifest's reference count, as the current
// samples' README names it for these files: the mechanical shutter's own
// count (photo-049.hif, photo-065/066/067.exv, photo-076.exv). The image
// count one maker keeps instead is named there for photo-050.jpg too, but
// it records 0, which is no count (recorded-zero): none of these files has
// one (imageCount stays for the cases that do).
struct SampleExtra {
    std::optional<std::uint32_t> imageCount;
    std::optional<std::uint32_t> mechanical;
};
SampleExtra ExtraOf(const SampleRow& row);

// The current samples: files from bodies of today, with the values a widely
// used metadata tool reads from them (samples-current/manifest.tsv).
struct CurrentSampleRow {
    std::string file, make, model;
    std::optional<std::uint32_t> count, mechanical, imageCount;
};
std::vector<CurrentSampleRow> ReadCurrentSampleManifest();
std::string CurrentSamplePath(const std::string& file);
