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

TEST(InstallFolder, normal_folder_is_absolute_and_as_the_platform_uses_it)
{
    const struct {
        const char* text;
        FolderProblem problem;
        const char* normal;
    } cases[] = {
        { "D:", FolderProblem::None, "D:\\" },
        { "D:\\", FolderProblem::None, "D:\\" },
        { "D:/Program Files//Shop/", FolderProblem::None, "D:\\Program Files\\Shop\\" },
        { "C:\\x\\..\\y", FolderProblem::None, "C:\\y\\" },       // C:\x is never made
        { "C:\\x\\.\\y\\.", FolderProblem::None, "C:\\x\\y\\" },
        { "C:\\..\\..\\y", FolderProblem::None, "C:\\y\\" },      // never above the drive
        { "C:\\Shop.\\Till 3. .", FolderProblem::None, "C:\\Shop\\Till 3\\" }, // as the platform drops them
        { "C:\\ Shop", FolderProblem::None, "C:\\ Shop\\" },       // a leading blank is the name's own
        // 0xB0 0x5C is one GBK character: its trail byte is no separator.
        { "D:\\\xB0\x5C", FolderProblem::None, "D:\\\xB0\x5C\\" },
        { "D:\\\xB0\x5C\\..", FolderProblem::None, "D:\\" },
        { "", FolderProblem::Empty, "" },
        { ".\\rel", FolderProblem::Relative, "" },
        { "..\\rel", FolderProblem::Relative, "" },
        { "rel", FolderProblem::Relative, "" },
        { "D", FolderProblem::Relative, "" },
        { "D:x", FolderProblem::Relative, "" },
        { "\\rel", FolderProblem::Relative, "" },
        { "\\\\server\\share", FolderProblem::Relative, "" },
        { "\\\\?\\D:\\Shop", FolderProblem::Relative, "" },
        { "1:\\Shop", FolderProblem::Relative, "" },
        { "C:\\...", FolderProblem::BadName, "" },
        { "C:\\ \\x", FolderProblem::BadName, "" },
        { "C:\\a*b", FolderProblem::BadName, "" },
        { "C:\\a:b", FolderProblem::BadName, "" },
        { "C:\\a\tb", FolderProblem::BadName, "" },
        // A lead byte cut from its trail would take the appended backslash as its trail.
        { "C:\\M\\\xD6", FolderProblem::BadName, "" },
        { "C:\\\xCA>", FolderProblem::BadName, "" }, // 0x3E is no trail byte
    };
    for (const auto& c : cases) {
        std::string normal = "untouched";
        EXPECT_EQ(NormalFolder(c.text, normal), c.problem) << c.text;
        EXPECT_EQ(normal, c.problem == FolderProblem::None ? c.normal : "untouched") << c.text;
    }
    std::string normal;
    EXPECT_EQ(NormalFolder("C:\\" + std::string(507, 'a'), normal), FolderProblem::None);
    EXPECT_EQ(normal.size(), 511u);
    EXPECT_EQ(NormalFolder("C:\\" + std::string(508, 'a'), normal), FolderProblem::TooLong);
}

TEST(InstallFolder, a_stored_location_is_offered_in_its_normal_form_and_a_relative_one_not_at_all)
{
    PackageInfo info;
    info.uninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pos";
    testutil::RecordingInstallPlatform platform;
    platform.installLocation = "D:\\x\\..\\Apps.";
    EXPECT_EQ(DefaultInstallFolder(info, platform), "D:\\Apps\\");
    for (const char* stored : { ".\\rel2\\", "..\\rel", "Apps", "D:x" }) {
        platform.installLocation = stored;
        EXPECT_EQ(DefaultInstallFolder(info, platform), "C:\\Program Files\\") << stored;
    }
}

TEST(InstallFolder, a_drive_that_is_not_there_is_told_by_its_root)
{
    // On Linux only Z: stands for something, the root.
    EXPECT_EQ(DriveOf("Z:\\tmp\\Shop\\"), "Z:\\");
    EXPECT_TRUE(DriveIsPresent(DriveOf("Z:\\tmp\\Shop\\") + "tmp\\"));
    EXPECT_FALSE(DriveIsPresent("Q:\\Shop\\"));
}
