/*
 * Checks how files with the same content are found and merged in the packer's list of source
 * entries. FindTwinFiles gives each entry the index of its first copy, or kNoTwin, and
 * FoldTwinFiles uses such a list to shorten the entries. The first test works on real files in a
 * scratch folder; the second passes made-up entries and a ready list, so it needs no files.
 */
#include "tools/pack/TwinFiles.h"

#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"

#include <gtest/gtest.h>

using pack::kNoTwin;
using pack::SourceEntry;

namespace {

TEST(TwinFiles, a_copy_names_its_first_copy_and_nothing_else_has_a_twin)
{
    testutil::ScratchFolder folder;
    const std::string root = folder.Native();
    const std::string licence = testutil::NoisyBytes(5000, 1);
    std::string other = licence;
    // The change is in the last of the 5000 bytes, so a comparison that stops early would wrongly
    // find a twin.
    other[4999] ^= 1; // the same size, one bit apart
    struct Written {
        const char* name;
        std::string bytes;
    };
    const Written written[] = { { "a", licence }, { "b", other }, { "c", licence }, { "d", licence },
                                { "e", "" },      { "f", "" },    { "g", "x" } };
    std::vector<SourceEntry> entries = { { "", root, true, 0 }, { "/dir", root, true, 0 } };
    for (const Written& w : written) {
        ASSERT_TRUE(testutil::WriteFile(root + "/" + w.name, w.bytes));
        entries.push_back({ std::string("/") + w.name, root + "/" + w.name, false, w.bytes.size() });
    }
    // A part of a file with the licence's size is never anyone's twin.
    SourceEntry part = entries[2];
    // The part keeps the path and size of "/a", so isPart and wholeSize alone set it apart.
    part.isPart = true;
    part.wholeSize = 2 * part.size;
    entries.push_back(part);

    for (unsigned threads : { 1u, 4u }) {
        std::vector<size_t> twins;
        std::string unreadable;
        ASSERT_TRUE(pack::FindTwinFiles(entries, threads, twins, unreadable));
        // Two folders come first, so "/a" has index 2. "/c" and "/d" both name 2, not each other,
        // and the empty files "/e" and "/f" get no twin although they are equal.
        const std::vector<size_t> expected = { kNoTwin, kNoTwin, kNoTwin, kNoTwin, 2, 2, kNoTwin, kNoTwin, kNoTwin, kNoTwin };
        EXPECT_EQ(twins, expected) << threads << " threads";
    }

    // This file was never written. It shares its size of 1 with "/g", so size alone cannot rule
    // out a twin and the bytes have to be read.
    entries.push_back({ "/gone", root + "/gone", false, 1 });
    std::vector<size_t> twins;
    std::string unreadable;
    EXPECT_FALSE(pack::FindTwinFiles(entries, 2, twins, unreadable));
    EXPECT_EQ(unreadable, root + "/gone");
}

} // namespace

TEST(TwinFiles, folding_moves_every_twin_into_its_first_copy_and_keeps_the_order)
{
    std::vector<SourceEntry> entries = { { "", "root", true, 0 },       { "/a", "root/a", false, 5 },
                                         { "/b", "root/b", true, 0 },    { "/b/a", "root/b/a", false, 5 },
                                         { "/b/c", "root/b/c", false, 7 }, { "/z", "root/z", false, 5 } };
    // Entries 3 and 5 point to 1, so 6 - 2 = 4 remain and "/b/c" moves from index 4 to 3.
    pack::FoldTwinFiles(entries, { kNoTwin, kNoTwin, kNoTwin, 1, kNoTwin, 1 });
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].nativePath, "root"); // the entries before the first twin keep their fields
    EXPECT_EQ(entries[1].recordName, "/a");
    // Names and paths are parallel lists in the order of the entries; the same index must mean the
    // same copy.
    EXPECT_EQ(entries[1].copyNames, (std::vector<std::string> { "/b/a", "/z" }));
    EXPECT_EQ(entries[1].copyPaths, (std::vector<std::string> { "root/b/a", "root/z" }));
    EXPECT_EQ(entries[2].recordName, "/b");
    EXPECT_EQ(entries[3].recordName, "/b/c");
    EXPECT_EQ(entries[3].nativePath, "root/b/c");
    EXPECT_TRUE(entries[3].copyNames.empty());
}
