#include "install/Registration.h"

#include "tests/install/RecordingInstallPlatform.h"

#include <gtest/gtest.h>

using testutil::RecordingInstallPlatform;

namespace {

// The record is neither copied nor moved (it holds the installing flag), so it is filled in place.
const PackageInfo& Info(bool mainPoint)
{
    static PackageInfo info;
    info.productName = "Pos";
    info.clientName = "Pos";
    info.serverName = "PosServer";
    info.publisher = "Vendor";
    info.uninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pos";
    info.installFolder = "D:\\Apps\\";
    info.mainPoint = mainPoint;
    return info;
}

const char kFolder[] = "D:\\Apps\\Pos\\";
const std::string kRegistry =
    "registry SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pos DisplayName=Pos "
    "DisplayIcon=D:\\Apps\\Pos\\PosServer.exe DisplayVersion=1.10.10 Publisher=Vendor "
    "UninstallString=D:\\Apps\\Pos\\Uninstall.exe InstallLocation=D:\\Apps\\ Source=C:\\Downloads\\setup.exe";
const std::string kStartMenu = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Pos";

} // namespace

TEST(Registration, main_point_with_both_flags_runs_every_step_in_order)
{
    RecordingInstallPlatform platform;
    FinishInstall(Info(true), platform, 3, kFolder);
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

TEST(Registration, flags_act_only_on_a_main_point)
{
    for (const auto& [mainPoint, flags] : { std::pair { true, 0 }, std::pair { false, 3 } }) {
        RecordingInstallPlatform platform;
        FinishInstall(Info(mainPoint), platform, flags, kFolder);
        EXPECT_EQ(platform.events, (std::vector<std::string> {
                                       "com begin",
                                       "shortcut C:\\Users\\till\\Desktop\\Pos.lnk -> D:\\Apps\\Pos\\Pos.exe in D:\\Apps\\Pos\\ [Vendor]",
                                       "folder " + kStartMenu,
                                       // The start menu gets the server shortcut on every point.
                                       "shortcut " + kStartMenu + "\\PosServer.lnk -> D:\\Apps\\Pos\\PosServer.exe in D:\\Apps\\Pos\\ [Vendor]",
                                       "shortcut " + kStartMenu + "\\Pos.lnk -> D:\\Apps\\Pos\\Pos.exe in D:\\Apps\\Pos\\ [Vendor]",
                                       "com end",
                                       kRegistry,
                                       "open D:\\Apps\\Pos\\Pos.exe in D:\\Apps\\Pos\\ show 3",
                                   }))
            << mainPoint << " " << flags;
    }
}

TEST(Registration, folders_that_cannot_be_looked_up_get_no_shortcuts)
{
    RecordingInstallPlatform platform;
    platform.desktop.clear();
    platform.programs.clear();
    FinishInstall(Info(true), platform, 3, kFolder);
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
    const std::string folder(250, 'f');
    EXPECT_TRUE(CreateShortcut(platform, "C:\\a.exe", folder.c_str(), "12345678", nullptr, nullptr)); // 259 bytes
    EXPECT_FALSE(CreateShortcut(platform, "C:\\a.exe", folder.c_str(), "123456789", nullptr, nullptr));
    // No target means the installer itself.
    EXPECT_TRUE(CreateShortcut(platform, nullptr, "C:\\d", "self.lnk", nullptr, nullptr));
    EXPECT_EQ(platform.events.back(), "shortcut C:\\d\\self.lnk -> C:\\Downloads\\setup.exe in (none) [(none)]");
    EXPECT_EQ(platform.events.size(), 2u);
}
