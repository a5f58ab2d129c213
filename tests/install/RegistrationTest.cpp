/*
 * Checks the steps that follow the copying of files: shortcuts, the uninstall entry and the start
 * of the programs. The tests hand a filled PackageInfo, or plain paths, to the registration
 * functions together with a fresh recording platform, then compare the recorded events as text,
 * mostly as one complete list so that order and extra steps count too. Registry() builds the
 * expected entry from the same values that Info() puts into the record, so the two have to be
 * changed together.
 */
#include "install/Registration.h"

#include "tests/install/RecordingInstallPlatform.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"

#include <gtest/gtest.h>

using testutil::RecordingInstallPlatform;

namespace {

// The record is neither copied nor moved (it holds the installing flag), so it is filled in place.
const PackageInfo& Info(bool mainPoint)
{
    // One record serves all callers and is refilled by each call: after Info(false), a reference
    // kept from an earlier Info(true) shows a secondary point as well. The version is cleared so
    // that the entry shows 1.10.10, which is Registry's default.
    static PackageInfo info;
    info.productName = "Pos";
    info.clientName = "Pos";
    info.serverName = "PosServer";
    info.publisher = "Vendor";
    info.uninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pos";
    info.installFolder = "D:\\Apps\\";
    info.url = "http://licence/";
    info.version.clear();
    info.mainPoint = mainPoint;
    return info;
}

// The main point's texts copied into a record of the test's own (records are neither copied nor
// moved as a whole).
void FillFromMainPoint(PackageInfo& info)
{
    // This call also turns the shared record back into a main point. The version is not copied, so
    // a record keeps the one its test gave it.
    const PackageInfo& base = Info(true);
    info.productName = base.productName;
    info.clientName = base.clientName;
    info.serverName = base.serverName;
    info.publisher = base.publisher;
    info.uninstallKey = base.uninstallKey;
    info.installFolder = base.installFolder;
    info.url = base.url;
    info.mainPoint = true;
}

const char kFolder[] = "D:\\Apps\\Pos\\";
// The entry's values in order; the icon names the server program only where it was installed.
// Without the payload's own Uninstall.exe (D:\ does not exist here) the entry names ours.
std::string Registry(const char* iconProgram = "PosServer", const char* version = "1.10.10",
                     const std::string& folder = "D:\\Apps\\", const char* uninstall = nullptr)
{
    // The uninstall argument replaces UninstallString only and is taken without added quotes;
    // QuietUninstallString names our program with /S in either case.
    const std::string ours = "\"" + folder + "Pos\\Uninstaller.exe\"";
    return std::string("registry SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pos DisplayName=Pos "
                       "DisplayIcon=") +
           folder + "Pos\\" + iconProgram + ".exe DisplayVersion=" + version +
           " Publisher=Vendor UninstallString=" + (uninstall ? std::string(uninstall) : ours) +
           " InstallLocation=" + folder + " Source=C:\\Downloads\\setup.exe EstimatedSize=#5 InstallDate=20261218 "
           "NoModify=#1 NoRepair=#1 URLInfoAbout=http://licence/ QuietUninstallString=" + ours + " /S";
}
// The 5 in EstimatedSize belongs to the 5000 bytes the tests pass: 5000 / 1024 is about 4.88,
// rounded up to 5.
const std::string kRegistry = Registry();
const std::string kStartMenu = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Pos";

} // namespace

// The server program is opened between the shortcuts, inside the com begin and com end pair, while
// the client is opened last, once the uninstall entry is written.
TEST(Registration, main_point_with_both_flags_runs_every_step_in_order)
{
    RecordingInstallPlatform platform;
    FinishInstall(Info(true), platform, 3, kFolder, 5000);
    EXPECT_EQ(platform.events, (std::vector<std::string> {
                                   "com begin",
                                   "shortcut C:\\Users\\till\\Desktop\\PosServer.lnk -> D:\\Apps\\Pos\\PosServer.exe in D:\\Apps\\Pos\\ [Vendor]",
                                   "open D:\\Apps\\Pos\\PosServer.exe in D:\\Apps\\Pos\\ show 1",
                                   "shortcut C:\\Users\\till\\Desktop\\Pos.lnk -> D:\\Apps\\Pos\\Pos.exe in D:\\Apps\\Pos\\ [Vendor]",
                                   "folder " + kStartMenu,
                                   "shortcut " + kStartMenu + "\\PosServer.lnk -> D:\\Apps\\Pos\\PosServer.exe in D:\\Apps\\Pos\\ [Vendor]",
                                   "shortcut " + kStartMenu + "\\Pos.lnk -> D:\\Apps\\Pos\\Pos.exe in D:\\Apps\\Pos\\ [Vendor]",
                                   "com end",
                                   kRegistry,
                                   "open D:\\Apps\\Pos\\Pos.exe in D:\\Apps\\Pos\\ show 3",
                               }));
}

// With flags 0 a main point loses the server's desktop shortcut and its start, but keeps the
// server's Start menu shortcut and its icon in the entry.
TEST(Registration, flags_act_only_on_a_main_point_and_a_secondary_point_gets_nothing_of_the_server)
{
    RecordingInstallPlatform mainPoint;
    FinishInstall(Info(true), mainPoint, 0, kFolder, 5000);
    EXPECT_EQ(mainPoint.events, (std::vector<std::string> {
                                    "com begin",
                                    "shortcut C:\\Users\\till\\Desktop\\Pos.lnk -> D:\\Apps\\Pos\\Pos.exe in D:\\Apps\\Pos\\ [Vendor]",
                                    "folder " + kStartMenu,
                                    "shortcut " + kStartMenu + "\\PosServer.lnk -> D:\\Apps\\Pos\\PosServer.exe in D:\\Apps\\Pos\\ [Vendor]",
                                    "shortcut " + kStartMenu + "\\Pos.lnk -> D:\\Apps\\Pos\\Pos.exe in D:\\Apps\\Pos\\ [Vendor]",
                                    "com end",
                                    kRegistry,
                                    "open D:\\Apps\\Pos\\Pos.exe in D:\\Apps\\Pos\\ show 3",
                                }));

    // A secondary point has no server program: no shortcut to it anywhere, and the entry's icon is
    // the client's.
    RecordingInstallPlatform secondary;
    // Both flags are set here on purpose: the expected list has no server step, so the role
    // outweighs the flags.
    FinishInstall(Info(false), secondary, 3, kFolder, 5000);
    EXPECT_EQ(secondary.events, (std::vector<std::string> {
                                    "com begin",
                                    "shortcut C:\\Users\\till\\Desktop\\Pos.lnk -> D:\\Apps\\Pos\\Pos.exe in D:\\Apps\\Pos\\ [Vendor]",
                                    "folder " + kStartMenu,
                                    "shortcut " + kStartMenu + "\\Pos.lnk -> D:\\Apps\\Pos\\Pos.exe in D:\\Apps\\Pos\\ [Vendor]",
                                    "com end",
                                    Registry("Pos"),
                                    "open D:\\Apps\\Pos\\Pos.exe in D:\\Apps\\Pos\\ show 3",
                                }));
}

TEST(Registration, entry_shows_the_package_version_and_the_tree_size_in_whole_kibibytes)
{
    static PackageInfo info;
    FillFromMainPoint(info);
    info.version = "2.3.1";
    // Sizes are rounded up, so 1 byte gives 1 and 1025 bytes give 2. 1 << 50 bytes are 1 << 40
    // KiB, more than 32 bits hold; the -1 marks that case, where the largest value, 4294967295, is
    // expected.
    for (const auto& [bytes, kib] : { std::pair { 0ull, 0 }, std::pair { 1ull, 1 }, std::pair { 1024ull, 1 },
                                      std::pair { 1025ull, 2 }, std::pair { 1ull << 50, -1 } }) {
        RecordingInstallPlatform platform;
        WriteUninstallEntry(info, platform, bytes);
        ASSERT_EQ(platform.events.size(), 1u);
        std::string expected = Registry("PosServer", "2.3.1");
        const std::string size = "EstimatedSize=#" + std::to_string(kib < 0 ? 4294967295ull : uint64_t(kib));
        // 16 is the length of "EstimatedSize=#5", so the whole item is exchanged and the rest of
        // the line stays.
        expected.replace(expected.find("EstimatedSize=#5"), 16, size);
        EXPECT_EQ(platform.events[0], expected) << bytes;
    }
}

TEST(Registration, the_payloads_own_uninstaller_stays_the_one_the_programs_list_runs)
{
    // A real folder is needed because the choice depends on whether Pos\Uninstall.exe exists on
    // disk; the other tests name a folder that does not.
    testutil::ScratchFolder scratch;
    ASSERT_TRUE(testutil::MakeFolders(scratch.Native(), "Pos"));
    ASSERT_TRUE(testutil::WriteFile(scratch.NativeChild("Pos/Uninstall.exe"), "vendor's"));
    PackageInfo info;
    FillFromMainPoint(info);
    info.installFolder = scratch.Ansi();
    RecordingInstallPlatform platform;
    WriteUninstallEntry(info, platform, 5000);
    ASSERT_EQ(platform.events.size(), 1u);
    const std::string uninstall = info.installFolder + "Pos\\Uninstall.exe";
    EXPECT_EQ(platform.events[0], Registry("PosServer", "1.10.10", info.installFolder, uninstall.c_str()));
}

// Only the shortcuts and the Start menu folder drop out. The com begin and com end pair, the entry
// and both program starts must still come, in the same order.
TEST(Registration, folders_that_cannot_be_looked_up_get_no_shortcuts)
{
    RecordingInstallPlatform platform;
    platform.desktop.clear();
    platform.programs.clear();
    FinishInstall(Info(true), platform, 3, kFolder, 5000);
    EXPECT_EQ(platform.events, (std::vector<std::string> {
                                   "com begin",
                                   "open D:\\Apps\\Pos\\PosServer.exe in D:\\Apps\\Pos\\ show 1",
                                   "com end",
                                   kRegistry,
                                   "open D:\\Apps\\Pos\\Pos.exe in D:\\Apps\\Pos\\ show 3",
                               }));
}

TEST(Registration, shortcut_needs_a_folder_and_a_path_that_fits)
{
    RecordingInstallPlatform platform;
    EXPECT_FALSE(CreateShortcut(platform, "C:\\a.exe", nullptr, "a.lnk", nullptr, nullptr));
    EXPECT_FALSE(CreateShortcut(platform, "C:\\a.exe", "", "a.lnk", nullptr, nullptr));
    // 250 bytes of folder, a backslash and 8 of name make 259, the most that fits MAX_PATH (260)
    // with its closing zero; a ninth byte in the name is one too many.
    const std::string folder(250, 'f');
    EXPECT_TRUE(CreateShortcut(platform, "C:\\a.exe", folder.c_str(), "12345678", nullptr, nullptr)); // 259 bytes
    EXPECT_FALSE(CreateShortcut(platform, "C:\\a.exe", folder.c_str(), "123456789", nullptr, nullptr));
    // No target means the installer itself.
    EXPECT_TRUE(CreateShortcut(platform, nullptr, "C:\\d", "self.lnk", nullptr, nullptr));
    EXPECT_EQ(platform.events.back(), "shortcut C:\\d\\self.lnk -> C:\\Downloads\\setup.exe in (none) [(none)]");
    // Five calls leave two events: a refused shortcut must not reach the platform at all.
    EXPECT_EQ(platform.events.size(), 2u);
}
