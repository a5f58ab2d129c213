#include "install/InstallFolder.h"

#include "tests/install/RecordingInstallPlatform.h"

#include <gtest/gtest.h>

TEST(InstallFolder, folder_rule_appends_a_backslash_where_it_belongs)
{
    const struct {
        const char* folder;
        const char* expected;
    } cases[] = {
        { "D:", "D:\\" }, { "D:\\Apps", "D:\\Apps\\" }, { "D:\\Apps\\", "D:\\Apps\\" },
        { "D:x", "D:x" }, { "D", "D" },                 { "", "" },
        { "C:\\Program Files (x86)\\My Shop", "C:\\Program Files (x86)\\My Shop\\" },
        // One double-byte GBK character whose trail byte is 0x5C, the byte of a backslash: the
        // text does not end with a backslash and gets one.
        { "D:\\\xB0\x5C", "D:\\\xB0\x5C\\" },
        // A single double-byte character is a single character, as "D" is.
        { "\xB0\xB2", "\xB0\xB2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplyFolderRule(c.folder), c.expected) << c.folder;
    EXPECT_EQ(FolderFromCommandLine("D:/Program Files/Shop"), "D:\\Program Files\\Shop\\");
    EXPECT_EQ(FolderFromCommandLine("D:/\xB0\x5C"), "D:\\\xB0\x5C\\");
}

TEST(InstallFolder, default_is_the_earlier_install_location_else_the_32_bit_program_files)
{
    PackageInfo info;
    info.uninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pos";
    testutil::RecordingInstallPlatform platform;
    platform.installLocation = "D:\\Apps";
    EXPECT_EQ(DefaultInstallFolder(info, platform), "D:\\Apps\\");
    EXPECT_EQ(platform.events, std::vector<std::string> { "read " + info.uninstallKey });

    platform.installLocation.clear();
    EXPECT_EQ(DefaultInstallFolder(info, platform), "C:\\Program Files\\");

    // A stored folder too long for the 512-byte buffer is cut at a whole character, leaving room
    // for the backslash.
    platform.installLocation = "D:\\" + std::string(300, 'a') + std::string(300, '\xD6');
    const std::string folder = DefaultInstallFolder(info, platform);
    EXPECT_LE(folder.size(), 511u);
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_EQ((folder.size() - 1 - 303) % 2, 0u) << folder.size();
}
