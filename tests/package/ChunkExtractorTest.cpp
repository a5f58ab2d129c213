#include "package/ChunkExtractor.h"

#include "common/ByteOrder.h"
#include "common/FileSystem.h"
#include "install/ProgressBarAdapters.h"
#include "package/ChunkDecompressor.h"
#include "package/PackageFile.h"
#include "package/RecordUnpacker.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/RecordingProgressBar.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"
#include "tools/pack/RecordStreamBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>
#include <memory>
#include <string>
#include <vector>

using pack::RecordStreamBuilder;

namespace {

// Counts the units it is given; the calling thread is the only one that may report.
class CountingSink final : public package::ProgressSink {
public:
    void Advance(int32_t units) override
    {
        EXPECT_GE(units, 0);
        total += units;
        ++reports;
    }
    // Plain integers without a lock, which is sound only while reports come from one thread; a
    // worker calling Advance by itself would race here.
    int64_t total = 0;
    int reports = 0;
};

void AddText(RecordStreamBuilder& b, const std::string& name, const std::string& text)
{
    b.AddFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Each stream opens with the product folder and closes with the end record.
std::vector<uint8_t> Stream(const std::vector<std::pair<std::string, std::string>>& records)
{
    RecordStreamBuilder b;
    b.AddDirectory("");
    for (const auto& [name, content] : records) {
        // The trailing slash is this helper's own mark for a folder and is cut off before the
        // record is made: "/bin/" is added as the folder "/bin" and its content is ignored. A name
        // must not be empty, because back() needs a character.
        if (name.back() == '/')
            b.AddDirectory(name.substr(0, name.size() - 1));
        else
            AddText(b, name, content);
    }
    b.End();
    return b.Bytes();
}

class ChunkExtractorTest : public ::testing::Test {
protected:
    // Writes an installer of the given streams, one chunk each.
    // `damagedFrom` is where in the damaged chunk the damage starts, as a share of its size.
    void WritePackage(const std::vector<std::vector<uint8_t>>& streams, bool independent, int damagedChunk = -1,
                      double damagedFrom = 0)
    {
        std::vector<std::vector<uint8_t>> chunks;
        int32_t total = 0;
        for (const std::vector<uint8_t>& stream : streams) {
            chunks.push_back(testutil::MakeChunk(stream, { .level = 1, .dictionarySize = 1 << 16 }));
            // Adds up the unpacked sizes, not the compressed ones. The largest set of streams in
            // these tests comes to about 14 million bytes, well within an int32_t.
            total += int32_t(stream.size());
        }
        if (damagedChunk >= 0) {
            std::vector<uint8_t>& chunk = chunks[size_t(damagedChunk)];
            // Changes every seventh byte from the starting point to the end. Starting no earlier
            // than byte 20 keeps the 9-byte header whole, so the chunk still states its true size
            // and the damage shows only while decoding. With a share of 0.66, a chunk of 300000
            // bytes is damaged from byte 198000 on.
            for (size_t i = std::max<size_t>(20, size_t(damagedFrom * double(chunk.size()))); i < chunk.size(); i += 7)
                chunk[i] ^= 0x5A;
        }
        pack::PackageParts parts = testutil::SimpleParts(std::move(chunks));
        parts.totalUnpacked = total;
        // The flag declares that no chunk relies on folders made by another one. Without it the
        // extractor has to keep to chunk order when it unpacks.
        parts.postInstallFlags = 3 | (independent ? package::kFlagIndependentChunks : 0);
        ASSERT_TRUE(testutil::WritePackageFile(m_folder.NativeChild("setup.exe"), parts));
        m_package = package::PackageFile::Open((m_folder.Ansi() + "setup.exe").c_str());
        ASSERT_TRUE(m_package);
    }

    // The reference: every chunk decoded, then unpacked, one after another.
    int Sequential(const std::string& target, int64_t& units)
    {
        // Has to be alive before the first decode, since the units handed back at the end are the
        // sum of what it recorded during the loop.
        testutil::RecordingProgressBar bar;
        int result = package::kExtractOk;
        // Stops at the first chunk that fails, so later chunks leave nothing in the target and add
        // no units.
        for (int32_t i = 0; i < m_package->ChunkCount() && result == package::kExtractOk; ++i) {
            std::unique_ptr<PayloadChunk> chunk = m_package->ReadChunk(i);
            // The whole chunk is decoded before its first record is looked at. Damage anywhere in
            // a chunk therefore gives the decode result, even when an earlier record could not
            // have been unpacked either; the parallel extraction is held to the same rule.
            std::unique_ptr<uint8_t[]> decoded = DecompressChunk(chunk->data.get(), chunk->size);
            if (!decoded)
                result = package::kExtractDecodeFailed;
            else if (UnpackRecords(decoded.get(), size_t(ChunkUnpackedSize(chunk->data.get(), chunk->size)),
                                   (m_folder.Ansi() + target + "\\").c_str(), true) != kUnpackOk)
                result = package::kExtractUnpackFailed;
        }
        units = bar.Sum();
        return result;
    }

    package::ExtractOutcome Parallel(const std::string& target, CountingSink& sink, package::ExtractOptions options)
    {
        return package::ExtractChunks(*m_package, (m_folder.Ansi() + target + "\\").c_str(), true, sink, options);
    }

    // Declared before m_package and so destroyed after it: the package object goes before the
    // folder that holds its file.
    testutil::ScratchFolder m_folder;
    std::unique_ptr<package::PackageFile> m_package;
};

// Options that exercise the scheduler: one thread, many threads, and a budget so small that
// every chunk runs alone.
const package::ExtractOptions kSchedules[] = { { 1, package::kDefaultDecodeBudget },
                                               { 8, package::kDefaultDecodeBudget },
                                               { 8, 1 } };

// Six chunks that can be unpacked in any order. File names and contents differ by chunk number, so
// a chunk that is lost or mixed up with another shows in the tree comparison, and the empty file
// covers a record without content.
std::vector<std::vector<uint8_t>> IndependentStreams()
{
    std::vector<std::vector<uint8_t>> streams;
    for (int c = 0; c < 6; ++c) {
        const std::string n = std::to_string(c);
        // Every chunk repeats the folders its files need; the large file spans many passes.
        streams.push_back(Stream({ { "/bin/", "" },
                                   { "/bin/tool" + n + ".exe", testutil::NoisyBytes(300000 + 1000 * c, c) },
                                   { "/data/", "" },
                                   { "/data/sub/", "" },
                                   { "/data/sub/empty" + n, "" },
                                   { "/data/readme" + n + ".txt", std::string(2000000, char('a' + c)) } }));
    }
    return streams;
}

} // namespace

TEST_F(ChunkExtractorTest, independent_chunks_give_the_sequential_tree_progress_and_result)
{
    WritePackage(IndependentStreams(), true);
    int64_t sequentialUnits = 0;
    ASSERT_EQ(Sequential("seq", sequentialUnits), package::kExtractOk);
    for (const package::ExtractOptions& options : kSchedules) {
        // Each schedule starts from an empty target; a file left by the previous one could
        // otherwise hide that this one failed to write it.
        testutil::RemoveTree(m_folder.NativeChild("par"));
        CountingSink sink;
        const package::ExtractOutcome outcome = Parallel("par", sink, options);
        EXPECT_EQ(outcome.code, package::kExtractOk);
        // The units depend on the data alone, so one thread, eight threads and the tiny budget
        // must all reach the total of the sequential run.
        EXPECT_EQ(sink.total, sequentialUnits) << options.threads;
        EXPECT_GT(sink.reports, 0);
        EXPECT_EQ(testutil::CompareTrees(m_folder.NativeChild("seq"), m_folder.NativeChild("par")),
                  std::vector<std::string> {});
    }
}

TEST_F(ChunkExtractorTest, chunks_of_another_writer_are_unpacked_in_chunk_order)
{
    // Chunk 0 creates the folders; later chunks fill them without repeating their records.
    std::vector<std::vector<uint8_t>> streams = { Stream({ { "/a/", "" }, { "/a/b/", "" } }) };
    for (int c = 1; c < 6; ++c)
        streams.push_back(Stream({ { "/a/b/f" + std::to_string(c), testutil::NoisyBytes(200000, c) },
                                   { "/a/f" + std::to_string(c), std::string(1000, 'x') } }));
    // Without the flag, files of chunks 1 to 5 go into folders that only chunk 0 creates.
    // Unpacking one of them before chunk 0 would find no "/a/b" to write into.
    WritePackage(streams, false);
    int64_t sequentialUnits = 0;
    ASSERT_EQ(Sequential("seq", sequentialUnits), package::kExtractOk);
    for (const package::ExtractOptions& options : kSchedules) {
        testutil::RemoveTree(m_folder.NativeChild("par"));
        CountingSink sink;
        EXPECT_EQ(Parallel("par", sink, options).code, package::kExtractOk);
        EXPECT_EQ(sink.total, sequentialUnits);
        EXPECT_EQ(testutil::CompareTrees(m_folder.NativeChild("seq"), m_folder.NativeChild("par")),
                  std::vector<std::string> {});
    }
}

TEST_F(ChunkExtractorTest, damaged_chunk_in_the_middle_stops_with_the_decode_result)
{
    for (bool independent : { true, false }) {
        // Chunk 2 is damaged from byte 20 on. Both kinds of package are tried, because the failing
        // chunk must be reported alike whether or not the chunks may be unpacked out of order.
        WritePackage(IndependentStreams(), independent, 2);
        int64_t sequentialUnits = 0;
        EXPECT_EQ(Sequential("seq", sequentialUnits), package::kExtractDecodeFailed);
        for (const package::ExtractOptions& options : kSchedules) {
            CountingSink sink;
            const package::ExtractOutcome outcome = Parallel("par", sink, options);
            EXPECT_EQ(outcome.code, package::kExtractDecodeFailed);
            EXPECT_EQ(outcome.failedChunk, 2);
            // The chunks before the damaged one are complete.
            for (int c = 0; c < 2; ++c) {
                std::string content;
                EXPECT_TRUE(testutil::ReadFile(m_folder.NativeChild("par/data/readme" + std::to_string(c) + ".txt"),
                                               content));
                EXPECT_EQ(content.size(), 2000000u);
            }
        }
        testutil::RemoveTree(m_folder.NativeChild("par"));
        // The next round runs Sequential into this folder again, so it has to be gone before the
        // loop goes on.
        ASSERT_TRUE(testutil::RemoveTree(m_folder.NativeChild("seq")));
    }
}

TEST_F(ChunkExtractorTest, folder_that_cannot_be_made_gives_the_unpack_result_and_names_it)
{
    WritePackage(IndependentStreams(), true);
    ASSERT_TRUE(testutil::MakeFolders(m_folder.Native(), "par"));
    // A plain file now has the name of the folder "/data", which every chunk asks for. The target
    // is kept between the schedules so that this file stays in place.
    ASSERT_TRUE(testutil::WriteFile(m_folder.NativeChild("par/data"), "in the way"));
    for (const package::ExtractOptions& options : kSchedules) {
        CountingSink sink;
        const package::ExtractOutcome outcome = Parallel("par", sink, options);
        EXPECT_EQ(outcome.code, package::kExtractUnpackFailed);
        // All six chunks run into the same obstacle, and with eight threads a later one may meet
        // it first. The outcome still has to name the lowest chunk, as a sequential run would.
        EXPECT_EQ(outcome.failedChunk, 0);
        // The record's name brings its own forward slash, so the reported path is "par" followed
        // by "/data", without the backslash that Parallel puts after the target.
        EXPECT_EQ(outcome.failedPath, m_folder.Ansi() + "par/data");
    }
}

TEST_F(ChunkExtractorTest, chunk_whose_records_fail_before_its_damage_gives_the_decode_result_as_in_sequence)
{
    // The folder is blocked by a file at once; the damage lies in the last third of the chunk.
    const std::vector<std::vector<uint8_t>> streams = {
        Stream({ { "/data/", "" }, { "/data/x.bin", testutil::NoisyBytes(400000, 7) } }),
        Stream({ { "/more/", "" }, { "/more/y.txt", std::string(5000, 'y') } }),
    };
    for (bool independent : { true, false }) {
        // The blocked folder is the second record of chunk 0, long before the damage. An extractor
        // that unpacks while it decodes meets the unpack failure first, and must still decode on
        // to the damage to give the result Sequential gives.
        WritePackage(streams, independent, 0, 0.66);
        for (const char* target : { "seq", "par" }) {
            ASSERT_TRUE(testutil::MakeFolders(m_folder.Native(), target));
            ASSERT_TRUE(testutil::WriteFile(m_folder.NativeChild(std::string(target) + "/data"), "in the way"));
        }
        // Both targets were blocked in the same way above, so this run shows that damage outranks
        // the blocked folder before the schedules are held to it.
        int64_t sequentialUnits = 0;
        ASSERT_EQ(Sequential("seq", sequentialUnits), package::kExtractDecodeFailed);
        for (const package::ExtractOptions& options : kSchedules) {
            CountingSink sink;
            const package::ExtractOutcome outcome = Parallel("par", sink, options);
            EXPECT_EQ(outcome.code, package::kExtractDecodeFailed) << independent << " " << options.threads;
            EXPECT_EQ(outcome.failedChunk, 0);
        }
        testutil::RemoveTree(m_folder.NativeChild("par"));
        testutil::RemoveTree(m_folder.NativeChild("seq"));
    }
}

TEST_F(ChunkExtractorTest, chunks_cancelled_by_a_failure_leave_the_earlier_chunks_room_to_run)
{
    // Started largest first: chunk 2 (fails at once), chunk 4 (after the failure: cancelled), then
    // chunks 1, 3 and 0, which come before the failure and must still run. A cancelled chunk once
    // gave back memory it had never taken, and the smaller chunks after it waited for ever.
    const std::vector<std::vector<uint8_t>> streams = {
        Stream({ { "/c0/", "" }, { "/c0/f", testutil::NoisyBytes(100000, 10) } }),
        Stream({ { "/c1/", "" }, { "/c1/f", testutil::NoisyBytes(120000, 11) } }),
        Stream({ { "/blocked/", "" }, { "/blocked/f", testutil::NoisyBytes(500000, 12) } }),
        Stream({ { "/c3/", "" }, { "/c3/f", testutil::NoisyBytes(110000, 13) } }),
        Stream({ { "/c4/", "" }, { "/c4/f", testutil::NoisyBytes(300000, 14) } }),
    };
    WritePackage(streams, true);
    ASSERT_TRUE(testutil::MakeFolders(m_folder.Native(), "par"));
    ASSERT_TRUE(testutil::WriteFile(m_folder.NativeChild("par/blocked"), "in the way"));
    for (const package::ExtractOptions& options : kSchedules) {
        CountingSink sink;
        // A hang shows as a failure here rather than as the whole run's time-out.
        std::packaged_task<package::ExtractOutcome()> task([&] { return Parallel("par", sink, options); });
        // The future has to be taken before the task is moved into the thread, as the moved-from
        // task no longer has a result to give.
        std::future<package::ExtractOutcome> result = task.get_future();
        std::thread extraction(std::move(task));
        if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "the extraction did not end (" << options.threads << " threads)";
            // A thread that hangs can be neither joined nor destroyed while joinable, and it still
            // refers to the local sink and options, so the program is ended here.
            std::abort();
        }
        // Joined before the outcome is examined, so that the thread is done with the sink, which
        // it holds by reference, before this round of the loop destroys it.
        extraction.join();
        const package::ExtractOutcome outcome = result.get();
        EXPECT_EQ(outcome.code, package::kExtractUnpackFailed) << options.threads;
        EXPECT_EQ(outcome.failedChunk, 2);
    }
}

namespace {

// Raises the stop flag once the first file has been written, from whichever worker wrote it.
class StopAfterFirstFile final : public package::WriteListener {
public:
    explicit StopAfterFirstFile(std::atomic<bool>& stop) : m_stop(stop) {}
    void FolderMade(std::string_view) override {}
    void FileWritten(std::string_view, uint64_t, uint64_t, uint64_t, uint32_t) override
    {
        files.fetch_add(1);
        m_stop.store(true);
    }
    std::atomic<int> files { 0 };

private:
    std::atomic<bool>& m_stop;
};

} // namespace

TEST_F(ChunkExtractorTest, a_stop_from_another_thread_ends_every_chunk_and_outranks_their_results)
{
    // Six chunks of 2.3 MB each: once the flag is up, the chunks in flight end at their next
    // decoded block and the others never start, so far fewer than the twelve files are written.
    WritePackage(IndependentStreams(), true);
    for (const package::ExtractOptions& schedule : kSchedules) {
        std::atomic<bool> stop { false };
        StopAfterFirstFile listener(stop);
        package::ExtractOptions options = schedule;
        options.listener = &listener;
        options.stop = &stop;
        CountingSink sink;
        const package::ExtractOutcome outcome = Parallel("stopped" + std::to_string(options.threads) + "-" +
                                                             std::to_string(options.memoryBudget), sink, options);
        EXPECT_EQ(outcome.code, package::kExtractStopped) << options.threads;
        EXPECT_EQ(outcome.failedChunk, -1);
        EXPECT_LT(listener.files.load(), 12) << options.threads;
    }

    // Raised before the start, nothing is written; a flag that stays down changes nothing.
    std::atomic<bool> stop { true };
    package::ExtractOptions options;
    options.stop = &stop;
    CountingSink sink;
    EXPECT_EQ(Parallel("never", sink, options).code, package::kExtractStopped);
    EXPECT_FALSE(files::IsDirectory((m_folder.Ansi() + "never").c_str()));
    stop = false;
    EXPECT_EQ(Parallel("whole", sink, options).code, package::kExtractOk);
}
