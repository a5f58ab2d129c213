/*
 * Runs the staged-install functions on real folders and checks which version the product folder
 * holds afterwards. Each test lays out some of the sibling folders "Pos", "Pos.~new", "Pos.~old"
 * and "Pos.~del", calls the functions, then reads files and records back. An upgrade needs the
 * order SwapInStaging, CarryOver, RemoveDiscarded; RecoverInterruptedRun is tried on the states
 * left when that order is cut short.
 */
#include "install/StagedInstall.h"

#include "common/FolderTree.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class StagedInstallTest : public ::testing::Test {
protected:
    StagedInstallTest() : m_folders(ProductFolders::For(m_scratch.Ansi(), "Pos")) {}

    // A version's tree in FOLDER ("Pos", "Pos.~new", "Pos.~old") with its record listing it.
    void MakeVersion(const std::string& folder, const std::string& version, bool withRecord = true)
    {
        ASSERT_TRUE(testutil::MakeFolders(m_scratch.Native(), folder + "/jars"));
        ASSERT_TRUE(testutil::WriteFile(Native(folder + "/Pos.exe"), "client " + version));
        // The jar's name carries the version, so two versions share Pos.exe but each has one file
        // that the other lacks.
        ASSERT_TRUE(testutil::WriteFile(Native(folder + "/jars/" + version + ".jar"), version));
        if (!withRecord)
            return;
        InstallRecord record;
        record.product = "Pos";
        record.entryKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pos";
        record.version = version;
        record.folders = { "jars" };
        // Lists exactly the two files written above. Record paths use backslashes, while the test
        // helpers are given forward slashes.
        record.files = { { "Pos.exe", 0, 0 }, { "jars\\" + version + ".jar", 0, 0 } };
        ASSERT_TRUE(WriteInstallRecord(m_scratch.Ansi() + folder, record));
    }
    std::string Native(const std::string& relative) const { return m_scratch.NativeChild(relative); }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(Native(relative)); }
    std::string Read(const std::string& relative) const
    {
        std::string content;
        testutil::ReadFile(Native(relative), content);
        return content;
    }
    // Gives "none" when no record can be read, so a missing installation is checked with the same
    // comparison as a version.
    std::string Version(const std::string& folder) const
    {
        InstallRecord record;
        return ReadInstallRecord(m_scratch.Ansi() + folder, record) ? record.version : "none";
    }

    // Must stay declared before m_folders: members are initialised in this order, and m_folders is
    // built from this folder's path.
    testutil::ScratchFolder m_scratch;
    ProductFolders m_folders;
    std::vector<std::string> m_notes;
    NoteFunction m_note = [this](const std::string& line) { m_notes.push_back(line); };
};

} // namespace

TEST_F(StagedInstallTest, a_swap_replaces_the_version_and_carries_over_only_the_products_own_files)
{
    MakeVersion("Pos", "1");
    ASSERT_TRUE(testutil::MakeFolders(m_scratch.Native(), "Pos/data/db"));
    ASSERT_TRUE(testutil::WriteFile(Native("Pos/data/db/shop.db"), "the shop's data"));
    // The name only begins like the listed Pos.exe. A match on part of a name, or on the name
    // without its folder, would wrongly drop it.
    ASSERT_TRUE(testutil::WriteFile(Native("Pos/jars/POS.EXE.bak"), "made by the product"));
    MakeVersion("Pos.~new", "2");
    std::string failed;
    // The swap leaves version 1 in "Pos.~old". CarryOver must run before RemoveDiscarded, which
    // deletes the only copy of the shop's data still to be moved.
    ASSERT_EQ(SwapInStaging(m_folders, failed), SwapResult::Swapped);
    CarryOver(m_folders, m_note);
    RemoveDiscarded(m_folders, m_note);

    EXPECT_EQ(Version("Pos"), "2");
    EXPECT_EQ(Read("Pos/Pos.exe"), "client 2");
    EXPECT_FALSE(Exists("Pos/jars/1.jar")); // listed by the earlier record: dropped
    EXPECT_EQ(Read("Pos/data/db/shop.db"), "the shop's data");
    EXPECT_EQ(Read("Pos/jars/POS.EXE.bak"), "made by the product");
    EXPECT_FALSE(Exists("Pos.~old"));
    EXPECT_FALSE(Exists("Pos.~new"));
}

TEST_F(StagedInstallTest, an_installation_without_a_record_keeps_every_file_the_new_version_lacks)
{
    // Without a record nothing tells which files the installer wrote, so the same 1.jar that the
    // test above sees dropped has to stay here.
    MakeVersion("Pos", "1", false);
    MakeVersion("Pos.~new", "2");
    std::string failed;
    ASSERT_EQ(SwapInStaging(m_folders, failed), SwapResult::Swapped);
    CarryOver(m_folders, m_note);
    RemoveDiscarded(m_folders, m_note);
    EXPECT_EQ(Read("Pos/Pos.exe"), "client 2"); // the new version's file wins
    EXPECT_EQ(Read("Pos/jars/1.jar"), "1");     // not known to be ours: left
}

TEST_F(StagedInstallTest, a_run_cut_short_anywhere_is_brought_back_to_one_whole_version)
{
    // The states a kill can leave (see StagedInstall.h) and the version the product folder then
    // holds: "1" the earlier, "2" the new one.
    const struct {
        const char* what;
        bool product, staging, previous;
        // Null where there is no product folder. MakeVersion takes a std::string, so a null must
        // not reach it; the check of c.product sees to that.
        const char* productVersion; // of the product folder before the mending
        // Between the two renames the mending goes back to "1" although a staged "2" exists; once
        // "2" is in the product folder it goes forward.
        const char* expected;
    } cases[] = {
        { "killed while unpacking a first installation", false, true, false, nullptr, "none" },
        { "killed while unpacking an upgrade", true, true, false, "1", "1" },
        { "killed between the two renames", false, true, true, nullptr, "1" },
        { "killed while carrying files over", true, false, true, "2", "2" },
    };
    for (const auto& c : cases) {
        // The fixture lives through the whole loop, so folders left by one case would change the
        // state that the next one sets up.
        testutil::RemoveTree(Native("Pos"));
        testutil::RemoveTree(Native("Pos.~new"));
        testutil::RemoveTree(Native("Pos.~old"));
        if (c.product)
            MakeVersion("Pos", c.productVersion);
        if (c.staging)
            MakeVersion("Pos.~new", "2");
        if (c.previous)
            MakeVersion("Pos.~old", "1");
        // Both folders exist only when the kill came during the carrying over. own.txt stands for
        // a file not yet moved, which the mending must still bring across.
        if (c.previous && c.product) {
            ASSERT_TRUE(testutil::WriteFile(Native("Pos.~old/own.txt"), "own"));
        }
        ASSERT_TRUE(RecoverInterruptedRun(m_folders, m_note)) << c.what;
        EXPECT_EQ(Version("Pos"), c.expected) << c.what;
        EXPECT_FALSE(Exists("Pos.~new")) << c.what;
        EXPECT_FALSE(Exists("Pos.~old")) << c.what;
        if (c.previous && c.product) {
            EXPECT_EQ(Read("Pos/own.txt"), "own") << c.what;
        }
    }
}

TEST_F(StagedInstallTest, a_previous_version_half_removed_is_never_taken_for_an_installation)
{
    // Killed while the discarded folder was being removed: its record may be gone before its
    // files. What is left is removed, and none of it comes into the product folder.
    MakeVersion("Pos", "2");
    MakeVersion("Pos.~del", "1");
    // Without its record, 1.jar would look like the product's own file and be carried over, as in
    // the test of an installation without a record.
    ASSERT_TRUE(testutil::RemoveTree(Native("Pos.~del/install-record.txt")));
    ASSERT_TRUE(RecoverInterruptedRun(m_folders, m_note));
    EXPECT_FALSE(Exists("Pos.~del"));
    EXPECT_FALSE(Exists("Pos/jars/1.jar"));
    EXPECT_EQ(Version("Pos"), "2");
}

TEST_F(StagedInstallTest, a_staging_folder_that_cannot_take_its_place_gives_the_earlier_version_back)
{
    MakeVersion("Pos", "1");
    // No staging folder at all: the second rename fails.
    std::string failed;
    EXPECT_EQ(SwapInStaging(m_folders, failed), SwapResult::Failed);
    // The folder named is the one that could not be moved. The checks below show that the first
    // rename, "Pos" to "Pos.~old", was undone.
    EXPECT_EQ(failed, m_folders.staging);
    EXPECT_EQ(Version("Pos"), "1");
    EXPECT_FALSE(Exists("Pos.~old"));
}
