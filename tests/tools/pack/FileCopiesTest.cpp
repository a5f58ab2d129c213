// Files with the same bytes, packed once in a copies record for a stub that reads it: the writer
// to the installed tree, through mkinstaller --list and --extract and the install job.
#include "common/NativeFiles.h"
#include "install/InstallJob.h"
#include "package/PackageLayout.h"
#include "package/RecordFormat.h"
#include "tests/install/RecordingInstallPlatform.h"
#include "tests/package/ProgramStub.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"
#include "tools/pack/PackageListing.h"
#include "tools/pack/PackageWriter.h"

#include <gtest/gtest.h>

using testutil::MakeFolders;
using testutil::WriteFile;

namespace {

// Builds one product tree with repeated files and two stubs that differ only in whether they read
// the copies record. Tests call Write() to pack the tree with either stub, then look at m_report,
// the listing or the tree that comes out. The tree holds 11 files, of which 4 can be copies: three
// of the four licences and one of the two jars.
class FileCopiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_source = m_folder.NativeChild("src");
        for (const char* folder : { "src/docs", "src/jars/old", "src/modules/a", "src/modules/b", "src/zz/deep/er",
                                    "src/数据" })
            ASSERT_TRUE(MakeFolders(m_folder.Native(), folder));
        // Repeated text that packs well, at least 300000 bytes long; the program file below starts
        // with a piece of it, so two files share bytes without being copies.
        std::string text;
        while (text.size() < 300000)
            text += "SELECT price, quantity FROM till_items WHERE till = 3; -- journal line\n";
        ASSERT_TRUE(WriteFile(m_source + "/docs/journal.txt", text));
        ASSERT_TRUE(WriteFile(m_source + "/收银系统.exe", text.substr(0, 120000) + testutil::NoisyBytes(4000, 9)));
        // A licence in every module, the deepest in folders that hold nothing else; a jar twice; a
        // file of the licence's size that differs in its last byte; empty files, never copies.
        const std::string licence = testutil::NoisyBytes(40000, 5);
        // Flipping one bit of the last byte keeps the size, so only a comparison of the contents
        // can tell this file from the licence.
        std::string nearly = licence;
        nearly.back() ^= 1;
        for (const char* name : { "/docs/licence.txt", "/modules/a/licence.txt", "/modules/b/licence.txt",
                                  "/zz/deep/er/licence.txt" })
            ASSERT_TRUE(WriteFile(m_source + name, licence));
        ASSERT_TRUE(WriteFile(m_source + "/modules/b/nearly.txt", nearly));
        const std::string jar = testutil::NoisyBytes(120000, 6);
        ASSERT_TRUE(WriteFile(m_source + "/jars/app.jar", jar));
        ASSERT_TRUE(WriteFile(m_source + "/jars/old/应用.jar", jar));
        ASSERT_TRUE(WriteFile(m_source + "/数据/empty.txt", ""));
        ASSERT_TRUE(WriteFile(m_source + "/modules/a/empty.txt", ""));

        // Stubs that read every other extension, with and without the copies record.
        std::vector<uint8_t> stub = testutil::ProgramStub();
        // The markers add up in one buffer. The first stub must be written before the copies
        // marker goes in, or both stubs would claim to read copies.
        testutil::CarryMarker(stub, package::kStubChunkKinds, 1200);
        testutil::CarryMarker(stub, package::kStubDeflateChunks, 1240);
        testutil::CarryMarker(stub, package::kStubRecordFeatures, 1280);
        ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("no-copies-stub.exe"), stub));
        testutil::CarryMarker(stub, package::kStubRecordCopies, 1320);
        ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("stub.exe"), stub));

        m_options.productFolder = m_source;
        m_options.stubPath = m_folder.NativeChild("stub.exe");
        m_options.outputPath = m_folder.NativeChild("setup.exe");
        const char* texts[] = { "收银台", "Shop", "Shop服务器", "Shop", "某某科技", "http://licence/", "2.0.1" };
        // The array has seven texts and the loop runs to kInfoTextCount, so a new info text needs
        // an entry here as well.
        for (int i = 0; i < package::kInfoTextCount; ++i)
            m_options.texts[i] = texts[i];
        // Asks for several chunks, so the listing check can tell whether a copy's folders stand in
        // the same chunk as the copy.
        m_options.chunkCount = 3;
        m_options.lzma.level = 1;
    }

    // A failed ASSERT leaves only this helper, not the test that called it. Callers wrap the call
    // in ASSERT_NO_FATAL_FAILURE so that they stop too.
    void Write(const char* stub, const char* output)
    {
        m_options.stubPath = m_folder.NativeChild(stub);
        m_options.outputPath = m_folder.NativeChild(output);
        std::string error;
        ASSERT_TRUE(pack::WriteInstaller(m_options, m_report, error)) << error;
    }

    // The listing goes through a scratch file that each call overwrites. The function returns a
    // value, so it has to use EXPECT: ASSERT works only in functions returning void.
    std::string Listing(const char* installer)
    {
        std::string error;
        {
            // The inner block ends the file's life before the text is read back; otherwise
            // buffered output might not be on disk yet.
            files::ScopedFile out = files::OpenNative(m_folder.NativeChild("listing.txt"), "wb");
            EXPECT_TRUE(pack::ListInstaller(m_folder.NativeChild(installer), out.get(), error)) << error;
        }
        std::string listing;
        testutil::ReadFile(m_folder.NativeChild("listing.txt"), listing);
        return listing;
    }

    testutil::ScratchFolder m_folder;
    std::string m_source;
    // Kept between calls: Write() changes only the stub and output paths, so two installers of one
    // test differ in nothing else.
    pack::WriterOptions m_options;
    pack::WriterReport m_report;
};

// Moves on by one character after each match, so overlapping matches count as well: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

TEST_F(FileCopiesTest, only_a_stub_that_reads_them_gets_copies_and_both_forms_extract_the_same_tree)
{
    ASSERT_NO_FATAL_FAILURE(Write("stub.exe", "setup.exe"));
    // Three licences and one jar; the first file of each set is packed as an ordinary file.
    EXPECT_EQ(m_report.copies, 4u);
    EXPECT_EQ(m_report.files, 11u); // the copies too
    ASSERT_NO_FATAL_FAILURE(Write("no-copies-stub.exe", "older.exe"));
    EXPECT_EQ(m_report.copies, 0u);

    const std::string listing = Listing("setup.exe");
    EXPECT_EQ(Count(listing, "    copy "), 4u) << listing;
    for (const char* copy : { "copy /modules/a/licence.txt", "copy /modules/b/licence.txt", "copy /zz/deep/er/licence.txt",
                              "copy /jars/old/应用.jar" })
        EXPECT_NE(listing.find(copy), std::string::npos) << copy << "\n" << listing;
    // The copies' folders come before the record in its chunk, also those no file of it needs.
    const size_t deep = listing.find("copy /zz/deep/er/licence.txt");
    // Searches backwards from the copy to the heading of its chunk. The text between the two must
    // name the folder, so a folder listed in another chunk or after the copy does not pass.
    const size_t chunk = listing.rfind("  chunk ", deep);
    EXPECT_NE(listing.substr(chunk, deep - chunk).find("dir  /zz/deep/er/"), std::string::npos) << listing;
    EXPECT_EQ(Count(Listing("older.exe"), "    copy "), 0u);

    // The copies' bytes are decoded once, not five times over.
    EXPECT_LT(testutil::ReadBytes(m_folder.NativeChild("setup.exe")).size() + 100000,
              testutil::ReadBytes(m_folder.NativeChild("older.exe")).size());
    // Each installer gets an output folder of its own, such as "out-setup.exe", so files left by
    // one cannot hide a gap in the other.
    for (const char* installer : { "setup.exe", "older.exe" }) {
        std::string error;
        ::testing::internal::CaptureStdout();
        // The result is kept and asserted only after the capture has ended, because a failing
        // ASSERT would return with standard output still captured.
        const bool extracted =
            pack::ExtractInstaller(m_folder.NativeChild(installer), m_folder.NativeChild(std::string("out-") + installer),
                                   false, error);
        ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(extracted) << installer << ": " << error;
        EXPECT_EQ(testutil::CompareTrees(m_source, m_folder.NativeChild(std::string("out-") + installer)),
                  std::vector<std::string> {})
            << installer;
    }
}

TEST_F(FileCopiesTest, the_install_job_installs_every_copy_and_records_it)
{
    ASSERT_NO_FATAL_FAILURE(Write("stub.exe", "setup.exe"));
    testutil::RecordingInstallPlatform platform;
    // The file name is appended directly, which relies on Ansi() ending in a separator.
    platform.packagePath = m_folder.Ansi() + "setup.exe";
    PackageInfo info;
    ReadPackageInfo(info, platform.packagePath.c_str());
    info.installFolder = m_folder.Ansi() + "install\\";
    info.mainPoint = true;
    info.installing = true;
    ::testing::internal::CaptureStdout();
    // As with extraction, the outcome is checked after the capture is closed.
    const InstallOutcome outcome = RunInstallJob(info, platform);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(outcome, InstallOutcome::Installed);
    // The installed tree may differ from the source only by the two files the job adds itself.
    EXPECT_EQ(testutil::CompareTrees(m_source, m_folder.NativeChild("install/Shop")),
              (std::vector<std::string> { "only in right: /Uninstaller.exe", "only in right: /install-record.txt" }));
    // The uninstaller removes what the record lists: every copy is in it, with the bytes' sum.
    std::string record;
    ASSERT_TRUE(testutil::ReadFile(m_folder.NativeChild("install/Shop/install-record.txt"), record));
    EXPECT_EQ(Count(record, "\t40000\t"), 5u) << record; // the four licences and the one that differs
    // The tab before and the line end after make the path match as the whole last column, written
    // with backslashes and relative to the install folder.
    for (const char* path : { "modules\\a\\licence.txt", "zz\\deep\\er\\licence.txt", "jars\\old\\应用.jar" })
        EXPECT_NE(record.find(std::string("\t") + path + "\n"), std::string::npos) << path << "\n" << record;
}
