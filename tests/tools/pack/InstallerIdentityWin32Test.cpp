// The installer's identity as Windows itself reads it: the version texts through the version
// API, the icon through the shell and the resource loader, and the installer and its uninstaller
// copy still starting as programs.

#include "IconFiles.h"

#include "install/InstallRecord.h"
#include "install/Uninstall.h"
#include "install/UninstallerImage.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"
#include "tools/pack/PackageWriter.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The two pictures differ in colour as well as size, so a colour read back tells which one was
// picked: green is the 16-pixel picture, red the 32-pixel one.
constexpr testpictures::Rgba kRed { 230, 10, 10, 255 };
constexpr testpictures::Rgba kGreen { 10, 200, 10, 255 };

std::wstring Wide(const std::string& utf8)
{
    // With a length of -1 the count includes the terminating null: "abc" gives 4 and a string of 3
    // characters. A failed conversion gives 0 and so an empty string.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(size_t(length > 0 ? length - 1 : 0), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
    return wide;
}

// The exit code of a program run to its end; -1 when it cannot be started.
long RunToEnd(const std::string& program, const std::string& arguments)
{
    // No separate program name is passed, so Windows takes the program from the first token of the
    // line; the quotes keep a path with spaces in one piece. CreateProcessW may write into the
    // line, which is why it is a local, writable string.
    std::wstring line = L"\"" + Wide(program) + L"\" " + Wide(arguments);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    ::WaitForSingleObject(process.hProcess, 60000);
    // The result of the wait is not looked at: a program still running after 60 seconds yields
    // STILL_ACTIVE (259) as its code.
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return long(code);
}

// Reads one text from the string table 080404B0, that is language 0x0804 and code page 0x04B0. An
// absent text comes back as "(missing)", so the comparison in the test fails with something
// readable.
std::wstring VersionText(const std::vector<uint8_t>& block, const wchar_t* name)
{
    void* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\080404B0\\") + name;
    if (!::VerQueryValueW(block.data(), query.c_str(), &value, &length) || !value)
        return L"(missing)";
    // The value points into the block and its length counts the terminating null, so the text is
    // copied out one character shorter.
    return std::wstring(static_cast<const wchar_t*>(value), length ? length - 1 : 0);
}

// The colour at the middle of an icon as the resource loader makes it at `side` pixels.
COLORREF IconMiddle(HICON icon, int side)
{
    // GetIconInfo hands out copies of the colour and mask bitmaps that the caller owns; both are
    // deleted below before any further return.
    ICONINFO info {};
    if (!::GetIconInfo(icon, &info))
        return CLR_INVALID;
    BITMAPINFO format {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = side;
    // A negative height asks for rows from the top down, so the pixel at column x of row y is at y
    // * side + x. At 32 bits a pixel the rows have no padding.
    format.bmiHeader.biHeight = -side;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> pixels(size_t(side * side));
    HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, info.hbmColor, 0, UINT(side), pixels.data(), &format, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    // Fewer rows than asked for means no picture of this size was read. CLR_INVALID has its top
    // byte set, which no RGB() value has, so it cannot match an expected colour.
    if (rows != side)
        return CLR_INVALID;
    // For a side of 32 this is index 16 * 32 + 16 = 528. The pixel holds blue in its lowest byte
    // while a COLORREF holds red there, so the channels are swapped.
    const uint32_t bgra = pixels[size_t(side / 2 * side + side / 2)];
    return RGB((bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF);
}

// Packs a fresh installer with known texts and a known icon before each test. A skip or a failed
// assertion in SetUp keeps the test body from running, so the bodies can rely on the file at
// m_options.outputPath.
class InstallerIdentityWin32 : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifndef POS_INSTALLER_STUB
        GTEST_SKIP() << "SKIPPED: the installer stub is not built in this preset";
#else
        const std::string product = m_folder.NativeChild("product");
        ASSERT_TRUE(testutil::MakeFolders(m_folder.Native(), "product"));
        ASSERT_TRUE(testutil::WriteFile(product + "/收银系统.exe", "client"));
        const std::vector<uint8_t> icon = testicons::IconFile(
            { { 16, testicons::BitmapPicture(16, kGreen) }, { 32, testicons::BitmapPicture(32, kRed) } });
        ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("product.ico"), icon));
        m_options.productFolder = product;
        m_options.stubPath = POS_INSTALLER_STUB;
        m_options.outputPath = m_folder.NativeChild("setup.exe");
        m_options.iconPath = m_folder.NativeChild("product.ico");
        m_options.copyright = "© 2026 某某科技";
        // The texts go in by position. The tests meet the first again inside FileDescription, the
        // fifth as CompanyName and the last as both version texts; the array must hold at least
        // kInfoTextCount entries.
        const char* texts[] = { "收银台", "收银系统", "收银系统服务器", "收银系统", "某某科技", "http://licence/", "3.2.1" };
        for (int i = 0; i < package::kInfoTextCount; ++i)
            m_options.texts[i] = texts[i];
        pack::WriterReport report;
        std::string error;
        ASSERT_TRUE(pack::WriteInstaller(m_options, report, error)) << error;
#endif
    }

    testutil::ScratchFolder m_folder;
    pack::WriterOptions m_options;
};

} // namespace

TEST_F(InstallerIdentityWin32, version_api_reads_the_package_texts)
{
    const std::wstring path = Wide(m_options.outputPath);
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    // Points into the block, as every value the version API returns does, so the block must
    // outlive it.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(2, 3));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(2, 3));
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
    DWORD* translation = nullptr;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    // Language in the low word, code page in the high one; 1200 is 0x04B0, so this pair names the
    // very table VersionText reads.
    EXPECT_EQ(*translation, MAKELONG(0x0804, 1200));
    EXPECT_EQ(VersionText(block, L"ProductName"), L"收银系统");
    EXPECT_EQ(VersionText(block, L"ProductVersion"), L"3.2.1");
    EXPECT_EQ(VersionText(block, L"FileVersion"), L"3.2.1");
    EXPECT_EQ(VersionText(block, L"CompanyName"), L"某某科技");
    EXPECT_EQ(VersionText(block, L"FileDescription"), L"收银台安装程序");
    EXPECT_EQ(VersionText(block, L"OriginalFilename"), L"setup.exe");
    EXPECT_EQ(VersionText(block, L"LegalCopyright"), L"© 2026 某某科技");
}

TEST_F(InstallerIdentityWin32, shell_and_resource_loader_show_the_vendor_icon)
{
    const std::wstring path = Wide(m_options.outputPath);
    // Index -1 only counts the icons in the file: exactly one, so none stands beside the vendor's.
    EXPECT_EQ(::ExtractIconExW(path.c_str(), -1, nullptr, nullptr, 0), 1u);
    HICON large = nullptr, small = nullptr;
    // One index with both pointers given yields a large and a small icon, and the result counts
    // both.
    ASSERT_EQ(::ExtractIconExW(path.c_str(), 0, &large, &small, 1), 2u);
    // Which picture the shell scales into its small icon is the system's choice; the large one
    // is the 32-pixel picture.
    EXPECT_EQ(IconMiddle(large, 32), RGB(kRed.r, kRed.g, kRed.b));
    EXPECT_NE(small, nullptr);
    ::DestroyIcon(large);
    ::DestroyIcon(small);

    // Loaded as data, the installer's resources can be read without running any of its code.
    HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    // The loader picks the picture of the size asked for from the group.
    for (const auto& [side, colour] : { std::pair { 32, kRed }, { 16, kGreen } }) {
        // Loaded without LR_SHARED, so the icon belongs to the test and is destroyed after each
        // size.
        HICON loaded = static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, side, side, 0));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(IconMiddle(loaded, side), RGB(colour.r, colour.g, colour.b)) << side;
        ::DestroyIcon(loaded);
    }
    // The skin archive the window is drawn from is still there.
    EXPECT_NE(::FindResourceW(module, MAKEINTRESOURCEW(101), L"ZIPRES"), nullptr);
    ::FreeLibrary(module);
}

TEST_F(InstallerIdentityWin32, installer_and_its_uninstaller_copy_still_start)
{
    // A switch the installer does not know: it starts, reads its command line and ends with 1.
    EXPECT_EQ(RunToEnd(m_options.outputPath, "/S /NO-SUCH-SWITCH"), 1);

    const std::vector<uint8_t> installer = testutil::ReadBytes(m_options.outputPath);
    std::vector<uint8_t> uninstaller;
    ASSERT_TRUE(UninstallerImage(installer, uninstaller));
    ASSERT_TRUE(testutil::MakeFolders(m_folder.Native(), "installed"));
    const std::string copy = m_folder.NativeChild("installed/Uninstall.exe");
    ASSERT_TRUE(testutil::WriteBytes(copy, uninstaller));
    // The record has the right name but contents that are no record, so the copy finds the file
    // and fails on reading it.
    ASSERT_TRUE(testutil::WriteFile(m_folder.NativeChild(std::string("installed/") + kInstallRecordName), "no record"));
    // Without its package and beside a record it cannot read, the program is the uninstaller
    // and says so by its exit code.
    EXPECT_EQ(RunToEnd(copy, "/S"), kUninstallNoRecord);

    DWORD handle = 0;
    const std::wstring path = Wide(copy);
    // A size of 0 means no version block; the empty vector is caught before its data is used. The
    // uninstaller must keep the product's name from the installer it was made from.
    std::vector<uint8_t> block(::GetFileVersionInfoSizeW(path.c_str(), &handle));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, DWORD(block.size()), block.data()));
    EXPECT_EQ(VersionText(block, L"ProductName"), L"收银系统");
}
