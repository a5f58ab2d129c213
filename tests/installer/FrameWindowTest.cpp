// The installer window on a real native window with the real skin (this test program carries the
// installer's resources), driven through its own notifications and messages. The only install
// jobs started here fail at once (this program carries no package): the end-to-end tests run whole
// installations.
#include "installer/CFrameWindowWnd.h"

#include "install/InstallFolder.h"
#include "install/ProgressBar.h"
#include "installer/InstallerTexts.h"
#include "tests/ui/harness/MessagePump.h"
#include "ui/controls/CControlUI.h"
#include "ui/controls/CProgressUI.h"
#include "ui/manager/CUIManager.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using SkinUI::CControlUI;
using SkinUI::CUIManager;

class FrameWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        CUIManager::SetModuleInstance(::GetModuleHandleA(nullptr));
        m_window = new CFrameWindowWnd();
        BeforeCreate(*m_window);
        ASSERT_NE(m_window->Create(nullptr, "installer test", 0x12CF0000, 0x100, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT),
                  nullptr);
        m_handle = m_window->GetHandle();
    }

    // What a test sets on the window before its native window is made.
    virtual void BeforeCreate(CFrameWindowWnd&) {}

    void TearDown() override
    {
        if (::IsWindow(m_handle)) {
            m_window->Package().installing = false;
            ::DestroyWindow(m_handle); // the window deletes itself and ends the loop
        }
        Pump();
    }

    // Paints once, which binds the skin ("windowinit"), and handles what is queued.
    void Open()
    {
        m_window->Show(true, true);
        ::UpdateWindow(m_handle);
        Pump();
    }

    // Handles every queued message; true when a quit message was among them.
    bool Pump() { return testutil::PumpMessages(); }

    CControlUI* Find(const char* name) { return m_window->GetManager().FindControl(name); }

    std::string TextOf(const char* name)
    {
        CControlUI* control = Find(name);
        return control ? std::string(control->GetText().GetData()) : std::string("<missing>");
    }

    std::string ImageOf(const char* name)
    {
        CControlUI* control = Find(name);
        return control ? std::string(control->GetBkImage().GetData()) : std::string("<missing>");
    }

    void Notify(const char* name, const char* type)
    {
        CControlUI* control = Find(name);
        ASSERT_NE(control, nullptr) << name;
        m_window->GetManager().SendNotification(control, type);
    }

    bool Visible(const char* name)
    {
        CControlUI* control = Find(name);
        return control && control->IsVisible();
    }

    // Runs `report` on a thread of its own, as the install job does, then handles what it posted.
    template <typename Report>
    void FromJobThread(Report report)
    {
        std::thread job(report);
        job.join();
        Pump();
    }

    CFrameWindowWnd* m_window = nullptr;
    HWND m_handle = nullptr;
};

TEST_F(FrameWindow, opens_at_the_skin_size_with_the_default_folder_and_the_pre_install_panel)
{
    Open();
    RECT client {};
    ::GetClientRect(m_handle, &client);
    EXPECT_EQ(client.right - client.left, 600);
    EXPECT_EQ(client.bottom - client.top, 400);
    const std::string folder = TextOf(installertexts::kPathEdit);
    EXPECT_EQ(folder, m_window->ChosenFolder());
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_TRUE(Visible(installertexts::kBeforeInstall));
    EXPECT_FALSE(Visible(installertexts::kOnInstall));
    // This program carries no package: the skin's own background is used.
    EXPECT_EQ(ImageOf(installertexts::kMain), "back.png");
}

TEST_F(FrameWindow, progress_reports_from_the_job_thread_reach_the_controls_in_order)
{
    Open();
    auto* progress = static_cast<SkinUI::CProgressUI*>(Find(installertexts::kProgress));
    ASSERT_NE(progress, nullptr);
    FromJobThread([&] { m_window->BeginProgress(1000); });
    const char* expected[] = { "\xD5\xFD\xD4\xDA\xB0\xB2\xD7\xB0 33%", "\xD5\xFD\xD4\xDA\xB0\xB2\xD7\xB0 66%",
                               "\xD5\xFD\xD4\xDA\xB0\xB2\xD7\xB0 99%" }; // 正在安装 33% ...
    const int values[] = { 33, 66, 99 };
    for (int i = 0; i < 3; ++i) {
        FromJobThread([&] { m_window->AdvanceProgress(333); });
        EXPECT_EQ(TextOf(installertexts::kProgressText), expected[i]);
        EXPECT_EQ(progress->GetValue(), values[i]);
    }
    // A second run starts again from nothing.
    FromJobThread([&] {
        m_window->BeginProgress(200);
        m_window->AdvanceProgress(10);
    });
    EXPECT_EQ(progress->GetValue(), 5);
}

TEST_F(FrameWindow, reports_before_the_skin_is_bound_change_nothing)
{
    // Created but not yet painted: "windowinit" has not come, no progress control is known.
    FromJobThread([&] {
        m_window->BeginProgress(1000);
        m_window->AdvanceProgress(500);
    });
    Open();
    EXPECT_EQ(TextOf(installertexts::kProgressText), "");
    EXPECT_EQ(static_cast<SkinUI::CProgressUI*>(Find(installertexts::kProgress))->GetValue(), 0);
}

TEST_F(FrameWindow, show_installing_switches_the_panels_from_either_thread)
{
    Open();
    FromJobThread([&] { m_window->ShowInstalling(true); });
    EXPECT_FALSE(Visible(installertexts::kBeforeInstall));
    EXPECT_TRUE(Visible(installertexts::kOnInstall));
    m_window->ShowInstalling(false); // the window's own thread: at once
    EXPECT_TRUE(Visible(installertexts::kBeforeInstall));
    EXPECT_FALSE(Visible(installertexts::kOnInstall));
}

TEST_F(FrameWindow, double_click_on_the_caption_area_leaves_the_size_alone)
{
    Open();
    RECT before {}, after {};
    ::GetWindowRect(m_handle, &before);
    EXPECT_EQ(::SendMessageA(m_handle, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(before.left + 100, before.top + 100)), 0);
    Pump();
    ::GetWindowRect(m_handle, &after);
    EXPECT_TRUE(::EqualRect(&before, &after));
    EXPECT_FALSE(::IsZoomed(m_handle));
}

TEST_F(FrameWindow, close_button_escape_and_close_message_end_the_loop_only_without_an_installation)
{
    Open();
    struct Way {
        const char* what;
        std::function<void()> close;
    };
    const Way ways[] = {
        { "close button", [&] { Notify(installertexts::kClose, "click"); } },
        { "escape", [&] { ::PostMessageA(m_handle, WM_KEYDOWN, VK_ESCAPE, 0); } },
        { "close message", [&] { ::SendMessageA(m_handle, WM_CLOSE, 0, 0); } },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        m_window->Package().installing = true;
        way.close();
        EXPECT_FALSE(Pump());
        m_window->Package().installing = false;
        way.close();
        EXPECT_TRUE(Pump());
        // The window stays until the process ends; the job may still need it.
        EXPECT_TRUE(::IsWindow(m_handle));
    }
}

TEST_F(FrameWindow, unticked_agreement_makes_the_install_button_do_nothing)
{
    Open();
    EXPECT_EQ(ImageOf(installertexts::kLicenceCheck), "file='check.png'");
    Notify(installertexts::kLicenceCheck, "click");
    EXPECT_EQ(ImageOf(installertexts::kLicenceCheck), "uncheck.png");
    Notify(installertexts::kInstall, "click");
    Pump();
    EXPECT_FALSE(m_window->Package().installing);
    EXPECT_TRUE(Visible(installertexts::kBeforeInstall));
    Notify(installertexts::kLicenceCheck, "click");
    EXPECT_EQ(ImageOf(installertexts::kLicenceCheck), "check.png");
    // Other notification types of the same control change nothing.
    Notify(installertexts::kLicenceCheck, "setfocus");
    EXPECT_EQ(ImageOf(installertexts::kLicenceCheck), "check.png");
}

TEST_F(FrameWindow, role_choice_swaps_the_marks_only_when_it_changes)
{
    Open();
    const std::string mainInitial = ImageOf(installertexts::kMainCheck);
    Notify(installertexts::kMainCheckText, "click"); // already the main point
    EXPECT_EQ(ImageOf(installertexts::kMainCheck), mainInitial);
    Notify(installertexts::kSubCheckText, "click");
    EXPECT_EQ(ImageOf(installertexts::kMainCheck), "unSelected.png");
    EXPECT_EQ(ImageOf(installertexts::kSubCheck), "selected.png");
    Notify(installertexts::kMainCheck, "click");
    EXPECT_EQ(ImageOf(installertexts::kMainCheck), "selected.png");
    EXPECT_EQ(ImageOf(installertexts::kSubCheck), "unSelected.png");
}

TEST_F(FrameWindow, the_focus_starts_on_the_install_button_and_an_unticked_agreement_disables_it)
{
    Open();
    Pump(); // the first paint asks for a second, at which the focus lands
    CControlUI* install = Find(installertexts::kInstall);
    ASSERT_NE(install, nullptr);
    EXPECT_EQ(m_window->GetManager().GetFocus(), install);
    Notify(installertexts::kLicenceCheck, "click");
    EXPECT_FALSE(install->IsEnabled());
    Notify(installertexts::kLicenceCheck, "click");
    EXPECT_TRUE(install->IsEnabled());
}

// What a screen reader asks of the window, through the platform's own accessibility entry.
TEST_F(FrameWindow, a_screen_reader_names_the_controls_and_follows_the_focus_and_the_agreement)
{
    Open();
    Pump();
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    using FromWindowFn = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    HMODULE oleacc = ::LoadLibraryA("oleacc.dll");
    ASSERT_NE(oleacc, nullptr);
    const auto fromWindow =
        reinterpret_cast<FromWindowFn>(reinterpret_cast<void*>(::GetProcAddress(oleacc, "AccessibleObjectFromWindow")));
    ASSERT_NE(fromWindow, nullptr);
    IAccessible* client = nullptr;
    ASSERT_EQ(fromWindow(m_handle, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&client)),
              S_OK);
    ASSERT_NE(client, nullptr);
    long count = 0;
    EXPECT_EQ(client->get_accChildCount(&count), S_OK);
    const struct {
        const wchar_t* name;
        long role;
    } children[] = {
        { L"主收银点", ROLE_SYSTEM_PUSHBUTTON }, { L"副收银点", ROLE_SYSTEM_PUSHBUTTON },
        { L"安装路径", ROLE_SYSTEM_TEXT }, { L"选择安装路径", ROLE_SYSTEM_PUSHBUTTON },
        { L"我已阅读并同意许可协议", ROLE_SYSTEM_PUSHBUTTON }, { L"我已阅读并同意许可协议", ROLE_SYSTEM_LINK },
        { L"一键安装", ROLE_SYSTEM_PUSHBUTTON }, { L"最小化", ROLE_SYSTEM_PUSHBUTTON }, { L"关闭", ROLE_SYSTEM_PUSHBUTTON },
    };
    ASSERT_EQ(count, long(std::size(children)));
    auto child = [](long id) {
        VARIANT v;
        v.vt = VT_I4;
        v.lVal = id;
        return v;
    };
    for (long id = 1; id <= count; ++id) {
        SCOPED_TRACE(id);
        BSTR name = nullptr;
        ASSERT_EQ(client->get_accName(child(id), &name), S_OK);
        EXPECT_EQ(std::wstring(name), children[id - 1].name);
        ::SysFreeString(name);
        VARIANT role;
        ASSERT_EQ(client->get_accRole(child(id), &role), S_OK);
        EXPECT_EQ(role.lVal, children[id - 1].role);
    }
    VARIANT focus;
    ASSERT_EQ(client->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.lVal, 7); // the install button
    long left = 0, top = 0, width = 0, height = 0;
    EXPECT_EQ(client->accLocation(&left, &top, &width, &height, child(7)), S_OK);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 50);
    // The agreement's default action unticks it, which the install button's state tells.
    EXPECT_EQ(client->accDoDefaultAction(child(5)), S_OK);
    VARIANT state;
    ASSERT_EQ(client->get_accState(child(7), &state), S_OK);
    EXPECT_TRUE(state.lVal & STATE_SYSTEM_UNAVAILABLE);
    EXPECT_EQ(client->get_accName(child(99), nullptr), E_INVALIDARG);
    client->Release();
    ::CoUninitialize();
}

TEST_F(FrameWindow, typed_folder_is_taken_when_the_focus_moves_elsewhere)
{
    Open();
    CControlUI* edit = Find(installertexts::kPathEdit);
    ASSERT_NE(edit, nullptr);
    edit->SetText("D:\\Apps");
    Notify(installertexts::kInstall, "setfocus");
    EXPECT_EQ(TextOf(installertexts::kPathEdit), "D:\\Apps\\");
    EXPECT_EQ(m_window->ChosenFolder(), "D:\\Apps\\");

    edit->SetText("D"); // refused: the previous folder comes back
    Notify(installertexts::kPathEdit, "killfocus");
    EXPECT_EQ(TextOf(installertexts::kPathEdit), "D:\\Apps\\");

    edit->SetText("E:\\Later"); // the focus on "hide" does not read the edit
    Notify(installertexts::kHide, "setfocus");
    EXPECT_EQ(m_window->ChosenFolder(), "D:\\Apps\\");
}

// As the entry does with the command line's /D= and /ROLE=.
class PresetFrameWindow : public FrameWindow {
protected:
    void BeforeCreate(CFrameWindowWnd& window) override { window.PresetChoices("D:/Shop/Till 3", false); }
};

TEST_F(PresetFrameWindow, command_line_folder_and_role_are_offered_and_can_still_be_changed)
{
    Open();
    EXPECT_EQ(TextOf(installertexts::kPathEdit), "D:\\Shop\\Till 3\\");
    EXPECT_EQ(m_window->ChosenFolder(), "D:\\Shop\\Till 3\\");
    EXPECT_FALSE(m_window->MainPointSelected());
    EXPECT_EQ(ImageOf(installertexts::kMainCheck), "unSelected.png");
    EXPECT_EQ(ImageOf(installertexts::kSubCheck), "selected.png");
    Notify(installertexts::kMainCheck, "click");
    EXPECT_TRUE(m_window->MainPointSelected());
    EXPECT_EQ(ImageOf(installertexts::kMainCheck), "selected.png");
    EXPECT_EQ(ImageOf(installertexts::kSubCheck), "unSelected.png");
}

} // namespace

namespace {

// The dialogs (message boxes, the folder browser) of this process that are showing, with their
// owners.
struct Dialog {
    HWND window;
    HWND owner;
};

std::vector<Dialog> ShownDialogs()
{
    std::vector<Dialog> found;
    ::EnumWindows(
        [](HWND window, LPARAM list) -> BOOL {
            char name[16] = {};
            DWORD process = 0;
            ::GetWindowThreadProcessId(window, &process);
            if (process == ::GetCurrentProcessId() && ::IsWindowVisible(window) &&
                ::GetClassNameA(window, name, sizeof name) && std::string(name) == "#32770")
                reinterpret_cast<std::vector<Dialog>*>(list)->push_back({ window, ::GetWindow(window, GW_OWNER) });
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Waits (pumping the window's messages) until `done` holds; false after ten seconds.
template <typename Done>
bool WaitFor(Done done, const std::function<bool()>& pump)
{
    for (int i = 0; i < 500; ++i) {
        if (done())
            return true;
        pump();
        ::Sleep(20);
    }
    return done();
}

// Runs `action`, which shows a modal dialog on this thread, while another thread waits for the
// dialog, records it and its text and closes it with `command`.
Dialog WithDialogClosed(const std::function<void()>& action, WPARAM command, std::string* text = nullptr)
{
    Dialog seen { nullptr, nullptr };
    std::thread closer([&] {
        for (int i = 0; i < 500 && !seen.window; ++i) {
            const std::vector<Dialog> dialogs = ShownDialogs();
            if (!dialogs.empty()) {
                ::Sleep(200);
                seen = dialogs.front();
                if (text) {
                    char buffer[1024] = {};
                    ::GetDlgItemTextA(seen.window, 0xFFFF, buffer, sizeof buffer); // a message box's text
                    *text = buffer;
                }
                ::PostMessageA(seen.window, WM_COMMAND, command, 0);
            }
            ::Sleep(20);
        }
    });
    action();
    closer.join();
    return seen;
}

} // namespace

TEST_F(FrameWindow, folder_browser_is_owned_by_the_window)
{
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    Open();
    const Dialog browser = WithDialogClosed([&] { Notify(installertexts::kChangeInstallPath, "click"); }, IDCANCEL);
    ASSERT_NE(browser.window, nullptr);
    EXPECT_EQ(browser.owner, m_handle);
    ::CoUninitialize();
}

TEST_F(FrameWindow, a_missing_drive_is_told_in_a_box_of_the_window_and_no_job_starts)
{
    Open();
    Find(installertexts::kPathEdit)->SetText("Q:\\Shop");
    std::string text;
    const Dialog box = WithDialogClosed([&] { Notify(installertexts::kInstall, "click"); }, IDOK, &text);
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.owner, m_handle);
    EXPECT_EQ(text, DriveMissingMessage("Q:\\Shop\\"));
    EXPECT_FALSE(m_window->Package().installing);
    EXPECT_TRUE(Visible(installertexts::kBeforeInstall));
    EXPECT_EQ(m_window->ChosenFolder(), "Q:\\Shop\\");
}

TEST_F(FrameWindow, failure_box_is_owned_and_starts_no_second_job_while_the_settings_stay_usable)
{
    Open();
    g_progressBar = m_window;
    const auto pump = [&] { return Pump(); };
    // This program carries no package: the job ends with the damaged-installer box.
    Notify(installertexts::kInstall, "click");
    ASSERT_TRUE(WaitFor([&] { return !ShownDialogs().empty(); }, pump));
    std::vector<Dialog> boxes = ShownDialogs();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, m_handle);
    EXPECT_TRUE(m_window->FailureShowing());
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowEnabled(m_handle) && Visible(installertexts::kBeforeInstall); }, pump));

    // The role and the folder can still be changed; the install button does nothing.
    Notify(installertexts::kSubCheckText, "click");
    EXPECT_FALSE(m_window->MainPointSelected());
    Notify(installertexts::kInstall, "click");
    for (int i = 0; i < 10; ++i) {
        Pump();
        ::Sleep(30);
    }
    EXPECT_FALSE(m_window->Package().installing);
    EXPECT_EQ(ShownDialogs().size(), 1u);

    // Once the box is closed the button works again.
    ::PostMessageA(boxes[0].window, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !m_window->FailureShowing() && ShownDialogs().empty(); }, pump));
    Notify(installertexts::kInstall, "click");
    ASSERT_TRUE(WaitFor([&] { return !ShownDialogs().empty(); }, pump));
    ::PostMessageA(ShownDialogs()[0].window, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !m_window->FailureShowing() && ShownDialogs().empty(); }, pump));
    g_progressBar = nullptr;
}
