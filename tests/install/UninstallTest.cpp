/*
 * Runs the uninstaller's logic on a real folder tree, while a recording platform stands in for the
 * registry, the process list and the claim on the product. The fixture builds an installed tree,
 * its record and some files that the record does not list. Tests then call RunUninstall and
 * compare three things: what is left on disk, which events the platform noted, and the outcome
 * with its exit code and message.
 */
#include "install/Uninstall.h"

#include "install/Messages.h"
#include "install/StagedInstall.h"
#include "install/UninstallMessages.h"
#include "tests/install/RecordingInstallPlatform.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using testutil::RecordingInstallPlatform;

namespace {

// Adds up the units reported, so that a test can compare the sum with what ProgressTotal promised
// beforehand.
class CountingProgress final : public package::ProgressSink {
public:
    void Advance(int32_t units) override { total += units; }
    int32_t total = 0;
};

const char kKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pos";

class UninstallTest : public ::testing::Test {
protected:
    UninstallTest()
    {
        // The installed tree, the product's own data beside it, and shortcuts on a desktop and in a
        // start-menu folder of the scratch folder.
        EXPECT_TRUE(testutil::MakeFolders(m_scratch.Native(), "Apps/Pos/jars"));
        EXPECT_TRUE(testutil::MakeFolders(m_scratch.Native(), "Apps/Pos/data"));
        EXPECT_TRUE(testutil::MakeFolders(m_scratch.Native(), "Desktop"));
        EXPECT_TRUE(testutil::MakeFolders(m_scratch.Native(), "Programs/Pos"));
        // Each file holds its own relative path as content. data/shop.db and Desktop/Other.lnk
        // appear in no list of the record and must outlive the removal.
        for (const char* file : { "Apps/Pos/Pos.exe", "Apps/Pos/PosServer.exe", "Apps/Pos/jars/a.jar",
                                  "Apps/Pos/data/readme.txt", "Apps/Pos/Uninstaller.exe", "Apps/Pos/data/shop.db",
                                  "Desktop/Pos.lnk", "Desktop/Other.lnk", "Programs/Pos/Pos.lnk" })
            EXPECT_TRUE(testutil::WriteFile(m_scratch.NativeChild(file), file));
        m_platform.desktop = m_scratch.Ansi() + "Desktop";
        m_platform.programs = m_scratch.Ansi() + "Programs";

        InstallRecord& record = m_target.record;
        record.product = "Pos";
        record.client = "Pos";
        record.server = "PosServer";
        record.entryKey = kKey;
        record.startMenu = m_platform.programs + "\\Pos";
        // The last one is not the installation's to remove: it is neither on the desktop nor in
        // the start-menu folder.
        record.shortcuts = { m_platform.desktop + "\\Pos.lnk", record.startMenu + "\\Pos.lnk",
                             m_scratch.Ansi() + "Apps\\Pos\\data\\shop.lnk" };
        record.folders = { "data", "jars" };
        // jars\gone.jar is listed but never written. A listed file that is already missing must
        // not count as a leftover, so the plain removal test still expects Removed.
        record.files = { { "Pos.exe", 0, 0 }, { "PosServer.exe", 0, 0 }, { "Uninstaller.exe", 0, 0 },
                         { "data\\readme.txt", 0, 0 }, { "jars\\a.jar", 0, 0 }, { "jars\\gone.jar", 0, 0 } };
        m_target.productFolder = m_scratch.Ansi() + "Apps\\Pos\\";
        EXPECT_TRUE(WriteInstallRecord(m_scratch.Ansi() + "Apps\\Pos", record));
        // This is the parent folder, not the product folder. The uninstall entry is removed only
        // if its location fits this installation; a later test changes it to show the other case.
        m_platform.installLocation = m_scratch.Ansi() + "Apps\\";
    }

    bool Exists(const std::string& relative) const { return std::filesystem::exists(m_scratch.NativeChild(relative)); }
    // Compares whole event texts, so the expected string must match in every character, including
    // the key or folder at its end.
    bool Happened(const std::string& event) const
    {
        return std::find(m_platform.events.begin(), m_platform.events.end(), event) != m_platform.events.end();
    }

    testutil::ScratchFolder m_scratch;
    RecordingInstallPlatform m_platform;
    UninstallTarget m_target;
    CountingProgress m_progress;
};

} // namespace

TEST_F(UninstallTest, removes_what_the_record_lists_and_keeps_what_the_product_made)
{
    UninstallTarget found;
    // Goes through the record on disk instead of using m_target, so writing and reading the record
    // are covered too.
    ASSERT_TRUE(FindInstallation(m_target.productFolder, found));
    const UninstallResult result = RunUninstall(found, m_platform, m_progress);
    EXPECT_EQ(result.outcome, UninstallOutcome::Removed);
    EXPECT_EQ(UninstallExitCode(result.outcome), kUninstallRemoved);
    EXPECT_TRUE(result.message.empty());
    // The jars folder goes because nothing is left in it, while data stays for the sake of
    // shop.db.
    for (const char* gone : { "Apps/Pos/Pos.exe", "Apps/Pos/PosServer.exe", "Apps/Pos/jars", "Apps/Pos/data/readme.txt",
                              "Apps/Pos/install-record.txt", "Desktop/Pos.lnk", "Programs/Pos" })
        EXPECT_FALSE(Exists(gone)) << gone;
    // Uninstaller.exe is listed in the record but stays for now: the platform is asked to remove
    // it later, and this one only notes the request.
    for (const char* kept : { "Apps/Pos/data/shop.db", "Desktop/Other.lnk", "Apps/Pos/Uninstaller.exe" })
        EXPECT_TRUE(Exists(kept)) << kept;
    EXPECT_TRUE(Happened(std::string("unregister ") + kKey));
    EXPECT_TRUE(Happened("remove uninstaller later from " + m_scratch.Ansi() + "Apps\\Pos"));
    // Holds although gone.jar was missing, so a file that is not there still has to count towards
    // the progress.
    EXPECT_EQ(m_progress.total, ProgressTotal(found));
    // Exactly one claim followed by one release: the product must not stay claimed after the run.
    EXPECT_EQ(m_platform.claims, (std::vector<std::string> { "claim Pos", "release" }));
}

TEST_F(UninstallTest, refuses_while_the_client_or_server_runs_or_another_installer_works)
{
    const struct {
        const char* what;
        // One inner list for each process, holding its module paths. These paths lie outside the
        // scratch folder, so the programs are recognised without running from the folder being
        // removed.
        std::vector<std::vector<std::string>> processes;
        bool claimedElsewhere;
        UninstallOutcome outcome;
        int exitCode;
    } cases[] = {
        { "client", { { "C:\\Apps\\Pos\\Pos.exe" } }, false, UninstallOutcome::ClientRunning, kUninstallProgramRunning },
        { "server program", { { "C:\\Apps\\Pos\\PosServer.exe" } }, false, UninstallOutcome::ServerRunning,
          kUninstallProgramRunning },
        { "another installer", {}, true, UninstallOutcome::Busy, kUninstallBusy },
    };
    for (const auto& c : cases) {
        m_platform.processes = c.processes;
        m_platform.productClaimedElsewhere = c.claimedElsewhere;
        // All cases share one installed tree. That works only because a refusal removes nothing,
        // which the checks below confirm after each case.
        const UninstallResult result = RunUninstall(m_target, m_platform, m_progress);
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        EXPECT_EQ(UninstallExitCode(result.outcome), c.exitCode) << c.what;
        EXPECT_FALSE(result.message.empty()) << c.what;
        EXPECT_TRUE(Exists("Apps/Pos/Pos.exe")) << c.what;
        EXPECT_TRUE(Exists("Apps/Pos/install-record.txt")) << c.what;
        EXPECT_FALSE(Happened(std::string("unregister ") + kKey)) << c.what;
    }
    char running[512];
    std::snprintf(running, sizeof running, messages::kMsgClientRunning, "Pos", "Pos");
    // The last case left the process list empty and the product claimed elsewhere. Both are set
    // back, or this run would end as Busy instead of naming the client.
    m_platform.processes = cases[0].processes;
    m_platform.productClaimedElsewhere = false;
    EXPECT_EQ(RunUninstall(m_target, m_platform, m_progress).message, running); // the installer's text
}

TEST_F(UninstallTest, a_file_that_cannot_be_removed_is_named_and_the_rest_still_goes)
{
    // A listed file whose place a folder with content has taken cannot be removed as a file.
    ASSERT_TRUE(testutil::MakeFolders(m_scratch.Native(), "Apps/Pos/jars/gone.jar/inside"));
    const UninstallResult result = RunUninstall(m_target, m_platform, m_progress);
    EXPECT_EQ(result.outcome, UninstallOutcome::RemovedWithLeftovers);
    // The leftover is given as a full path: the product folder, with its closing backslash,
    // followed by the path from the record.
    EXPECT_EQ(result.leftover, m_target.productFolder + "jars\\gone.jar");
    EXPECT_NE(result.message.find("gone.jar"), std::string::npos);
    EXPECT_FALSE(Exists("Apps/Pos/Pos.exe"));
    // The entry goes even though a file stayed behind; a leftover does not stop the steps after
    // it.
    EXPECT_TRUE(Happened(std::string("unregister ") + kKey));
}

TEST_F(UninstallTest, an_entry_that_another_folders_installation_took_over_is_kept)
{
    // The entry now points to another folder's installation. This one's files still go and the
    // outcome is still Removed, but the entry is not touched.
    m_platform.installLocation = "D:\\Elsewhere\\";
    EXPECT_EQ(RunUninstall(m_target, m_platform, m_progress).outcome, UninstallOutcome::Removed);
    EXPECT_FALSE(Happened(std::string("unregister ") + kKey));
    EXPECT_FALSE(Exists("Apps/Pos/Pos.exe"));
}

TEST_F(UninstallTest, no_record_no_removal)
{
    UninstallTarget target;
    // The Desktop folder exists and holds files but no install record, which is what decides. The
    // exit code is checked on its own because no removal is run.
    EXPECT_FALSE(FindInstallation(m_scratch.Ansi() + "Desktop\\", target));
    EXPECT_EQ(UninstallExitCode(UninstallOutcome::NoRecord), kUninstallNoRecord);
}
