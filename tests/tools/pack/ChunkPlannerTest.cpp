#include "tools/pack/ChunkPlanner.h"

#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"

#include <gtest/gtest.h>

#include <set>

using pack::ChunkPlan;
using pack::PlanChunks;
using pack::SourceEntry;

namespace {

SourceEntry Folder(const std::string& name) { return { name, "", true, 0 }; }
SourceEntry File(const std::string& name, uint64_t size) { return { name, "", false, size }; }

std::vector<double> WorkBySize(const std::vector<SourceEntry>& entries)
{
    std::vector<double> work;
    for (const SourceEntry& e : entries)
        work.push_back(e.isDirectory ? 0.0 : double(e.size));
    return work;
}

// Every chunk must be able to create what it holds: a file's folder opens in it or in an earlier one.
void ExpectFoldersFirst(const std::vector<SourceEntry>& entries, const std::vector<ChunkPlan>& plans)
{
    std::set<std::string> created = { "" };
    size_t expectedFirst = 1;
    for (const ChunkPlan& plan : plans) {
        EXPECT_EQ(plan.firstEntry, expectedFirst);
        for (size_t i = plan.firstEntry; i < plan.endEntry; ++i) {
            const std::string parent = entries[i].recordName.substr(0, entries[i].recordName.rfind('/'));
            EXPECT_TRUE(created.count(parent)) << entries[i].recordName;
            if (entries[i].isDirectory)
                created.insert(entries[i].recordName);
        }
        expectedFirst = plan.endEntry;
    }
    EXPECT_EQ(expectedFirst, entries.size());
}

} // namespace

TEST(ChunkPlanner, equal_files_split_into_equal_chunks)
{
    std::vector<SourceEntry> entries = { Folder("") };
    for (int d = 0; d < 4; ++d) {
        entries.push_back(Folder("/d" + std::to_string(d)));
        for (int f = 0; f < 4; ++f)
            entries.push_back(File("/d" + std::to_string(d) + "/f" + std::to_string(f), 1000));
    }
    const std::vector<ChunkPlan> plans = PlanChunks(entries, WorkBySize(entries), 4);
    ASSERT_EQ(plans.size(), 4u);
    for (const ChunkPlan& plan : plans)
        EXPECT_DOUBLE_EQ(plan.work, 4000.0);
    ExpectFoldersFirst(entries, plans);
    // Stream sizes add up to each chunk's records plus its own folder and end records.
    uint64_t total = 0;
    for (const ChunkPlan& plan : plans)
        total += plan.streamSize;
    uint64_t records = 0;
    for (size_t i = 1; i < entries.size(); ++i)
        records += pack::RecordBytes(entries[i]);
    EXPECT_EQ(total, records + 4 * (3 + 1));
}

TEST(ChunkPlanner, a_heavy_file_stands_alone_and_the_rest_share_out)
{
    const std::vector<SourceEntry> entries = { Folder(""),         File("/a", 100), File("/big", 5000), File("/b", 100),
                                               File("/c", 100),    File("/d", 100), File("/e", 100),    Folder("/z") };
    const std::vector<ChunkPlan> plans = PlanChunks(entries, WorkBySize(entries), 3);
    ASSERT_EQ(plans.size(), 3u);
    EXPECT_DOUBLE_EQ(plans[1].work, 5000.0); // cut before and after the big file
    ExpectFoldersFirst(entries, plans);
}

TEST(ChunkPlanner, never_more_chunks_than_files)
{
    const std::vector<SourceEntry> entries = { Folder(""), File("/a", 10), Folder("/b"), File("/b/c", 10) };
    EXPECT_EQ(PlanChunks(entries, WorkBySize(entries), 10).size(), 2u);
    const std::vector<SourceEntry> foldersOnly = { Folder(""), Folder("/a"), Folder("/a/b") };
    const std::vector<ChunkPlan> plans = PlanChunks(foldersOnly, WorkBySize(foldersOnly), 5);
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].endEntry, 3u);
    const std::vector<SourceEntry> empty = { Folder("") };
    EXPECT_EQ(PlanChunks(empty, WorkBySize(empty), 3).size(), 1u);
}

TEST(ChunkPlanner, poorly_compressible_data_weighs_more_than_text)
{
    testutil::ScratchFolder folder;
    std::string text;
    while (text.size() < 400000)
        text += "SELECT price, quantity FROM till_items WHERE till = 3; -- journal line\n";
    std::string noise;
    uint32_t state = 12345;
    for (size_t i = 0; i < text.size(); ++i) {
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 24);
    }
    ASSERT_TRUE(testutil::WriteFile(folder.NativeChild("text"), text));
    ASSERT_TRUE(testutil::WriteFile(folder.NativeChild("noise"), noise));
    double textWork = 0, noiseWork = 0;
    ASSERT_TRUE(pack::EstimateDecodeWork({ "/text", folder.NativeChild("text"), false, text.size() }, textWork));
    ASSERT_TRUE(pack::EstimateDecodeWork({ "/noise", folder.NativeChild("noise"), false, noise.size() }, noiseWork));
    EXPECT_GT(noiseWork, 2.5 * textWork);
    EXPECT_LE(noiseWork, 4.0 * double(noise.size()));
    double missing = 0;
    EXPECT_FALSE(pack::EstimateDecodeWork({ "/x", folder.NativeChild("missing"), false, 10 }, missing));
}
