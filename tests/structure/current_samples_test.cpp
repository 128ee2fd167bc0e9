// Real files from today's bodies (samples-current): the structured reading
// gives each the values its manifest records (the count of every release,
// the mechanical count, the image count that can be set back), names the
// body the manifest names, and answers alike when read block by block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/note_bytes.h"
#include "tests/support/test_files.h"

namespace {

TEST(CurrentSamples, ManifestValues) {
    const std::vector<CurrentSampleRow> rows = ReadCurrentSampleManifest();
    ASSERT_EQ(rows.size(), 7u);
    for (const CurrentSampleRow& row : rows) {
        const std::string file = ReadFileBytes(CurrentSamplePath(row.file));
        ASSERT_FALSE(file.empty()) << row.file;
        const StructuredReading reading = tiff_bytes::ReadBytes(file);
        ASSERT_FALSE(row.count && row.imageCount) << row.file;  // one count per file
        EXPECT_EQ(reading.counts.count, row.count ? row.count : row.imageCount) << row.file;
        EXPECT_EQ(reading.counts.countResets, row.imageCount.has_value()) << row.file;
        EXPECT_EQ(reading.counts.mechanical, row.mechanical) << row.file;
        EXPECT_EQ(std::string(reading.camera.make), row.make) << row.file;
        EXPECT_EQ(std::string(reading.camera.model), row.model) << row.file;
        EXPECT_TRUE(note_bytes::ReadInPasses(file) == reading) << row.file;
    }
}

}  // namespace
