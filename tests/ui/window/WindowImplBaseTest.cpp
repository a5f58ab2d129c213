#include "WindowTestSupport.h"

#include "ui/controls/CControlUI.h"
#include "ui/window/WindowTexts.h"

#include <gtest/gtest.h>

using namespace SkinUI;
using windowtest::HitTestAt;
using windowtest::PumpMessages;
using windowtest::SkinnedWindow;

namespace {

class WindowImplBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CUIManager::SetModuleInstance(::GetModuleHandleA(nullptr));
        CUIManager::SetResourcePath(POS_TEST_DATA "/skin/");
        // Skin files come from the folder unless a test names an archive.
        CUIManager::SetResourceZipFile("", true);
    }
    void TearDown() override { PumpMessages(); }
};

CUIString RootName(SkinnedWindow& window)
{
    CControlUI* root = window.GetManager().GetRoot();
    return root != nullptr ? root->GetName() : CUIString("(none)");
}

} // namespace

TEST_F(WindowImplBaseTest, creation_builds_the_tree_drops_the_caption_and_takes_the_skin_size)
{
    SkinnedWindow window(SkinResourceKind::File, "window.xml");
    const HWND handle = window.CreateHidden();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(window.GetHandle(), handle);
    EXPECT_EQ(RootName(window), "main");
    EXPECT_EQ(window.initialized, 1);
    EXPECT_EQ(window.GetManager().GetHostWindow(), handle);
    EXPECT_NE(window.GetManager().FindControl("closebtn"), nullptr);

    const LONG style = ::GetWindowLongA(handle, GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, 0);
    EXPECT_EQ(style & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN), WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    EXPECT_NE(style & WS_THICKFRAME, 0); // only the caption bits go
    // No non-client frame: the window is all client area, of the skin's size.
    RECT client {}, outer {};
    ::GetClientRect(handle, &client);
    ::GetWindowRect(handle, &outer);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    EXPECT_EQ(outer.right - outer.left, 300);
    EXPECT_EQ(outer.bottom - outer.top, 200);
    EXPECT_EQ(::GetClassLongA(handle, GCL_STYLE), static_cast<DWORD>(CS_DBLCLKS));
}

TEST_F(WindowImplBaseTest, each_resource_kind_loads_its_skin)
{
    const std::string generated = POS_GENERATED_DATA "/";
    struct Case {
        SkinResourceKind kind;
        const char* file;
        std::string folder;
        const char* root;
    } cases[] = {
        { SkinResourceKind::File, "resource.xml", POS_TEST_DATA "/skin/", "fromResource" },
        { SkinResourceKind::ZipFile, "zipped.xml", generated, "fromZip" },
        { SkinResourceKind::Resource, "201", POS_TEST_DATA "/nowhere/", "fromResource" },
        { SkinResourceKind::ZipResource, "zipped.xml", POS_TEST_DATA "/nowhere/", "fromZip" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        CUIManager::SetResourcePath(c.folder.c_str());
        CUIManager::SetResourceZipFile("", true);
        SkinnedWindow window(c.kind, c.file);
        ASSERT_NE(window.CreateHidden(), nullptr);
        EXPECT_EQ(RootName(window), c.root);
        EXPECT_EQ(window.initialized, 1);
    }
    // The ZIP resource was copied once and installed as the archive in memory.
    EXPECT_NE(WindowImplBase::ZipResourceCopy(), nullptr);
    EXPECT_EQ(CUIManager::GetResourceZipName(), CUIManager::kMemoryZipName);
}

TEST_F(WindowImplBaseTest, a_second_zip_resource_window_reuses_the_first_copy)
{
    SkinnedWindow first(SkinResourceKind::ZipResource, "zipped.xml");
    ASSERT_NE(first.CreateHidden(), nullptr);
    const uint8_t* copy = WindowImplBase::ZipResourceCopy();
    ASSERT_NE(copy, nullptr);
    SkinnedWindow second(SkinResourceKind::ZipResource, "zipped.xml");
    ASSERT_NE(second.CreateHidden(), nullptr);
    EXPECT_EQ(WindowImplBase::ZipResourceCopy(), copy);
    EXPECT_EQ(RootName(second), "fromZip");
}

TEST_F(WindowImplBaseTest, a_missing_zip_resource_leaves_the_window_without_content)
{
    SkinnedWindow window(SkinResourceKind::ZipResource, "zipped.xml");
    window.resourceId = MAKEINTRESOURCEA(999);
    const HWND handle = window.CreateHidden();
    ASSERT_NE(handle, nullptr); // no message box, no exit: the window simply stays empty
    EXPECT_EQ(window.GetManager().GetRoot(), nullptr);
    EXPECT_EQ(window.initialized, 0);
}

TEST_F(WindowImplBaseTest, a_missing_resource_folder_falls_back_to_the_program_folder)
{
    CUIManager::SetResourcePath("");
    SkinnedWindow window(SkinResourceKind::Resource, "201");
    ASSERT_NE(window.CreateHidden(), nullptr);
    EXPECT_EQ(CUIManager::GetResourcePath(), CUIManager::GetModuleFolder());
}

TEST_F(WindowImplBaseTest, hit_test_borders_and_caption_on_a_real_window)
{
    SkinnedWindow window(SkinResourceKind::File, "window.xml");
    const HWND handle = window.CreateHidden();
    ASSERT_NE(handle, nullptr);
    window.Show(true, false);
    ::UpdateWindow(handle); // the first paint lays the tree out

    // Size box 4 on every side.
    EXPECT_EQ(HitTestAt(handle, 2, 2), HTTOPLEFT);
    EXPECT_EQ(HitTestAt(handle, 297, 197), HTBOTTOMRIGHT);
    EXPECT_EQ(HitTestAt(handle, 150, 2), HTTOP);
    EXPECT_EQ(HitTestAt(handle, 2, 150), HTLEFT);
    // The caption band: over the layout it drags, over the text control and a button it does not.
    EXPECT_EQ(HitTestAt(handle, 150, 50), HTCAPTION);
    EXPECT_EQ(HitTestAt(handle, 50, 20), HTCLIENT);  // "title", a TextUI
    EXPECT_EQ(HitTestAt(handle, 210, 20), HTCLIENT); // "minbtn", a ButtonUI
    EXPECT_EQ(HitTestAt(handle, 150, 150), HTCLIENT); // below the caption

    // With a zero size box the corners are caption or client, never a border.
    window.GetManager().SetSizeBox(CUIRect());
    EXPECT_EQ(HitTestAt(handle, 0, 0), HTCAPTION);
    EXPECT_EQ(HitTestAt(handle, 299, 199), HTCLIENT);
    EXPECT_EQ(HitTestAt(handle, 299, 50), HTCAPTION);
    // x equal to client right - caption right is outside the caption area.
    window.GetManager().SetCaptionRect(CUIRect(0, 0, 10, 100));
    EXPECT_EQ(HitTestAt(handle, 289, 50), HTCAPTION);
    EXPECT_EQ(HitTestAt(handle, 290, 50), HTCLIENT);
}

TEST_F(WindowImplBaseTest, escape_posts_close_with_result_1_and_return_does_nothing)
{
    SkinnedWindow window(SkinResourceKind::File, "window.xml");
    const HWND handle = window.CreateHidden();
    ASSERT_NE(handle, nullptr);

    ::PostMessageA(handle, WM_KEYDOWN, VK_RETURN, 0);
    PumpMessages();
    EXPECT_TRUE(window.closeResults.empty());
    EXPECT_TRUE(::IsWindow(handle));

    ::PostMessageA(handle, WM_KEYDOWN, VK_ESCAPE, 0);
    PumpMessages();
    EXPECT_EQ(window.closeResults, std::vector<WPARAM> { 1 });
    // The close went on to the platform, which destroyed the window; the base forgot its parts.
    EXPECT_FALSE(::IsWindow(handle));
    EXPECT_EQ(window.finalWindow, handle);
    EXPECT_EQ(window.GetHandle(), nullptr);
}

TEST_F(WindowImplBaseTest, default_key_and_filter_answers)
{
    SkinnedWindow window(SkinResourceKind::File, "window.xml");
    ASSERT_NE(window.CreateHidden(), nullptr);
    bool handled = false;
    EXPECT_EQ(window.FilterMessage(WM_KEYDOWN, VK_RETURN, 0, handled), 0);
    EXPECT_EQ(window.FilterMessage(WM_KEYUP, VK_ESCAPE, 0, handled), 0);
    EXPECT_EQ(window.FilterMessage(WM_KEYDOWN, VK_ESCAPE, 0, handled), 1);
    EXPECT_FALSE(handled); // the filter never takes the key
    EXPECT_EQ(window.CreateControl("Button"), nullptr);
}

TEST_F(WindowImplBaseTest, maximise_and_restore_swap_the_window_buttons)
{
    SkinnedWindow window(SkinResourceKind::File, "window.xml");
    const HWND handle = window.CreateHidden();
    ASSERT_NE(handle, nullptr);
    window.Show(true, false);
    CUIManager& manager = window.GetManager();
    CControlUI* maximise = manager.FindControl(windowtexts::kMaximiseButton);
    CControlUI* restore = manager.FindControl(windowtexts::kRestoreButton);
    ASSERT_NE(maximise, nullptr);
    ASSERT_NE(restore, nullptr);
    ASSERT_TRUE(maximise->IsVisible());
    ASSERT_FALSE(restore->IsVisible());

    // The maximise button's click goes through the notification map to OnClick.
    manager.SendNotification(maximise, windowtexts::kNotifyClick);
    ASSERT_TRUE(::IsZoomed(handle));
    ::UpdateWindow(handle);
    EXPECT_FALSE(maximise->IsVisible());
    EXPECT_TRUE(restore->IsVisible());
    // Maximised, the window fills the work area and the borders are gone from the hit test.
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoA(::MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT client {};
    ::GetClientRect(handle, &client);
    EXPECT_EQ(client.right, monitor.rcWork.right - monitor.rcWork.left);
    EXPECT_EQ(client.bottom, monitor.rcWork.bottom - monitor.rcWork.top);
    EXPECT_EQ(HitTestAt(handle, 150, 1), HTCAPTION);

    manager.SendNotification(restore, windowtexts::kNotifyClick);
    EXPECT_FALSE(::IsZoomed(handle));
    EXPECT_TRUE(maximise->IsVisible());
    EXPECT_FALSE(restore->IsVisible());

    // A command that leaves the state alone changes nothing.
    ::SendMessageA(handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(maximise->IsVisible());
    EXPECT_FALSE(restore->IsVisible());
}

TEST_F(WindowImplBaseTest, the_close_command_sends_close)
{
    SkinnedWindow window(SkinResourceKind::File, "window.xml");
    const HWND handle = window.CreateHidden();
    ASSERT_NE(handle, nullptr);
    ::SendMessageA(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(window.closeResults, std::vector<WPARAM> { 0 });
    EXPECT_FALSE(::IsWindow(handle));
}

namespace {

// A window that handles clicks itself, as the installer's does, and passes the rest on.
class OwnClicksWindow : public SkinnedWindow {
public:
    OwnClicksWindow() : SkinnedWindow(SkinResourceKind::File, "window.xml") {}
    void Notify(UINotifyMsg& message) override
    {
        if (message.type == windowtexts::kNotifyClick)
            ++clicks;
        else
            WindowImplBase::Notify(message);
    }
    int clicks = 0;
};

} // namespace

TEST_F(WindowImplBaseTest, closebtn_closes_only_through_the_base_dispatch)
{
    OwnClicksWindow own;
    ASSERT_NE(own.CreateHidden(), nullptr);
    own.GetManager().SendNotification(own.GetManager().FindControl(windowtexts::kCloseButton), windowtexts::kNotifyClick);
    PumpMessages();
    EXPECT_EQ(own.clicks, 1);
    EXPECT_TRUE(own.closeResults.empty());
    EXPECT_TRUE(::IsWindow(own.GetHandle()));
    ::DestroyWindow(own.GetHandle());

    SkinnedWindow base(SkinResourceKind::File, "window.xml");
    const HWND handle = base.CreateHidden();
    ASSERT_NE(handle, nullptr);
    base.GetManager().SendNotification(base.GetManager().FindControl(windowtexts::kCloseButton), windowtexts::kNotifyClick);
    PumpMessages();
    EXPECT_EQ(base.closeResults, std::vector<WPARAM> { 1 });
    EXPECT_FALSE(::IsWindow(handle));
}

TEST_F(WindowImplBaseTest, minimised_windows_leave_activation_to_the_platform)
{
    SkinnedWindow window(SkinResourceKind::File, "window.xml");
    const HWND handle = window.CreateHidden();
    ASSERT_NE(handle, nullptr);
    bool handled = true;
    EXPECT_EQ(window.OnNcActivate(WM_NCACTIVATE, FALSE, 0, handled), TRUE);
    EXPECT_TRUE(handled);
    EXPECT_EQ(window.OnNcActivate(WM_NCACTIVATE, TRUE, 0, handled), FALSE);
    ::ShowWindow(handle, SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(::IsIconic(handle));
    window.OnNcActivate(WM_NCACTIVATE, FALSE, 0, handled);
    EXPECT_FALSE(handled);
}

TEST_F(WindowImplBaseTest, min_max_information_uses_the_work_area_and_the_skin_minimum)
{
    SkinnedWindow window(SkinResourceKind::File, "window.xml");
    const HWND handle = window.CreateHidden();
    ASSERT_NE(handle, nullptr);
    window.GetManager().SetMinInfo(120, 80);
    MINMAXINFO info {};
    ::SendMessageA(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoA(::MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &monitor);
    EXPECT_EQ(info.ptMaxPosition.x, monitor.rcWork.left - monitor.rcMonitor.left);
    EXPECT_EQ(info.ptMaxPosition.y, monitor.rcWork.top - monitor.rcMonitor.top);
    EXPECT_EQ(info.ptMaxTrackSize.x, monitor.rcWork.right - monitor.rcWork.left);
    EXPECT_EQ(info.ptMaxTrackSize.y, monitor.rcWork.bottom - monitor.rcWork.top);
    EXPECT_EQ(info.ptMinTrackSize.x, 120);
    EXPECT_EQ(info.ptMinTrackSize.y, 80);
}

TEST_F(WindowImplBaseTest, a_round_corner_clips_the_window_to_a_rounded_region)
{
    SkinnedWindow window(SkinResourceKind::File, "window.xml");
    const HWND handle = window.CreateHidden();
    ASSERT_NE(handle, nullptr);
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(::GetWindowRgn(handle, region), ERROR); // no region by default
    window.GetManager().SetRoundCorner(20, 20);
    ::SetWindowPos(handle, nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_NE(::GetWindowRgn(handle, region), ERROR);
    EXPECT_FALSE(::PtInRegion(region, 0, 0));    // the corner is cut off
    EXPECT_TRUE(::PtInRegion(region, 100, 50));
    EXPECT_TRUE(::PtInRegion(region, 199, 50));  // the region reaches the last column
    ::DeleteObject(region);
}

TEST_F(WindowImplBaseTest, destruction_detaches_the_window_from_its_manager)
{
    SkinnedWindow window(SkinResourceKind::File, "window.xml");
    const HWND handle = window.CreateHidden();
    ASSERT_NE(handle, nullptr);
    CControlUI* root = window.GetManager().GetRoot();
    ASSERT_NE(root, nullptr);
    ::DestroyWindow(handle);
    EXPECT_EQ(window.finalWindow, handle);
    EXPECT_EQ(window.GetHandle(), nullptr);
    // The filter and the receiver are gone: removing them again finds nothing.
    EXPECT_FALSE(window.GetManager().RemovePreFilter(&window));
    EXPECT_FALSE(window.GetManager().RemoveNotifyReceiver(&window));
}

namespace {

// Takes one private message itself and records what reaches the catch-all handler.
class OtherMessagesWindow : public SkinnedWindow {
public:
    static constexpr UINT kOwnMessage = WM_USER + 1;
    OtherMessagesWindow() : SkinnedWindow(SkinResourceKind::File, "window.xml") {}
    LRESULT OnOtherMessage(UINT message, WPARAM, LPARAM, bool& handled) override
    {
        others.push_back(message);
        handled = message == kOwnMessage;
        return handled ? 77 : 0;
    }
    std::vector<UINT> others;
};

} // namespace

TEST_F(WindowImplBaseTest, unhandled_messages_go_to_the_catch_all_then_the_manager_then_the_platform)
{
    OtherMessagesWindow window;
    const HWND handle = window.CreateHidden();
    ASSERT_NE(handle, nullptr);
    window.others.clear();
    EXPECT_EQ(::SendMessageW(handle, OtherMessagesWindow::kOwnMessage, 0, 0), 77);
    // Erasing the background is the manager's: it answers 1.
    EXPECT_EQ(::SendMessageW(handle, WM_ERASEBKGND, 0, 0), 1);
    // The caption's length comes from the platform's default procedure. The window is a wide one:
    // asked in the ANSI form, the platform would also send it WM_GETTEXT to count the bytes.
    EXPECT_EQ(::SendMessageW(handle, WM_GETTEXTLENGTH, 0, 0), 7);
    // A handler that leaves its message unhandled passes it to the catch-all too.
    ::SendMessageW(handle, WM_KEYDOWN, 'A', 0);
    // A handled one does not.
    ::SendMessageW(handle, WM_NCPAINT, 1, 0);
    EXPECT_EQ(window.others, (std::vector<UINT> { OtherMessagesWindow::kOwnMessage, WM_ERASEBKGND, WM_GETTEXTLENGTH, WM_KEYDOWN }));
}
