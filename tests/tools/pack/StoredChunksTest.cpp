// Stored and deflate chunks from the writer to the installed tree: used only for a stub that says
// it reads them, unpacked by mkinstaller --extract and by the install job, and covered by the
// verdict.
#include "common/FileSystem.h"
#include "common/NativeFiles.h"
#include "install/InstallJob.h"
#include "package/InstallerCheck.h"
#include "package/PackageFile.h"
#include "package/PackageReader.h"
#include "tests/install/RecordingInstallPlatform.h"
#include "tests/package/ProgramStub.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"
#include "tools/pack/PackageListing.h"
#include "tools/pack/PackageWriter.h"

#include <gtest/gtest.h>

#include <cstring>

using testutil::MakeFolders;
using testutil::WriteFile;

namespace {

// Bytes no compressor shrinks.
std::string RandomBytes(size_t count, uint32_t state)
{
    // The unsigned state wraps at 32 bits, so a given seed yields the same bytes on every run. The
    // top byte is used because the low bits of such a generator repeat after a short cycle.
    std::string bytes;
    for (size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>(state >> 24);
    }
    return bytes;
}

// The chunks of an installer by their kinds, and where the first one that is not LZMA lies.
struct ChunkCensus {
    int stored = 0;
    int deflate = 0;
    int lzma = 0;
    // Stays -1 as long as only LZMA chunks were seen, so check the counts before using it as an
    // offset.
    int64_t firstOtherOffset = -1;
    int32_t firstOtherSize = 0;
};

// SetUp makes one source tree, three stubs and the options. A test picks a stub and calls Write,
// then looks at the result with Census, Extract or Install. Every Write goes to the same
// setup.exe, so those calls see the latest package only.
class StoredChunksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_source = m_folder.NativeChild("src");
        ASSERT_TRUE(MakeFolders(m_folder.Native(), "src/docs"));
        ASSERT_TRUE(MakeFolders(m_folder.Native(), "src/jars/sub"));
        ASSERT_TRUE(MakeFolders(m_folder.Native(), "src/数据/图片"));
        // A folder without files, so that the tree comparisons also cover folders no file path
        // would bring along.
        ASSERT_TRUE(MakeFolders(m_folder.Native(), "src/empty"));
        // Repeated text shrinks well, which gives the package something that belongs in an LZMA
        // chunk whatever the stub can read.
        std::string text;
        while (text.size() < 300000)
            text += "SELECT price, quantity FROM till_items WHERE till = 3; -- journal line\n";
        ASSERT_TRUE(WriteFile(m_source + "/docs/journal.txt", text));
        ASSERT_TRUE(WriteFile(m_source + "/收银系统.exe", text.substr(0, 120000) + testutil::NoisyBytes(4000, 9)));
        // The listing test expects this file, the .ZIP, the .png and cache.bin outside the LZMA
        // chunks. The .ZIP is in capitals, so matching by extension has to ignore case.
        ASSERT_TRUE(WriteFile(m_source + "/jars/RkServer_app.jar", testutil::NoisyBytes(400000, 1)));
        ASSERT_TRUE(WriteFile(m_source + "/jars/sub/lib.ZIP", testutil::NoisyBytes(50000, 2)));
        ASSERT_TRUE(WriteFile(m_source + "/数据/图片/背景.png", testutil::NoisyBytes(30000, 3)));
        ASSERT_TRUE(WriteFile(m_source + "/数据/cache.bin", RandomBytes(250000, 4))); // by the trial
        // An archive's extension with no bytes behind it: the file must still arrive, empty.
        ASSERT_TRUE(WriteFile(m_source + "/数据/empty.jar", ""));

        // The same buffer gains one marker at a time, so the order of these writes matters:
        // plain-stub.exe has none, stub.exe has kStubChunkKinds, and deflate-stub.exe has both.
        std::vector<uint8_t> stub = testutil::ProgramStub();
        ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("plain-stub.exe"), stub));
        testutil::CarryMarker(stub, package::kStubChunkKinds, 1200);
        ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("stub.exe"), stub));
        testutil::CarryMarker(stub, package::kStubDeflateChunks, 1240);
        ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("deflate-stub.exe"), stub));

        m_options.productFolder = m_source;
        m_options.stubPath = m_folder.NativeChild("stub.exe");
        m_options.outputPath = m_folder.NativeChild("setup.exe");
        // The entries are copied by index, so they must follow the order of the InfoText values
        // and number at least kInfoTextCount.
        const char* texts[] = { "收银台", "Shop", "Shop服务器", "Shop", "某某科技", "http://licence/", "2.0.1" };
        for (int i = 0; i < package::kInfoTextCount; ++i)
            m_options.texts[i] = texts[i];
        // Three chunks in all; the first test adds up the census against this number.
        m_options.chunkCount = 3;
        m_options.lzma.level = 1;
    }

    // A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    void Write()
    {
        pack::WriterReport report;
        std::string error;
        ASSERT_TRUE(pack::WriteInstaller(m_options, report, error)) << error;
    }

    ChunkCensus Census() const
    {
        ChunkCensus census;
        std::unique_ptr<package::PackageFile> package = package::PackageFile::Open((m_folder.Ansi() + "setup.exe").c_str());
        EXPECT_NE(package, nullptr);
        // A function that returns a value cannot use ASSERT, so a failed open is noted above and
        // the null check here ends the loop at once with an empty census.
        for (int32_t i = 0; package && i < package->ChunkCount(); ++i) {
            const std::unique_ptr<PayloadChunk> chunk = package->ReadChunk(i);
            // The fifth byte of a chunk tells its kind. Whatever is neither of the two marks
            // counts as LZMA, and the limit of 225 below catches a higher unknown value that would
            // otherwise slip in under that name.
            const uint8_t mark = chunk->data[4];
            if (mark != package::kStoredChunkMark && mark != package::kDeflateChunkMark) {
                ++census.lzma;
                EXPECT_LT(mark, 225);
                continue;
            }
            // This has to run before the counter goes up: a sum of 0 means that no stored or
            // deflate chunk came earlier.
            if (census.stored + census.deflate == 0) {
                census.firstOtherOffset = package->ChunkOffset(i);
                census.firstOtherSize = chunk->size;
            }
            // The conditional yields the counter itself, not a copy, so the increment lands in the
            // census.
            ++(mark == package::kDeflateChunkMark ? census.deflate : census.stored);
        }
        return census;
    }

    bool Extract(const std::string& installer, const std::string& folder, std::string& error)
    {
        ::testing::internal::CaptureStdout();
        // The result is kept until the capture is closed, because gtest allows just one open
        // capture of stdout and the next call would fail.
        const bool extracted = pack::ExtractInstaller(installer, m_folder.NativeChild(folder), false, error);
        ::testing::internal::GetCapturedStdout();
        return extracted;
    }

    InstallOutcome Install(const std::string& installer, const std::string& folder)
    {
        testutil::RecordingInstallPlatform platform;
        platform.packagePath = m_folder.Ansi() + installer;
        PackageInfo info;
        ReadPackageInfo(info, platform.packagePath.c_str());
        // Set after ReadPackageInfo, so that the values read from the package cannot replace the
        // ones the test chooses.
        info.installFolder = m_folder.Ansi() + folder + "\\";
        info.mainPoint = true;
        info.installing = true;
        ::testing::internal::CaptureStdout();
        const InstallOutcome outcome = RunInstallJob(info, platform);
        ::testing::internal::GetCapturedStdout();
        return outcome;
    }

    testutil::ScratchFolder m_folder;
    std::string m_source;
    pack::WriterOptions m_options;
};

} // namespace

TEST_F(StoredChunksTest, only_a_stub_that_reads_them_gets_stored_or_deflate_chunks_and_every_form_unpacks_the_same)
{
    // deflate-stub.exe carries both markers, yet no stored chunk is expected from it: deflate
    // takes the place of storing. The last case uses the same stub to show that compressAll
    // outweighs what the stub can read.
    const struct {
        const char* what;
        const char* stub;
        bool compressAll;
        bool stored;
        bool deflate;
    } cases[] = {
        { "a stub that reads stored chunks", "stub.exe", false, true, false },
        { "a stub that also inflates", "deflate-stub.exe", false, false, true },
        { "a stub without either, as every older one", "plain-stub.exe", false, false, false },
        { "--compress-all", "deflate-stub.exe", true, false, false },
    };
    for (const auto& c : cases) {
        m_options.stubPath = m_folder.NativeChild(c.stub);
        m_options.compressAll = c.compressAll;
        ASSERT_NO_FATAL_FAILURE(Write());
        const ChunkCensus census = Census();
        // Comparing two truth values checks both directions: the kind must appear where it is
        // expected and be absent elsewhere.
        EXPECT_EQ(census.stored > 0, c.stored) << c.what;
        EXPECT_EQ(census.deflate > 0, c.deflate) << c.what;
        EXPECT_GE(census.lzma, 1) << c.what;
        // The kind of chunk must not change how many there are: always the three from SetUp.
        EXPECT_EQ(census.stored + census.deflate + census.lzma, 3) << c.what;

        std::string error;
        // deflate-stub.exe is used twice, so the suffix keeps the second extraction out of the
        // first one's folder.
        const std::string out = std::string("out-") + c.stub + (c.compressAll ? "-all" : "");
        ASSERT_TRUE(Extract(m_options.outputPath, out, error)) << c.what << ": " << error;
        // CompareTrees lists the differences, so an empty list means equal trees.
        EXPECT_EQ(testutil::CompareTrees(m_source, m_folder.NativeChild(out)), std::vector<std::string> {}) << c.what;
    }
}

TEST_F(StoredChunksTest, the_listing_names_the_chunk_kind_and_its_files)
{
    for (const char* stub : { "stub.exe", "deflate-stub.exe" }) {
        m_options.stubPath = m_folder.NativeChild(stub);
        ASSERT_NO_FATAL_FAILURE(Write());
        std::string error;
        {
            // The inner block closes the file before it is read back; otherwise buffered text
            // could still be missing.
            files::ScopedFile out = files::OpenNative(m_folder.NativeChild("listing.txt"), "wb");
            ASSERT_TRUE(pack::ListInstaller(m_options.outputPath, out.get(), error)) << error;
        }
        std::string listing;
        ASSERT_TRUE(testutil::ReadFile(m_folder.NativeChild("listing.txt"), listing));
        const char* kind = std::strcmp(stub, "stub.exe") == 0 ? " unpacked, stored\n" : " unpacked, deflate\n";
        // Finds the first chunk of the expected kind by the end of its heading line.
        const size_t found = listing.find(kind);
        ASSERT_NE(found, std::string::npos) << listing;
        // Runs to the end of the listing, not just to the next chunk. The checks below therefore
        // hold only while the LZMA chunk with journal.txt is listed ahead of this one.
        const std::string after = listing.substr(found);
        for (const char* name : { "/jars/RkServer_app.jar", "/jars/sub/lib.ZIP", "/数据/图片/背景.png", "/数据/cache.bin" })
            EXPECT_NE(after.find(name), std::string::npos) << name << "\n" << listing;
        // The chunk repeats the folders its files need.
        EXPECT_NE(after.find("dir  /数据/图片/"), std::string::npos) << listing;
        EXPECT_EQ(after.find("/docs/journal.txt"), std::string::npos) << listing;
    }
}

TEST_F(StoredChunksTest, the_install_job_installs_a_package_with_stored_or_deflate_chunks)
{
    for (const char* stub : { "stub.exe", "deflate-stub.exe" }) {
        m_options.stubPath = m_folder.NativeChild(stub);
        ASSERT_NO_FATAL_FAILURE(Write());
        const ChunkCensus census = Census();
        // Without such a chunk the install would pass and prove nothing about these kinds.
        ASSERT_GE(census.stored + census.deflate, 1) << stub;
        std::vector<std::string> lines;
        EXPECT_TRUE(package::VerifyInstallerFile((m_folder.Ansi() + "setup.exe").c_str(), lines))
            << ::testing::PrintToString(lines);
        const std::string folder = std::string("install-") + stub;
        ASSERT_EQ(Install("setup.exe", folder), InstallOutcome::Installed) << stub;
        // The product lands in a Shop folder below the chosen one. Exactly two files are added by
        // the install itself; one more or one fewer fails the comparison.
        EXPECT_EQ(testutil::CompareTrees(m_source, m_folder.NativeChild(folder + "/Shop")),
                  (std::vector<std::string> { "only in right: /Uninstaller.exe", "only in right: /install-record.txt" }))
            << stub;
    }
}

TEST_F(StoredChunksTest, a_damaged_stored_or_deflate_chunk_is_refused_before_anything_is_written)
{
    for (const char* stub : { "stub.exe", "deflate-stub.exe" }) {
        m_options.stubPath = m_folder.NativeChild(stub);
        ASSERT_NO_FATAL_FAILURE(Write());
        const ChunkCensus census = Census();
        ASSERT_GE(census.stored + census.deflate, 1) << stub;
        // Each damaged file starts from this copy, so it differs from the good installer in a
        // single byte.
        const std::vector<uint8_t> good = testutil::ReadBytes(m_options.outputPath);
        // A stored chunk has no check of its own: a changed byte of its data decodes as well as any
        // other, and so may one of a deflate chunk, so only the sums can tell, in the header, in the
        // middle and at the end.
        for (int64_t at : { census.firstOtherOffset + 3, census.firstOtherOffset + census.firstOtherSize / 2,
                            census.firstOtherOffset + census.firstOtherSize - 1 }) {
            // With a chunk at 1000 of size 200 the three places are 1003, 1100 and 1199. The XOR
            // flips one bit, so the byte is sure to change.
            std::vector<uint8_t> damaged = good;
            damaged[size_t(at)] ^= 0x10;
            // The stub and the offset in the name keep the files and folders of each round apart,
            // so one round's leftovers cannot upset the folder checks of another.
            const std::string name = std::string("damaged-") + stub + std::to_string(at);
            ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild(name + ".exe"), damaged));
            std::vector<std::string> lines;
            EXPECT_FALSE(package::VerifyInstallerFile((m_folder.Ansi() + name + ".exe").c_str(), lines)) << at;
            std::string error;
            EXPECT_FALSE(Extract(m_folder.NativeChild(name + ".exe"), name + "-out", error)) << at;
            // The wording shows that extraction stopped for the reason the installer would give,
            // not because of some other error such as a file it could not open.
            EXPECT_NE(error.find("(the installer refuses it)"), std::string::npos) << error;
            EXPECT_EQ(Install(name + ".exe", name + "-install"), InstallOutcome::Damaged) << at;
            // Not even the target folder may exist, which proves that the refusal came before the
            // first write.
            EXPECT_FALSE(files::IsDirectory((m_folder.Ansi() + name + "-out").c_str())) << at;
            EXPECT_FALSE(files::IsDirectory((m_folder.Ansi() + name + "-install").c_str())) << at;
        }
    }
}
