// The manager's resource tables under Wine: fonts created from the default GUI font description
// (GBK face names resolved through the prefix's font replacements) with measured metrics, images
// by name, default attribute lists, colours with the shared-propagation rule, the resource path
// and the resource archive, window settings on a real window.
#include "ui/manager/CUIManager.h"

#include "common/TextEncoding.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"
#include "ui/platform/DibSection.h"
#include "ui/skin/ZipReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

using namespace SkinUI;

namespace {

// Fills the manager's own and shared tables, reads them back through the lookups, and asks GDI
// whether replaced or refused objects are really gone. The fixture resets the static module, path
// and archive settings and gives each of its tests an empty scratch folder, so image names resolve
// to files the test wrote itself. Sharing is checked by giving a second manager the same question:
// it sees shared entries but not the first one's own. Window settings are checked against the
// platform's own answers on a hidden window. Tests that add shared fonts or class defaults take
// them out again before they end.
std::string Gbk(const char* utf8)
{
    std::string gbk;
    text::Utf8ToGbk(utf8, gbk);
    return gbk;
}

// GetObjectType answers 0 for a handle that no longer names an object, so a test can keep a handle
// value and ask later whether the manager deleted it.
bool IsLiveGdiObject(HGDIOBJ object) { return ::GetObjectType(object) != 0; }

// A hidden top-level window for the settings that act on one.
class TestWindow {
public:
    // Without WS_VISIBLE the window never shows. STATIC is a system class, so nothing has to be
    // registered. The left edge of 10 is relied on by the initial-size test; a failed creation
    // leaves a null handle, which the tests assert against.
    TestWindow()
        : m_window(::CreateWindowExA(0, "STATIC", "test", WS_POPUP, 10, 10, 100, 50, nullptr, nullptr,
                                     ::GetModuleHandleA(nullptr), nullptr))
    {
    }
    // The tests declare the window before the manager, so the manager is destroyed first and its
    // window handle stays valid until then.
    ~TestWindow() { ::DestroyWindow(m_window); }
    HWND Get() const { return m_window; }

private:
    HWND m_window;
};

class ManagerResourcesTest : public ::testing::Test {
protected:
    // These settings are static and outlive a manager. Without the reset, a path such as
    // "C:/skin/" set by one test would decide where the next one looks for its images.
    void SetUp() override
    {
        CUIManager::SetModuleInstance(::GetModuleHandleA(nullptr));
        CUIManager::SetResourcePath(m_folder.Ansi().c_str());
        CUIManager::SetResourceZipFile("", true);
    }

    // Each name gets a copy of the same picture, so tests tell image records apart by pointer and
    // not by content. The assertion leaves only this helper; the calling test carries on after a
    // failed write.
    void WriteImage(const char* name)
    {
        ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild(name),
                                         testutil::ReadBytes(std::string(POS_TEST_DATA) + "/../../render/data/alpha.png")));
    }

    // The framework builds a new fixture for each test, so the folder starts without images. The
    // checks that "missing.png" and "a2.png" fail to load depend on that.
    testutil::ScratchFolder m_folder;
};

} // namespace

TEST_F(ManagerResourcesTest, shared_default_font_comes_from_the_default_gui_font)
{
    CUIManager manager;
    UIFontInfo* info = manager.GetDefaultFontInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->font, nullptr);
    EXPECT_FALSE(info->name.IsEmpty());
    EXPECT_GT(info->size, 0);
    EXPECT_GT(info->metrics.tmHeight, 0); // measured on first use
    // A number with no entry gives the default font instead of null, whether it is the negative -1
    // or the unused 42.
    EXPECT_EQ(manager.GetFont(-1), info->font);
    EXPECT_EQ(manager.GetFont(42), info->font); // never added
    EXPECT_EQ(manager.GetDefaultFontColor(), 0xFF000000u);
    EXPECT_EQ(manager.GetDefaultLinkFontColor(), 0xFF0000FFu);
    EXPECT_EQ(manager.GetDefaultLinkHoverFontColor(), 0xFFD3215Fu);
    EXPECT_EQ(manager.GetDefaultDisabledFontColor(), 0xFFA7A6AAu);
    EXPECT_EQ(manager.GetDefaultSelectedColor(), 0xFFBAE4FFu);
}

TEST_F(ManagerResourcesTest, fonts_with_chinese_face_names_are_created_and_measured)
{
    TestWindow window;
    ASSERT_NE(window.Get(), nullptr) << "no window: is a display (Xvfb) set?";
    CUIManager manager;
    manager.AttachWindow(window.Get());
    const std::string yahei = Gbk("微软雅黑");
    const std::string song = Gbk("宋体");
    HFONT bold = manager.AddFont(0, yahei.c_str(), 14, true, false, false);
    HFONT plain = manager.AddFont(1, song.c_str(), 12, false, true, true);
    ASSERT_NE(bold, nullptr);
    ASSERT_NE(plain, nullptr);
    // The height bounds leave room for whatever face the prefix substitutes: size 14 accepts 14 to
    // 30 and size 12 accepts 12 to 26.
    for (const auto& [id, font, size] : { std::tuple { 0, bold, 14 }, std::tuple { 1, plain, 12 } }) {
        UIFontInfo* info = manager.GetFontInfo(id);
        ASSERT_EQ(info->font, font);
        EXPECT_EQ(info->size, size);
        EXPECT_GE(info->metrics.tmHeight, size);
        EXPECT_LE(info->metrics.tmHeight, 2 * size + 2);
        // Lookup by handle and lookup by number must end at the same record, not at two equal
        // ones.
        EXPECT_EQ(manager.GetFontInfo(font), info);
    }
    UIFontInfo* boldInfo = manager.GetFontInfo(0);
    EXPECT_EQ(boldInfo->name, yahei.c_str());
    EXPECT_TRUE(boldInfo->bold);
    // The weight is measured from the created font, so this shows that the bold request reached
    // GDI and was not just stored as a flag. 700 is the platform's bold weight.
    EXPECT_GE(boldInfo->metrics.tmWeight, 700);
    EXPECT_TRUE(manager.GetFontInfo(1)->underline);
    EXPECT_EQ(manager.FindFont(song.c_str(), 12, false, true, true), plain);
    // One style flag differs from the font that was added, and that is enough for no match: unlike
    // GetFont, FindFont has no fallback.
    EXPECT_EQ(manager.FindFont(song.c_str(), 12, false, false, true), nullptr);
    EXPECT_EQ(manager.GetFontInfo(reinterpret_cast<HFONT>(0x1234)), manager.GetDefaultFontInfo());
}

TEST_F(ManagerResourcesTest, adding_a_font_number_again_replaces_and_deletes_the_first)
{
    CUIManager manager;
    HFONT first = manager.AddFont(2, "Tahoma", 12, false, false, false);
    HFONT second = manager.AddFont(2, "Tahoma", 16, false, false, false);
    ASSERT_NE(second, nullptr);
    // Adding under a used number deletes the old font at once, so a handle fetched before the
    // second call must not be used after it.
    EXPECT_FALSE(IsLiveGdiObject(first));
    EXPECT_EQ(manager.GetFont(2), second);

    // The window's table wins over the shared one.
    HFONT shared = manager.AddFont(3, "Tahoma", 20, false, false, false, Sharing::Shared);
    // This manager has no font 3 of its own, so the lookup falls through to the shared table. Its
    // own font 3 then hides the shared one, and removing it brings the shared one back.
    CUIManager other;
    EXPECT_EQ(other.GetFont(3), shared);
    HFONT own = other.AddFont(3, "Tahoma", 22, false, false, false);
    EXPECT_EQ(other.GetFont(3), own);
    other.RemoveAllFonts();
    EXPECT_EQ(other.GetFont(3), shared);
    EXPECT_FALSE(IsLiveGdiObject(own));
    // A shared font is visible to other managers, so it is removed here and not left for later
    // tests.
    manager.RemoveAllFonts(Sharing::Shared);
}

TEST_F(ManagerResourcesTest, own_default_font_overrides_the_shared_one)
{
    CUIManager manager;
    // The handle is read before the override, as the reference for both checks: this manager must
    // move away from it, the other one must still get it.
    HFONT shared = manager.GetDefaultFontInfo()->font;
    manager.SetDefaultFont("Tahoma", 18, false, false, false);
    EXPECT_NE(manager.GetDefaultFontInfo()->font, shared);
    EXPECT_EQ(manager.GetDefaultFontInfo()->size, 18);
    CUIManager other;
    EXPECT_EQ(other.GetDefaultFontInfo()->font, shared);
}

TEST_F(ManagerResourcesTest, images_by_name_replace_from_files_and_refuse_second_bitmaps)
{
    WriteImage("a.png");
    CUIManager manager;
    UIImageInfo* first = manager.AddImage("a.png");
    ASSERT_NE(first, nullptr);
    // Loading a file under a used name replaces the record, so the test does not read the first
    // pointer again after this call.
    UIImageInfo* second = manager.AddImage("a.png", nullptr, 0, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(manager.GetImage("a.png"), second);
    ASSERT_NE(second->adjustCopy, nullptr); // keep copy
    EXPECT_EQ(std::memcmp(second->adjustCopy, second->pixels, 16), 0);
    EXPECT_EQ(manager.AddImage(""), nullptr);
    EXPECT_EQ(manager.AddImage("missing.png"), nullptr);
    EXPECT_EQ(manager.AddImage("x7", "PNG"), nullptr); // a typed name must be a number

    const DibSection one = CreateDibSection(nullptr, 4, 4, RowOrder::TopDown);
    const DibSection two = CreateDibSection(nullptr, 4, 4, RowOrder::TopDown);
    // A ready-made bitmap follows another rule than a file: the first one under a name stays and a
    // second is refused. The manager takes over the handle even when it refuses it, so a caller
    // must not delete the bitmap afterwards.
    EXPECT_NE(manager.AddImage("background", one.bitmap, 4, 4, false), nullptr);
    EXPECT_EQ(manager.AddImage("background", two.bitmap, 4, 4, false), nullptr);
    EXPECT_FALSE(IsLiveGdiObject(two.bitmap)); // released with its refused record
    EXPECT_EQ(manager.GetImage("background")->bitmap, one.bitmap);
    // The name is free and the bitmap is 4 wide, so the width of 0 is what gets this refused.
    EXPECT_EQ(manager.AddImage("bad", one.bitmap, 0, 4, false), nullptr);

    // GetOrLoadImage loads once and then finds.
    UIImageInfo* loaded = manager.GetOrLoadImage("a2.png");
    EXPECT_EQ(loaded, nullptr);
    WriteImage("a2.png");
    // The failed attempt above was not remembered: the same name loads as soon as the file exists.
    loaded = manager.GetOrLoadImage("a2.png");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(manager.GetOrLoadImage("a2.png"), loaded);
}

TEST_F(ManagerResourcesTest, class_defaults_and_window_attributes)
{
    CUIManager manager;
    manager.AddClassDefaults("Button", "textcolor=\"#FF000000\"");
    // A second list for a class replaces the whole first one. Nothing is merged, so the text
    // colour is gone afterwards.
    manager.AddClassDefaults("Button", "align=\"center\"");
    EXPECT_STREQ(manager.GetClassDefaults("Button"), "align=\"center\"");
    manager.AddClassDefaults("Label", "font=\"1\"", Sharing::Shared);
    CUIManager other;
    EXPECT_STREQ(other.GetClassDefaults("Label"), "font=\"1\"");
    EXPECT_EQ(other.GetClassDefaults("Button"), nullptr);
    manager.RemoveAllClassDefaults(Sharing::Shared);

    manager.AddWindowAttribute("shadow", "true");
    // Window attributes work the other way round from class defaults: the first value stays and
    // this one is ignored.
    manager.AddWindowAttribute("shadow", "false");
    manager.AddWindowAttribute("empty", "");
    EXPECT_STREQ(manager.GetWindowAttribute("shadow"), "true");
    EXPECT_EQ(manager.GetWindowAttribute("empty"), nullptr);
    manager.RemoveAllWindowAttributes();
    EXPECT_EQ(manager.GetWindowAttribute("shadow"), nullptr);
}

TEST_F(ManagerResourcesTest, shared_colours_reach_windows_that_kept_theirs)
{
    CUIManager untouched, own;
    // Set before the shared change below, so this manager counts as having its own colour and is
    // passed over when the shared value is handed on.
    own.SetDefaultFontColor(0xFF112233);
    untouched.SetDefaultFontColor(0xFF445566, Sharing::Shared);
    EXPECT_EQ(untouched.GetDefaultFontColor(), 0xFF445566u);
    EXPECT_EQ(own.GetDefaultFontColor(), 0xFF112233u);
    CUIManager later;
    EXPECT_EQ(later.GetDefaultFontColor(), 0xFF445566u);
    later.SetDefaultLinkFontColor(0xFF00FF00, Sharing::Shared);
    EXPECT_EQ(later.GetDefaultLinkFontColor(), 0xFF00FF00u);
    EXPECT_EQ(own.GetDefaultLinkFontColor(), 0xFF0000FFu); // only new managers copy the shared value
}

TEST_F(ManagerResourcesTest, resource_path_ends_in_a_separator)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = { { "C:\\skin", "C:\\skin\\" }, { "C:\\skin\\", "C:\\skin\\" }, { "C:/skin/", "C:/skin/" }, { "", "" } };
    // A backslash is added only where no separator ends the path. A forward slash counts as one,
    // so "C:/skin/" stays as it is while "C:\skin" gains its backslash.
    for (const auto& c : cases) {
        CUIManager::SetResourcePath(c.in);
        EXPECT_EQ(CUIManager::GetResourcePath(), c.out) << c.in;
    }
    CUIManager::SetModuleInstance(::GetModuleHandleA(nullptr));
    const CUIString folder = CUIManager::GetModuleFolder();
    EXPECT_EQ(folder.GetAt(folder.GetLength() - 1), '\\');
    // A drive prefix shows that the folder is a full path.
    EXPECT_NE(folder.Find(":\\"), -1);
}

TEST_F(ManagerResourcesTest, a_second_zip_buffer_is_ignored)
{
    const std::vector<uint8_t> skin = testutil::ReadBytes(std::string(POS_GENERATED_DATA) + "/../../render/generated/skin.zip");
    ASSERT_FALSE(skin.empty());
    const std::vector<uint8_t> junk = testutil::Bytes("not an archive");
    CUIManager::SetResourceZipBuffer(skin.data(), skin.size());
    CUIManager::SetResourceZipBuffer(junk.data(), junk.size());
    EXPECT_EQ(CUIManager::GetResourceZipName(), "membuffer");
    ASSERT_NE(CUIManager::GetOpenZip(), nullptr);
    // FindEntry gives an index and 0 is a valid one, hence the comparison with 0. Finding the
    // entry also shows that the junk buffer did not displace the open archive.
    EXPECT_GE(CUIManager::GetOpenZip()->FindEntry("close.png"), 0);
    CUIManager manager;
    // The case differs from the entry found above, and the image loads all the same.
    EXPECT_NE(manager.AddImage("CLOSE.png"), nullptr);
}

TEST_F(ManagerResourcesTest, initial_size_resizes_the_window_until_there_is_a_root)
{
    TestWindow window;
    ASSERT_NE(window.Get(), nullptr) << "no window: is a display (Xvfb) set?";
    CUIManager manager;
    manager.AttachWindow(window.Get());
    manager.SetInitialSize(600, 400);
    RECT rc {};
    ::GetWindowRect(window.Get(), &rc);
    EXPECT_EQ(rc.right - rc.left, 600);
    EXPECT_EQ(rc.bottom - rc.top, 400);
    EXPECT_EQ(rc.left, 10); // not moved
    // Only a root that is not null matters to SetInitialSize here. The pointer is no control and
    // must not be used as one, so it is taken out again before the remaining settings are tried.
    manager.SetRoot(reinterpret_cast<CControlUI*>(&manager)); // any root will do here
    manager.SetInitialSize(300, 200);
    ::GetWindowRect(window.Get(), &rc);
    // With a root set, 300 by 200 is remembered but not applied, so the window keeps its 600.
    EXPECT_EQ(rc.right - rc.left, 600);
    EXPECT_EQ(manager.GetInitSize(), CUISize(300, 200));
    manager.SetRoot(nullptr);
    manager.SetCaptionRect(CUIRect(0, 0, 0, 270));
    EXPECT_EQ(manager.GetCaptionRect(), CUIRect(0, 0, 0, 270));

    manager.SetOpacity(200);
    EXPECT_EQ(manager.GetOpacity(), 200);
    EXPECT_TRUE(::GetWindowLongA(window.Get(), GWL_EXSTYLE) & WS_EX_LAYERED);
    BYTE alpha = 0;
    DWORD flags = 0;
    // The platform answers this only when the opacity was set through the layered attributes, so
    // success also shows which way the manager took.
    ASSERT_TRUE(::GetLayeredWindowAttributes(window.Get(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 200);
}

TEST_F(ManagerResourcesTest, multi_language_texts_expand_tokens)
{
    CUIManager::AddMultiLanguageString(12, "X");
    CUIManager::AddMultiLanguageString(12, "Y"); // replaces
    EXPECT_STREQ(CUIManager::GetMultiLanguageString(12), "Y");
    EXPECT_EQ(CUIManager::GetMultiLanguageString(13), nullptr);
    // Number 12 has a text and becomes "Y"; number 13 has none, so its token stays in the string
    // unchanged.
    CUIString text("a%{12}b%{13}");
    CUIManager::ExpandLanguageTokens(text);
    EXPECT_EQ(text, "aYb%{13}");
}

TEST_F(ManagerResourcesTest, layered_switch_sets_the_style_and_the_repaint_timer)
{
    TestWindow window;
    ASSERT_NE(window.Get(), nullptr) << "no window: is a display (Xvfb) set?";
    CUIManager manager;
    manager.SetLayered(true); // no window yet: nothing happens
    EXPECT_FALSE(manager.IsLayered());
    manager.AttachWindow(window.Get());
    manager.SetLayered(true);
    EXPECT_TRUE(manager.IsLayered());
    EXPECT_TRUE(::GetWindowLongA(window.Get(), GWL_EXSTYLE) & WS_EX_LAYERED);
    // The repaint timer runs: a restart of the same id succeeds, and stopping it finds it.
    EXPECT_TRUE(::KillTimer(window.Get(), CUIManager::kLayeredTimerId));
    ::SetTimer(window.Get(), CUIManager::kLayeredTimerId, CUIManager::kLayeredTimerInterval, nullptr);
    // The test started the timer again by hand because its own check had stopped it. The failing
    // KillTimer below then proves that this call stopped it.
    manager.SetLayered(false);
    EXPECT_FALSE(manager.IsLayered());
    EXPECT_FALSE(::GetWindowLongA(window.Get(), GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_FALSE(::KillTimer(window.Get(), CUIManager::kLayeredTimerId));

    WriteImage("shadow.png");
    manager.SetLayeredImage("file='shadow.png' corner='1,1,1,1'");
    EXPECT_NE(manager.GetLayeredImage().image, nullptr); // parsed and loaded at once
    EXPECT_EQ(manager.GetLayeredImage().corner, CUIRect(1, 1, 1, 1));
    // The layered picture sits in the ordinary image table under its file name and is not a
    // separate copy.
    EXPECT_EQ(manager.GetImage("shadow.png"), manager.GetLayeredImage().image);

    // The layered opacity and the plain opacity are one value, and setting it marks the layered
    // content as changed.
    manager.SetLayeredOpacity(90);
    EXPECT_EQ(manager.GetOpacity(), 90);
    EXPECT_TRUE(manager.IsLayeredChanged());
}

TEST_F(ManagerResourcesTest, option_groups_hold_each_control_once)
{
    CUIManager manager;
    // A group only stores and compares addresses in this test, so made-up ones will do as long as
    // nothing reads through them.
    auto* a = reinterpret_cast<CControlUI*>(0x10);
    auto* b = reinterpret_cast<CControlUI*>(0x20);
    EXPECT_TRUE(manager.AddOptionGroup("role", a));
    EXPECT_FALSE(manager.AddOptionGroup("role", a));
    EXPECT_TRUE(manager.AddOptionGroup("role", b));
    ASSERT_NE(manager.GetOptionGroup("role"), nullptr);
    EXPECT_EQ(manager.GetOptionGroup("role")->GetSize(), 2);
    manager.RemoveOptionGroup("role", a);
    EXPECT_EQ(manager.GetOptionGroup("role")->GetSize(), 1);
    manager.RemoveOptionGroup("role", b);
    // The group disappears with its last member: callers get null, not an empty array.
    EXPECT_EQ(manager.GetOptionGroup("role"), nullptr);
}

TEST(ManagerColorAdjustment, starts_off_and_neutral_and_keeps_what_is_set)
{
    int hue = 0, saturation = 0, lightness = 0;
    EXPECT_FALSE(CUIManager::IsUseHSL());
    CUIManager::GetHSL(&hue, &saturation, &lightness);
    EXPECT_EQ(hue, 180);
    EXPECT_EQ(saturation, 100);
    EXPECT_EQ(lightness, 100);
    // Hue 400 is held at 360 and saturation -5 at 0, while lightness 150 lies within its range and
    // passes through.
    CUIManager::SetHSL(true, 400, -5, 150); // out of range: held at the bounds
    CUIManager::GetHSL(&hue, &saturation, &lightness);
    EXPECT_TRUE(CUIManager::IsUseHSL());
    EXPECT_EQ(hue, 360);
    EXPECT_EQ(saturation, 0);
    EXPECT_EQ(lightness, 150);
    // The adjustment is static, so it is switched off and made neutral again for whatever runs
    // next.
    CUIManager::SetHSL(false, 180, 100, 100);
}
