/*
 * Runs the window wrapper against real Win32 windows, checking when it binds to its handle, how it
 * lets go, and how text and positions reach the platform. A recording subclass supplies the class
 * name and optional superclass through overrides, logs messages on their way to the base handler,
 * and notes the handle held at creation and at the end. Binding is looked up in user data for a
 * plain class and in a window property for a superclassed one. No test runs a message loop:
 * creation, destruction and sends deliver synchronously, and posted messages are peeked off the
 * queue.
 */
#include "common/TextEncoding.h"
#include "ui/manager/CUIManager.h"
#include "ui/window/CWindowWnd.h"
#include "ui/window/WindowTexts.h"

#include <gtest/gtest.h>

#include <vector>

using namespace SkinUI;

namespace {

// Records what reaches the wrapper: messages, the handle it had meanwhile, the final message.
class RecordingWindow : public CWindowWnd {
public:
    // Both names are kept as bare pointers, so the strings must outlive the object; a null
    // superclass means a plain class of its own.
    explicit RecordingWindow(const char* className, const char* superclass = nullptr)
        : m_className(className), m_superclass(superclass)
    {
    }
    ~RecordingWindow() override
    {
        // Destroying here, while the object is still a RecordingWindow, lets the overrides below
        // receive the closing messages. After an explicit DestroyWindow the handle is already null
        // and this does nothing.
        if (::IsWindow(m_window))
            ::DestroyWindow(m_window);
    }
    const char* WindowClassName() const override { return m_className; }
    const char* SuperClassName() const override { return m_superclass; }
    UINT ClassStyle() const override { return CS_HREDRAW; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back(message);
        // WM_CREATE arrives inside the Create call, so this shows the handle is bound before
        // Create returns.
        if (message == WM_CREATE)
            handleAtCreate = m_window;
        // Recording must not swallow the message: the base call carries it on to the default or
        // superclassed procedure, which the edit control test depends on.
        return CWindowWnd::HandleMessage(message, wParam, lParam);
    }
    void OnFinalMessage(HWND window) override
    {
        finalWindow = window;
        handleAtFinal = m_window;
        ++finalCalls;
    }

    std::vector<UINT> messages;
    HWND handleAtCreate = nullptr;
    // Starts as a non-null dummy, so finding null later proves that the final call ran and saw a
    // cleared handle.
    HWND handleAtFinal = reinterpret_cast<HWND>(1);
    HWND finalWindow = nullptr;
    int finalCalls = 0;

private:
    const char* m_className;
    const char* m_superclass;
};

class WindowWrapperTest : public ::testing::Test {
protected:
    // The superclass test compares the class's module with this same handle.
    void SetUp() override { CUIManager::SetModuleInstance(::GetModuleHandleA(nullptr)); }
};

// Tells only whether a message occurred, not how often or in what order.
bool Seen(const std::vector<UINT>& messages, UINT message)
{
    for (UINT m : messages)
        if (m == message)
            return true;
    return false;
}

} // namespace

TEST_F(WindowWrapperTest, binds_at_the_creating_message_and_reports_the_end)
{
    RecordingWindow window("SkinUIWrapperTest");
    const HWND handle = window.Create(nullptr, "wrapper", WS_OVERLAPPEDWINDOW, 0, 10, 10, 200, 100);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(window.GetHandle(), handle);
    // The non-client creation message is the first one the wrapper sees, and it sees it bound.
    ASSERT_FALSE(window.messages.empty());
    EXPECT_EQ(window.messages.front(), static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(window.handleAtCreate, handle);
    EXPECT_EQ(reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrA(handle, GWLP_USERDATA)), &window);
    // The class came from the virtual operations.
    EXPECT_EQ(::GetClassLongA(handle, GCL_STYLE), static_cast<LONG>(CS_HREDRAW));
    EXPECT_EQ(::GetClassLongPtrA(handle, GCLP_HBRBACKGROUND), 0);

    ::DestroyWindow(handle);
    // DestroyWindow returns only after the destruction messages have been handled, so the final
    // call can be checked at once.
    EXPECT_EQ(window.finalCalls, 1);
    EXPECT_EQ(window.finalWindow, handle);
    EXPECT_EQ(window.handleAtFinal, nullptr); // the handle is cleared before the final call
    EXPECT_EQ(window.GetHandle(), nullptr);
    EXPECT_TRUE(Seen(window.messages, WM_DESTROY));
    EXPECT_FALSE(Seen(window.messages, WM_NCDESTROY)); // consumed by the binding itself

    // A window of the class made without a wrapper is left to the default procedure.
    const HWND bare = ::CreateWindowExA(0, "SkinUIWrapperTest", "bare", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(::GetWindowLongPtrA(bare, GWLP_USERDATA), 0);
    EXPECT_TRUE(::DestroyWindow(bare));
    // Still 1: the bare window shares the class but its end is not reported to the earlier
    // wrapper.
    EXPECT_EQ(window.finalCalls, 1);
}

TEST_F(WindowWrapperTest, a_wrapper_freed_before_its_window_unbinds_it)
{
    // A wrapper that leaves its native window behind.
    struct Forgetful : CWindowWnd {
        // Unlike RecordingWindow, these two have no destructor that destroys the window, so only
        // the base destructor can break the link.
        const char* WindowClassName() const override { return "SkinUIWrapperForgetful"; }
    };
    struct ForgetfulEdit : CWindowWnd {
        const char* WindowClassName() const override { return "SkinUIWrapperForgetfulEdit"; }
        // Superclassing covers the property form of the binding, next to the user data form of the
        // plain window.
        const char* SuperClassName() const override { return "EDIT"; }
    };
    auto* plain = new Forgetful;
    auto* edit = new ForgetfulEdit;
    const HWND plainWindow = plain->Create(nullptr, "plain", WS_POPUP, 0, 0, 0, 20, 20);
    const HWND editWindow = edit->Create(nullptr, "edit", WS_POPUP, 0, 0, 0, 20, 20);
    ASSERT_NE(plainWindow, nullptr);
    ASSERT_NE(editWindow, nullptr);
    // The handles were saved in locals because the windows outlive their wrappers from here on.
    delete plain;
    delete edit;
    EXPECT_EQ(::GetWindowLongPtrA(plainWindow, GWLP_USERDATA), 0);
    EXPECT_EQ(::GetPropW(editWindow, windowtexts::kWrapperProperty), nullptr);
    // Messages and the destruction now reach the default procedure only.
    ::SendMessageA(plainWindow, WM_USER + 1, 0, 0);
    EXPECT_TRUE(::DestroyWindow(plainWindow));
    EXPECT_TRUE(::DestroyWindow(editWindow));
}

TEST_F(WindowWrapperTest, a_second_window_of_a_registered_class_is_created_too)
{
    RecordingWindow first("SkinUIWrapperTwice");
    RecordingWindow second("SkinUIWrapperTwice");
    // Given as edges, not as a size: 105 - 5 makes the width 100 and 56 - 6 the height 50.
    const RECT place { 5, 6, 105, 56 };
    ASSERT_NE(first.Create(nullptr, "one", WS_POPUP, 0, place), nullptr);
    ASSERT_NE(second.Create(nullptr, "two", WS_POPUP, 0, place), nullptr);
    RECT outer {};
    ::GetWindowRect(second.GetHandle(), &outer);
    EXPECT_EQ(outer.left, 5);
    EXPECT_EQ(outer.top, 6);
    EXPECT_EQ(outer.right - outer.left, 100);
    EXPECT_EQ(outer.bottom - outer.top, 50);
}

TEST_F(WindowWrapperTest, superclass_keeps_the_base_behaviour_and_binds_through_a_property)
{
    RecordingWindow edit("SkinUIWrapperEdit", "EDIT");
    const HWND handle = edit.Create(nullptr, "typed", WS_POPUP, 0, 0, 0, 120, 24);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(::GetPropW(handle, windowtexts::kWrapperProperty), static_cast<void*>(&edit));
    // The edit control's own procedure answers through the default HandleMessage.
    ::SendMessageA(handle, EM_LIMITTEXT, 7, 0);
    // The default window procedure would answer 0, so getting 7 back shows that the edit control
    // stored the limit.
    EXPECT_EQ(::SendMessageA(handle, EM_GETLIMITTEXT, 0, 0), 7);
    char text[16] = {};
    ::GetWindowTextA(handle, text, sizeof text);
    EXPECT_STREQ(text, "typed");
    // The superclass is registered under this module, not under the one that owns the system's
    // EDIT class.
    EXPECT_EQ(::GetClassLongPtrA(handle, GCLP_HMODULE), reinterpret_cast<LONG_PTR>(::GetModuleHandleA(nullptr)));

    ::DestroyWindow(handle);
    EXPECT_EQ(edit.finalCalls, 1);
    EXPECT_EQ(edit.GetHandle(), nullptr);
}

TEST_F(WindowWrapperTest, creation_fails_without_the_class_to_superclass)
{
    RecordingWindow window("SkinUIWrapperNoBase", "NoSuchClassAnywhere");
    EXPECT_EQ(window.Create(nullptr, "x", WS_POPUP, 0, 0, 0, 10, 10), nullptr);
    EXPECT_EQ(window.GetHandle(), nullptr);
}

TEST_F(WindowWrapperTest, show_close_and_messages_reach_the_native_window)
{
    RecordingWindow window("SkinUIWrapperShow");
    // Before the native window exists these do nothing.
    window.Show();
    window.Close();
    window.CenterOnOwner();
    ASSERT_NE(window.Create(nullptr, "show", WS_POPUP, 0, 0, 0, 50, 50), nullptr);
    window.Show(true, false);
    EXPECT_TRUE(::IsWindowVisible(window.GetHandle()));
    window.Show(false);
    EXPECT_FALSE(::IsWindowVisible(window.GetHandle()));

    window.Close(42);
    // Close posts its message with the result in wParam. Removing it without dispatching keeps the
    // window alive for the checks that follow.
    MSG message {};
    ASSERT_TRUE(::PeekMessageA(&message, window.GetHandle(), WM_CLOSE, WM_CLOSE, PM_REMOVE));
    EXPECT_EQ(message.wParam, 42u);
    EXPECT_TRUE(window.PostMessage(WM_USER + 5, 1, 2));
    ASSERT_TRUE(::PeekMessageA(&message, window.GetHandle(), WM_USER + 5, WM_USER + 5, PM_REMOVE));
    // Emptied so that the match below can only come from the send, which calls the window
    // procedure directly on this thread.
    window.messages.clear();
    window.SendMessage(WM_USER + 6);
    EXPECT_TRUE(Seen(window.messages, WM_USER + 6));
}

TEST_F(WindowWrapperTest, centres_on_the_owner_or_on_the_work_area)
{
    // Declared before the owned window and so destroyed after it; destroying an owner first would
    // take its owned windows along.
    RecordingWindow owner("SkinUIWrapperOwner");
    ASSERT_NE(owner.Create(nullptr, "owner", WS_POPUP, 0, 100, 120, 400, 300), nullptr);
    RecordingWindow owned("SkinUIWrapperOwned");
    ASSERT_NE(owned.Create(owner.GetHandle(), "owned", WS_POPUP, 0, 0, 0, 101, 51), nullptr);
    owned.CenterOnOwner();
    RECT placed {};
    ::GetWindowRect(owned.GetHandle(), &placed);
    // The owner spans 100 to 500 and 120 to 420, so its centre is 300, 270. The odd size pins the
    // rounding: 101 / 2 is 50 and 51 / 2 is 25, giving 250, 245.
    EXPECT_EQ(placed.left, (100 + 500) / 2 - 101 / 2);
    EXPECT_EQ(placed.top, (120 + 420) / 2 - 51 / 2);
    EXPECT_EQ(placed.right - placed.left, 101); // moved, not resized

    RecordingWindow alone("SkinUIWrapperAlone");
    ASSERT_NE(alone.Create(nullptr, "alone", WS_POPUP, 0, 0, 0, 200, 100), nullptr);
    alone.CenterOnOwner();
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoA(::MonitorFromWindow(alone.GetHandle(), MONITOR_DEFAULTTONEAREST), &monitor);
    ::GetWindowRect(alone.GetHandle(), &placed);
    // With no owner the work area counts, not the whole monitor, so a taskbar shifts the expected
    // centre.
    EXPECT_EQ(placed.left, (monitor.rcWork.left + monitor.rcWork.right) / 2 - 100);
    EXPECT_EQ(placed.top, (monitor.rcWork.top + monitor.rcWork.bottom) / 2 - 50);

    // A minimised owner does not count: the owned window goes to the work area's centre.
    ::ShowWindow(owner.GetHandle(), SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(::IsIconic(owner.GetHandle()));
    owned.CenterOnOwner();
    ::GetWindowRect(owned.GetHandle(), &placed);
    // Reuses the work area measured for the ownerless window, which holds while both windows
    // belong to the same monitor.
    EXPECT_EQ(placed.left, (monitor.rcWork.left + monitor.rcWork.right) / 2 - 101 / 2);
    EXPECT_EQ(placed.top, (monitor.rcWork.top + monitor.rcWork.bottom) / 2 - 51 / 2);
}

TEST_F(WindowWrapperTest, gbk_class_names_and_captions_reach_the_platform_as_utf16)
{
    // 收银系统, as the package carries the product name; the class name is GBK too.
    const char* caption = "\xCA\xD5\xD2\xF8\xCF\xB5\xCD\xB3";
    struct Case {
        const char* className;
        const char* superclass;
    };
    // One case registers a plain class under a non-ASCII name, the other superclasses EDIT, so
    // both ways of creating a window are checked for wide text.
    const Case cases[] = { { "SkinUIWide\xCA\xD5\xD2\xF8", nullptr }, { "SkinUIWideEdit", "EDIT" } };
    for (const Case& c : cases) {
        RecordingWindow window(c.className, c.superclass);
        const HWND handle = window.Create(nullptr, caption, WS_POPUP, 0, 0, 0, 120, 24);
        ASSERT_NE(handle, nullptr) << c.className;
        // A wide window: the platform hands it UTF-16 text, never the system code page's bytes.
        EXPECT_TRUE(::IsWindowUnicode(handle)) << c.className;
        wchar_t text[16] = {};
        ::GetWindowTextW(handle, text, 16);
        // The caption's eight GBK bytes, two per character, must arrive as four UTF-16 units.
        EXPECT_STREQ(text, L"\u6536\u94F6\u7CFB\u7EDF") << c.className;
        wchar_t className[32] = {};
        ::GetClassNameW(handle, className, 32);
        // Converting the name back to GBK allows a comparison with the original bytes; the ASCII
        // name is the same in both encodings.
        EXPECT_EQ(text::GbkFromWideSubstituting(className), c.className);
    }
}
