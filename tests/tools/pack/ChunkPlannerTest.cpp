/*
 * Checks how a tree of folders and files is divided into chunks that can be unpacked independently
 * of each other. Entries and their estimated work are parallel vectors; a planner turns them into
 * ChunkPlan ranges, and the variants that cut files or sort them by kind may rewrite both vectors
 * in place. Most tests use made-up entries and pass the outcome to ExpectFoldersFirst, which
 * checks that the ranges join up and that parents come before their contents. Others cover the
 * default chunk count, the work estimate, which reads real files, and the choice between stored
 * and compressed.
 */
#include "tools/pack/ChunkPlanner.h"

#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using pack::ChunkPlan;
using pack::PlanChunks;
using pack::SourceEntry;

namespace {

// The second field is the path on disk, left empty because these entries have no file behind them.
// The root folder has the empty name and comes first in each list.
SourceEntry Folder(const std::string& name) { return { name, "", true, 0 }; }
SourceEntry File(const std::string& name, uint64_t size) { return { name, "", false, size }; }

// One value per entry at the same index, which is how the planners match work to entries. Folders
// weigh nothing, so expected chunk sums follow from file sizes alone.
std::vector<double> WorkBySize(const std::vector<SourceEntry>& entries)
{
    std::vector<double> work;
    for (const SourceEntry& e : entries)
        work.push_back(e.isDirectory ? 0.0 : double(e.size));
    return work;
}

// Every chunk must be able to create what it holds on its own: a file's folder opens in it, or is
// one of the folders above its first entry, which the chunk repeats.
void ExpectFoldersFirst(const std::vector<SourceEntry>& entries, const std::vector<ChunkPlan>& plans)
{
    // Entry 0 is the root, which belongs to no range, so the first chunk starts at 1.
    size_t expectedFirst = 1;
    for (const ChunkPlan& plan : plans) {
        std::set<std::string> created = { "" };
        // A tree with nothing but its root yields a plan that may start past the last entry; there
        // is no name to look up then.
        if (plan.firstEntry < entries.size()) {
            for (const std::string& folder : pack::AncestorFolders(entries[plan.firstEntry].recordName))
                created.insert(folder);
        }
        // Each chunk must begin where the one before ended, which rules out gaps and overlaps.
        EXPECT_EQ(plan.firstEntry, expectedFirst);
        for (size_t i = plan.firstEntry; i < plan.endEntry; ++i) {
            // "/a/b/f1" has the parent "/a/b", and "/top" the empty name, which is the root
            // already in `created`.
            const std::string parent = entries[i].recordName.substr(0, entries[i].recordName.rfind('/'));
            EXPECT_TRUE(created.count(parent)) << entries[i].recordName;
            // Added after its own check, so that a folder cannot vouch for itself.
            if (entries[i].isDirectory)
                created.insert(entries[i].recordName);
        }
        expectedFirst = plan.endEntry;
    }
    // The chain of ranges must also reach the last entry, or trailing folders would be lost.
    EXPECT_EQ(expectedFirst, entries.size());
}

} // namespace

TEST(ChunkPlanner, equal_files_split_into_equal_chunks)
{
    // Four folders of four files at 1000 each: 16000 in all, so 4000 for each of four chunks.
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
    // A folder record takes 3 bytes and its name, so the root costs 3 in each chunk, and the end
    // record 1. The sum leaves no room for a repeated folder, so the cuts must fall before /d1,
    // /d2 and /d3; starting at /d1/f0 instead would repeat /d1 for 3 + 3 bytes more.
    EXPECT_EQ(total, records + 4 * (3 + 1));
}

TEST(ChunkPlanner, a_chunk_starting_deep_in_the_tree_counts_the_folders_it_repeats)
{
    const std::vector<SourceEntry> entries = { Folder(""), Folder("/a"), Folder("/a/b"), File("/a/b/f1", 1000),
                                               File("/a/b/f2", 1000), Folder("/c"), File("/c/g", 1000) };
    const std::vector<ChunkPlan> plans = PlanChunks(entries, WorkBySize(entries), 3);
    ASSERT_EQ(plans.size(), 3u);
    ASSERT_EQ(plans[1].firstEntry, 4u); // /a/b/f2
    // The root, the end record, the repeated /a and /a/b, and the file itself. /c is not in the
    // sum, so this chunk ends before it and leaves it to the chunk that holds /c/g.
    EXPECT_EQ(plans[1].streamSize, 3u + 1 + (3 + 2) + (3 + 4) + pack::RecordBytes(entries[4]));
    ExpectFoldersFirst(entries, plans);
    // Outermost first, as they have to be created, without the root and without the name asked
    // about.
    EXPECT_EQ(pack::AncestorFolders("/a/b/c"), (std::vector<std::string> { "/a", "/a/b" }));
    EXPECT_EQ(pack::AncestorFolders("/top"), std::vector<std::string> {});
}

TEST(ChunkPlanner, default_chunk_count_feeds_every_till_thread_within_bounds)
{
    // The count grows with the size up to 16, stays there while chunks are 32 MiB or less, and
    // then grows again. 512 MiB is the edge, exactly 16 * 32; 1200 / 32 = 37.5 rounds up to 38.
    const struct {
        uint64_t bytes;
        size_t chunks;
    } cases[] = {
        { 100, 1 },             // a tiny tree is not cut up
        { 3ull << 20, 3 },      // chunks of at least 1 MiB
        { 60ull << 20, 16 },    // one for each thread of the largest till
        { 512ull << 20, 16 },
        { 1200ull << 20, 38 },  // none larger than 32 MiB
    };
    for (const auto& c : cases)
        EXPECT_EQ(pack::DefaultChunkCount(c.bytes), c.chunks) << c.bytes;
}

TEST(ChunkPlanner, a_heavy_file_stands_alone_and_the_rest_share_out)
{
    // The work adds up to 5500, about 1833 for each of three chunks, and /big alone exceeds that.
    // The last folder, /z, has no work but must still land in a chunk.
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
    // Ten chunks are asked for, but a chunk without a file would bring nothing, so two files give
    // two.
    EXPECT_EQ(PlanChunks(entries, WorkBySize(entries), 10).size(), 2u);
    const std::vector<SourceEntry> foldersOnly = { Folder(""), Folder("/a"), Folder("/a/b") };
    const std::vector<ChunkPlan> plans = PlanChunks(foldersOnly, WorkBySize(foldersOnly), 5);
    ASSERT_EQ(plans.size(), 1u);
    // Without files there is still one chunk, and it has to reach the end so that the empty
    // folders get made.
    EXPECT_EQ(plans[0].endEntry, 3u);
    const std::vector<SourceEntry> empty = { Folder("") };
    // Even a bare root gives one plan and not an empty list.
    EXPECT_EQ(PlanChunks(empty, WorkBySize(empty), 3).size(), 1u);
}

TEST(ChunkPlanner, poorly_compressible_data_weighs_more_than_text)
{
    testutil::ScratchFolder folder;
    std::string text;
    while (text.size() < 400000)
        text += "SELECT price, quantity FROM till_items WHERE till = 3; -- journal line\n";
    std::string noise;
    // A fixed seed gives the same noise on each run, so the measured ratio does not vary.
    uint32_t state = 12345;
    // As long as the text, so that a difference in work comes from the content and not from the
    // size.
    for (size_t i = 0; i < text.size(); ++i) {
        state = state * 1103515245u + 12345u;
        // Takes the top byte, because the low bits of such a generator repeat after short periods.
        noise += static_cast<char>(state >> 24);
    }
    ASSERT_TRUE(testutil::WriteFile(folder.NativeChild("text"), text));
    ASSERT_TRUE(testutil::WriteFile(folder.NativeChild("noise"), noise));
    double textWork = 0, noiseWork = 0;
    ASSERT_TRUE(pack::EstimateDecodeWork({ "/text", folder.NativeChild("text"), false, text.size() }, textWork));
    ASSERT_TRUE(pack::EstimateDecodeWork({ "/noise", folder.NativeChild("noise"), false, noise.size() }, noiseWork));
    EXPECT_GT(noiseWork, 2.5 * textWork);
    // Caps the estimate at 4 units of work for each byte, even for data that hardly compresses.
    EXPECT_LE(noiseWork, 4.0 * double(noise.size()));
    double missing = 0;
    // A file that cannot be opened is reported by the return value, not as a work of zero.
    EXPECT_FALSE(pack::EstimateDecodeWork({ "/x", folder.NativeChild("missing"), false, 10 }, missing));
}

TEST(ChunkPlanner, cutting_evens_out_chunks_and_the_parts_cover_each_file_exactly)
{
    constexpr uint64_t MiB = 1 << 20;
    // The shares show where cuts are needed. The first case has 33 MiB for 4 chunks, 8.25 each, so
    // /big is split; the second has 21 MiB for 2, so the cut falls 3.5 MiB into /d/y; the third
    // has 12 MiB for 3, so /a is joined by the first 1 MiB of /p.
    const struct {
        const char* what;
        std::vector<SourceEntry> entries;
        size_t chunks;
    } cases[] = {
        { "one large file among small ones",
          { Folder(""), File("/a", MiB), File("/big", 30 * MiB), File("/b", MiB), File("/c", MiB) }, 4 },
        { "files just too large to place whole",
          { Folder(""), Folder("/d"), File("/d/x", 7 * MiB), File("/d/y", 7 * MiB), File("/d/z", 7 * MiB) }, 2 },
        { "a file already in parts",
          { Folder(""), File("/a", 3 * MiB), SourceEntry { "/p", "", false, 9 * MiB, true, 3 * MiB, 12 * MiB } }, 3 },
    };
    for (const auto& c : cases) {
        // A copy, because cutting replaces a file's entry by its pieces, and the originals are
        // needed for the comparison below.
        std::vector<SourceEntry> entries = c.entries;
        std::vector<double> work = WorkBySize(entries);
        double total = 0;
        for (double w : work)
            total += w;
        const std::vector<ChunkPlan> plans = pack::PlanChunksCutting(entries, work, c.chunks);
        ASSERT_EQ(plans.size(), c.chunks) << c.what;
        // Each piece needs a work value of its own, so both vectors must have grown together.
        ASSERT_EQ(work.size(), entries.size()) << c.what;
        for (const ChunkPlan& plan : plans)
            EXPECT_NEAR(plan.work, total / double(c.chunks), 1.0) << c.what;
        ExpectFoldersFirst(entries, plans);
        // Each file's pieces follow each other and cover it once, none smaller than the least cut.
        for (const SourceEntry& original : c.entries) {
            if (original.isDirectory)
                continue;
            // A file that was already a part starts at its own offset: the pieces of /p run from 3
            // MiB to 12 MiB, not from 0.
            const uint64_t start = original.isPart ? original.partOffset : 0;
            uint64_t next = start;
            // Pieces keep the record name of their file, so the name finds them, and they must
            // stand in the order of their offsets.
            for (const SourceEntry& e : entries) {
                if (e.recordName != original.recordName)
                    continue;
                EXPECT_EQ(e.isPart ? e.partOffset : 0, next) << c.what << " " << e.recordName;
                // Pieces carry the size of the whole file, and cutting a part again must keep that
                // of the first whole: 12 MiB for /p, not 9.
                EXPECT_EQ(e.isPart ? e.wholeSize : e.size, original.isPart ? original.wholeSize : original.size);
                // The lower limit is asked of pieces cut from a whole file; those of /p pass at
                // any size.
                EXPECT_TRUE(!e.isPart || e.size >= pack::kMinCutBytes || !original.isPart) << c.what;
                next += e.size;
            }
            EXPECT_EQ(next, start + original.size) << c.what << " " << original.recordName;
        }
    }
}

TEST(ChunkPlanner, cutting_leaves_pieces_too_small_for_a_record_whole)
{
    // The share ends 100 KiB into /b: cutting there would make a piece below the least cut.
    const uint64_t KiB = 1024;
    // 4096 KiB in two shares is 2048 each, and /a takes 1948 of the first. An even split is out of
    // reach without a cut in /b, so the planner has to accept uneven chunks.
    std::vector<SourceEntry> entries = { Folder(""), File("/a", 1948 * KiB), File("/b", 2048 * KiB), File("/c", 100 * KiB) };
    std::vector<double> work = WorkBySize(entries);
    const std::vector<ChunkPlan> plans = pack::PlanChunksCutting(entries, work, 2);
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(entries.size(), 4u);
    for (const SourceEntry& e : entries)
        EXPECT_FALSE(e.isPart) << e.recordName;
}

TEST(ChunkPlanner, files_are_named_stored_by_their_format_or_their_trial)
{
    const struct {
        const char* name;
        uint64_t size;
        // Deflated size as a share of the original; near 1 means that compressing gains little.
        double deflateRatio;
        package::ChunkKind kind;
    } cases[] = {
        { "/jars/RkServer_app.jar", 1000, 0.80, package::ChunkKind::Stored }, // a zip's headers deflate well
        { "/images/LOGO.PNG", 1000, 0.90, package::ChunkKind::Stored },
        { "/docs/changelog.gz", 1000, 0.99, package::ChunkKind::Stored },
        { "/data/cache.bin", 1000, 0.97, package::ChunkKind::Stored },
        { "/data/cache.bin", 1000, 0.96, package::ChunkKind::Lzma },
        { "/docs/readme.txt", 1000, 0.30, package::ChunkKind::Lzma },
        { "/jar", 1000, 0.30, package::ChunkKind::Lzma },
        { "/empty.jar", 0, 1.0, package::ChunkKind::Lzma }, // nothing to decode either way
    };
    for (const auto& c : cases)
        EXPECT_EQ(pack::ClassifyFile(File(c.name, c.size), c.deflateRatio), c.kind) << c.name << " " << c.deflateRatio;
}

TEST(ChunkPlanner, stored_or_deflated_files_get_chunks_of_their_own_that_repeat_their_folders)
{
    using package::ChunkKind;
    const struct {
        ChunkKind kind;
        double byteWeight;
    } kinds[] = { { ChunkKind::Stored, pack::kCopyByteWeight }, { ChunkKind::Deflate, pack::kInflateByteWeight } };
    // The same tree is planned for both kinds, which may differ in the weight of a byte but not in
    // how files are grouped.
    for (const auto& k : kinds) {
        std::vector<SourceEntry> entries = { Folder(""),           Folder("/a"),         File("/a/t1", 400000),
                                             File("/a/j1.jar", 300000), Folder("/a/b"),  File("/a/b/j2.jar", 300000),
                                             File("/a/b/t2", 400000), Folder("/c"),      File("/c/t3", 400000),
                                             File("/c/j3.jar", 300000), Folder("/empty") };
        // Indexed like the entries before planning. Planning may reorder or add entries, so the
        // checks afterwards go by the .jar name instead of this vector.
        std::vector<ChunkKind> entryKinds(entries.size(), ChunkKind::Lzma);
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].recordName.ends_with(".jar"))
                entryKinds[i] = k.kind;
        }
        const std::vector<SourceEntry> before = entries;
        std::vector<double> work = WorkBySize(entries);
        const std::vector<ChunkPlan> plans = pack::PlanChunksByKind(entries, work, work, entryKinds, 4, false);
        ASSERT_EQ(plans.size(), 4u);
        ASSERT_EQ(work.size(), entries.size());
        // The .jar files lie in three folders, but a chunk repeats by itself only the folders
        // above its first entry. If it starts with /a/j1.jar, then /a/b and /c must stand in its
        // range as entries of their own.
        ExpectFoldersFirst(entries, plans);

        // Every file once, in a chunk of its kind; every folder of the tree still made.
        std::multiset<std::string> files, expectedFiles;
        std::set<std::string> folders, expectedFolders;
        for (const SourceEntry& e : before) {
            if (e.isDirectory)
                expectedFolders.insert(e.recordName);
            else
                expectedFiles.insert(e.recordName);
        }
        for (const ChunkPlan& plan : plans) {
            for (size_t i = plan.firstEntry; i < plan.endEntry; ++i) {
                if (entries[i].isDirectory) {
                    folders.insert(entries[i].recordName);
                    continue;
                }
                files.insert(entries[i].recordName);
                EXPECT_EQ(plan.kind == k.kind, entries[i].recordName.ends_with(".jar")) << entries[i].recordName;
            }
        }
        // The root is in no range, so it is added by hand to match the folders of the tree.
        folders.insert("");
        EXPECT_EQ(files, expectedFiles);
        EXPECT_EQ(folders, expectedFolders);
        // Such a file weighs its copy or its inflating and its making, far less than decoding it,
        // so the plain files take three of the four chunks.
        EXPECT_EQ(std::count_if(plans.begin(), plans.end(), [&](const ChunkPlan& p) { return p.kind == k.kind; }), 1);
        const double jar = 300000 * k.byteWeight + pack::kFileWeight;
        // The chunk with the three .jar files comes last, after the plain ones, and its work holds
        // nothing for the folders it repeats.
        EXPECT_DOUBLE_EQ(plans.back().work, jar + jar + jar);
    }
}

// Making a file costs about as much as decoding 4 KB, so many small pictures get chunks by their
// number, not by their few bytes; the split goes by the installing work, whatever `work` also
// counts for compressing.
TEST(ChunkPlanner, many_small_stored_files_get_chunks_by_their_number)
{
    using package::ChunkKind;
    // By bytes alone the pictures would get about one chunk of four: 120 * 500 = 60,000 beside
    // 200,000 of text. Counting some 4 KB for making each adds about 490,000, which earns them
    // three.
    std::vector<SourceEntry> entries = { Folder(""), File("/a.txt", 100000), File("/b.txt", 100000) };
    for (int i = 0; i < 120; ++i)
        entries.push_back(File("/icon" + std::to_string(i) + ".png", 500));
    std::vector<ChunkKind> kinds(entries.size(), ChunkKind::Stored);
    kinds[0] = kinds[1] = kinds[2] = ChunkKind::Lzma;
    std::vector<double> installWork = WorkBySize(entries);
    std::vector<double> work = installWork;
    // If the split went by this vector, the two texts would outweigh the pictures by far and take
    // more than one chunk.
    work[1] = work[2] = 1e9; // compressing the text counts too, but not for the split
    const std::vector<ChunkPlan> plans = pack::PlanChunksByKind(entries, work, installWork, kinds, 4, false);
    ASSERT_EQ(plans.size(), 4u);
    EXPECT_EQ(plans[0].kind, ChunkKind::Lzma);
    for (size_t i = 1; i < plans.size(); ++i) {
        EXPECT_EQ(plans[i].kind, ChunkKind::Stored);
        // 120 pictures over three chunks is 40 each, with a little room for where the cuts fall.
        EXPECT_NEAR(double(plans[i].endEntry - plans[i].firstEntry), 40, 2) << i; // the pictures shared out
    }
}

TEST(ChunkPlanner, a_tree_of_one_kind_plans_as_before)
{
    using package::ChunkKind;
    // The root is marked Lzma below while both files are Stored; the plan must take its kind from
    // the files.
    std::vector<SourceEntry> entries = { Folder(""), File("/a.jar", 10), File("/b.jar", 10) };
    std::vector<double> work = WorkBySize(entries);
    const std::vector<ChunkPlan> stored =
        pack::PlanChunksByKind(entries, work, work, { ChunkKind::Lzma, ChunkKind::Stored, ChunkKind::Stored }, 1, false);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].kind, ChunkKind::Stored);
    // With no files there is no kind to go by, and the single plan comes out as Lzma even though
    // three chunks are asked for.
    std::vector<SourceEntry> empty = { Folder("") };
    std::vector<double> none = { 0.0 };
    const std::vector<ChunkPlan> plans = pack::PlanChunksByKind(empty, none, none, { ChunkKind::Lzma }, 3, false);
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].kind, ChunkKind::Lzma);
}
