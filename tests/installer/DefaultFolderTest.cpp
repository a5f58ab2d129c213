// The default folder from the real registry (its 32-bit view, where FinishInstall writes the
// uninstall entry) and the real program-files folder.
#include "installer/DefaultFolder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>

namespace {

class DefaultFolder : public ::testing::Test {
protected:
    // A key of each test's own: ctest runs the tests of this file side by side, in one registry.
    const std::string m_key = std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\PosInstaller.")
        + ::testing::UnitTest::GetInstance()->current_test_info()->name();

    void TearDown() override { ::RegDeleteKeyExA(HKEY_LOCAL_MACHINE, m_key.c_str(), KEY_WOW64_32KEY, 0); }

    void WriteInstallLocation(const std::string& folder)
    {
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, m_key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ::RegSetValueExA(key, "InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.data()),
                         DWORD(folder.size()));
        ::RegCloseKey(key);
    }

    static std::string ProgramFilesX86()
    {
        char path[MAX_PATH] = {};
        ::SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILESX86, nullptr, 0, path);
        return path;
    }
};

TEST_F(DefaultFolder, an_earlier_installation_location_gets_the_folder_rule)
{
    WriteInstallLocation("D:\\Apps");
    EXPECT_EQ(installer::DefaultInstallFolder(m_key), "D:\\Apps\\");
    WriteInstallLocation("E:\\POS\\");
    EXPECT_EQ(installer::DefaultInstallFolder(m_key), "E:\\POS\\");
}

TEST_F(DefaultFolder, without_an_entry_or_with_an_empty_one_the_program_files_folder)
{
    const std::string expected = ProgramFilesX86() + "\\";
    ASSERT_GT(expected.size(), 1u);
    EXPECT_EQ(installer::DefaultInstallFolder(m_key), expected);
    WriteInstallLocation("");
    EXPECT_EQ(installer::DefaultInstallFolder(m_key), expected);
    // A package that could not be read has an empty key: the root itself holds no such value.
    EXPECT_EQ(installer::DefaultInstallFolder(""), expected);
}

TEST_F(DefaultFolder, an_entry_in_the_64_bit_view_only_is_not_the_earlier_installation)
{
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, m_key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_WRITE | KEY_WOW64_64KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char folder[] = "F:\\Wrong";
    ::RegSetValueExA(key, "InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder), sizeof folder - 1);
    ::RegCloseKey(key);
    EXPECT_EQ(installer::DefaultInstallFolder(m_key), ProgramFilesX86() + "\\");
    ::RegDeleteKeyExA(HKEY_LOCAL_MACHINE, m_key.c_str(), KEY_WOW64_64KEY, 0);
}

} // namespace
