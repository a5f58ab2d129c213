// The edit box in a real window with its real native edit window: opening on focus over the text
// area, typing and "textchanged", Enter and "return", closing when the focus or the visibility goes,
// password masks, the character limit, read-only and number-only, Chinese typed through the Unicode
// loop arriving as GBK, and deleting an edit box whose native window is open.
#include "ui/controls/CEditUI.h"

#include "tests/ui/controls/ControlHost.h"
#include "tests/ui/controls/TestImages.h"
#include "tests/util/TestSurface.h"
#include "ui/controls/CButtonUI.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace SkinUI;
using testutil::ControlHost;
using testutil::Gbk;

namespace {

// The fixture builds a new focused window for every test, holding one edit box and one button. The
// button exists to take the keyboard focus away. Tests drive the edit box through the window's
// input helpers and then look at both sides: the control's GBK text and the native window's own
// state. Both raw pointers refer to controls handed to the host's root container, and the fixture
// deletes neither.
class EditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_edit = new CEditUI;
        m_edit->SetAttribute("font", "1");
        // The padding of 4,3,4,3 leaves a text area of 24,23 to 526,56 inside this rectangle, 502
        // x 33. The pixel coordinates in the tests below derive from it, so a change here has to
        // be carried through them.
        m_host.Add(m_edit, "20,20,530,59"); // 510 x 39, as the installer's path box
        m_other = m_host.Add(new CButtonUI, "20,100,120,130");
    }
    // A click into the edit box, as the user makes it.
    void ClickIntoEdit()
    {
        // The assertions below return from this helper alone, not from the test that called it.
        // Callers therefore wrap it in ASSERT_NO_FATAL_FAILURE, which stops them before they use a
        // null native window.
        m_host.Click(100, 40);
        ASSERT_NE(m_edit->NativeWindow(), nullptr);
        ASSERT_EQ(::GetFocus(), m_edit->NativeWindow());
    }
    // What the native window holds, read in its own (UTF-16) form.
    std::wstring NativeText() const
    {
        // Zeroed, so a failed read gives an empty string. Text longer than 511 characters would
        // come back cut.
        wchar_t buffer[512] = {};
        ::GetWindowTextW(m_edit->NativeWindow(), buffer, 512);
        return buffer;
    }

    ControlHost m_host;
    CEditUI* m_edit = nullptr;
    CButtonUI* m_other = nullptr;
};

} // namespace

TEST_F(EditTest, focus_opens_the_native_window_over_the_text_area)
{
    // Nothing is created before the first focus, so the text set next has to be carried into the
    // native window when it opens.
    EXPECT_EQ(m_edit->NativeWindow(), nullptr);
    m_edit->SetText("C:\\Program Files\\");
    ASSERT_NO_FATAL_FAILURE(ClickIntoEdit());
    EXPECT_EQ(m_host.Manager().GetNativeWindowCount(), 1);
    EXPECT_EQ(NativeText(), L"C:\\Program Files\\");

    // The text area (padding 4,3,4,3), centred vertically to the font's height.
    RECT rect {};
    ::GetWindowRect(m_edit->NativeWindow(), &rect);
    ::MapWindowPoints(nullptr, m_host.Window(), reinterpret_cast<POINT*>(&rect), 2);
    // The height comes from the font as it was really created, since the face may be substituted.
    // With a height of 19, for example, the top is 23 + 14 / 2 = 30 and the bottom 49.
    const int h = m_host.Manager().GetFontInfo(1)->metrics.tmHeight;
    const int top = 23 + (33 - h) / 2;
    EXPECT_EQ(CUIRect(rect), CUIRect(24, top, 526, top + h));
    EXPECT_TRUE(::GetWindowLongA(m_edit->NativeWindow(), GWL_STYLE) & ES_AUTOHSCROLL);
    // Compared as a whole, so an additional flag fails the test as surely as a missing one.
    EXPECT_EQ(m_edit->BehaviourFlags(), BehaviourTabStop | BehaviourSetCursor);
}

TEST_F(EditTest, typing_one_character_sends_one_textchanged_and_the_text_is_there_at_once)
{
    m_edit->SetText("ab");
    ASSERT_NO_FATAL_FAILURE(ClickIntoEdit());
    // Drops what setting the text and taking the focus may have recorded, so that the count below
    // belongs to the typed character.
    m_host.ClearReceived();
    m_host.Type(L"c");
    const auto changes = m_host.Received("textchanged");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].sender, m_edit);
    EXPECT_STREQ(m_edit->GetText().GetData(), "abc"); // the caret opened at the end
}

TEST_F(EditTest, enter_sends_return_and_inserts_nothing)
{
    m_edit->SetText("x");
    ASSERT_NO_FATAL_FAILURE(ClickIntoEdit());
    m_host.ClearReceived();
    m_host.Key(VK_RETURN);
    EXPECT_EQ(m_host.Received("return").size(), 1u);
    EXPECT_TRUE(m_host.Received("textchanged").empty());
    EXPECT_STREQ(m_edit->GetText().GetData(), "x");
    // Enter reports to the listener but leaves the editing session open.
    EXPECT_NE(m_edit->NativeWindow(), nullptr);
}

TEST_F(EditTest, clicking_elsewhere_closes_the_native_window_and_keeps_the_text)
{
    ASSERT_NO_FATAL_FAILURE(ClickIntoEdit());
    // Kept because NativeWindow() is null after the close. Asking IsWindow about the old handle
    // shows that the window was destroyed and not merely forgotten by the control.
    const HWND native = m_edit->NativeWindow();
    m_host.Type(L"typed");
    // The middle of the button, which spans 20,100 to 120,130, so the focus has a definite new
    // owner to check.
    m_host.Click(70, 115);
    EXPECT_EQ(m_edit->NativeWindow(), nullptr);
    EXPECT_FALSE(::IsWindow(native));
    EXPECT_EQ(m_host.Manager().GetNativeWindowCount(), 0);
    EXPECT_EQ(m_host.Manager().GetFocus(), m_other);
    EXPECT_STREQ(m_edit->GetText().GetData(), "typed");

    testutil::TestSurface surface(ControlHost::kWidth, ControlHost::kHeight);
    m_edit->Paint(surface.dc(), CUIRect(0, 0, ControlHost::kWidth, ControlHost::kHeight));
    EXPECT_GT(surface.Painted(24, 23, 526, 56), 0); // the idle edit box paints the text itself
}

TEST_F(EditTest, hiding_the_edit_box_closes_the_native_window)
{
    ASSERT_NO_FATAL_FAILURE(ClickIntoEdit());
    m_edit->SetVisible(false);
    // The queue is emptied before the check, so the test holds whether the window closes at once
    // or through a posted message.
    m_host.Pump();
    EXPECT_EQ(m_edit->NativeWindow(), nullptr);
}

TEST_F(EditTest, password_mode_shows_one_mask_per_character)
{
    m_edit->SetAttribute("password", "true");
    // Four characters but six bytes in GBK, as each Chinese character takes two. A mask made per
    // byte would show six stars.
    m_edit->SetText(Gbk("ab中文").c_str());
    EXPECT_STREQ(m_edit->GetShownText().GetData(), "****");
    ASSERT_NO_FATAL_FAILURE(ClickIntoEdit());
    EXPECT_TRUE(::GetWindowLongA(m_edit->NativeWindow(), GWL_STYLE) & ES_PASSWORD);
    EXPECT_EQ(::SendMessageA(m_edit->NativeWindow(), EM_GETPASSWORDCHAR, 0, 0), '*');
    // The password style changes what is drawn, not what is stored, so the native window still
    // returns the real text.
    EXPECT_EQ(NativeText(), L"ab中文");
}

TEST_F(EditTest, maxchar_ten_refuses_the_eleventh_character)
{
    m_edit->SetAttribute("maxchar", "10");
    ASSERT_NO_FATAL_FAILURE(ClickIntoEdit());
    // Eleven keystrokes against a limit of ten: the X is dropped and the earlier text stays as it
    // was.
    m_host.Type(L"0123456789X");
    EXPECT_STREQ(m_edit->GetText().GetData(), "0123456789");
}

TEST_F(EditTest, chinese_typed_through_the_unicode_loop_arrives_as_gbk)
{
    ASSERT_NO_FATAL_FAILURE(ClickIntoEdit());
    m_host.Type(L"收银系统");
    // Compared as bytes: the four characters must arrive as eight bytes of GBK.
    EXPECT_EQ(std::string(m_edit->GetText().GetData()), Gbk("收银系统"));
}

TEST_F(EditTest, gbk_text_crosses_to_the_native_window_as_utf16_and_selects_by_character)
{
    m_edit->SetText(Gbk("D:\\收银\\数据").c_str());
    // Set before the click, because the selection is made when the focus opens the native window.
    m_edit->SetAttribute("autoselall", "true");
    ASSERT_NO_FATAL_FAILURE(ClickIntoEdit());
    EXPECT_EQ(NativeText(), L"D:\\收银\\数据");
    // The whole text is selected: eight characters, not the twelve bytes GBK holds them in.
    DWORD start = 0, end = 0;
    ::SendMessageW(m_edit->NativeWindow(), EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 8u);
}

namespace {

// Puts UTF-16 text on the clipboard, as another program copying it would.
bool PutOnClipboard(HWND owner, const std::wstring& text)
{
    // Opening fails while another window holds the clipboard open, and nothing has been allocated
    // at that point.
    if (!::OpenClipboard(owner))
        return false;
    ::EmptyClipboard();
    // The terminating null is counted in, since readers of CF_UNICODETEXT find the end of the text
    // by it.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    // SetClipboardData requires movable memory, which is why the block is locked to get an address
    // for the copy.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool placed = false;
    if (block) {
        std::memcpy(::GlobalLock(block), text.c_str(), bytes);
        ::GlobalUnlock(block);
        // On success the system owns the block and it must not be freed here. On failure it still
        // belongs to this function, which releases it.
        placed = ::SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        if (!placed)
            ::GlobalFree(block);
    }
    ::CloseClipboard();
    return placed;
}

// Returns an empty string both when the clipboard cannot be opened and when it holds no Unicode
// text, so callers compare with a text that is not empty.
std::wstring ClipboardText(HWND owner)
{
    std::wstring text;
    if (!::OpenClipboard(owner))
        return text;
    if (HANDLE block = ::GetClipboardData(CF_UNICODETEXT)) {
        // Copied while the block is locked. The handle belongs to the clipboard, so it is unlocked
        // but not freed.
        text = static_cast<const wchar_t*>(::GlobalLock(block));
        ::GlobalUnlock(block);
    }
    ::CloseClipboard();
    return text;
}

} // namespace

TEST_F(EditTest, the_clipboard_carries_chinese_both_ways_and_a_character_gbk_lacks_becomes_a_question_mark)
{
    ASSERT_NO_FATAL_FAILURE(ClickIntoEdit());
    const HWND native = m_edit->NativeWindow();
    ASSERT_TRUE(PutOnClipboard(native, L"E:\\收银系统"));
    ::SendMessageW(native, WM_PASTE, 0, 0);
    EXPECT_EQ(std::string(m_edit->GetText().GetData()), Gbk("E:\\收银系统"));

    ::SendMessageW(native, EM_SETSEL, 3, 5);
    ::SendMessageW(native, WM_COPY, 0, 0);
    // Positions count UTF-16 characters from 0 with the end excluded: E, the colon and the
    // backslash are 0 to 2, so 3 to 5 covers the first two Chinese characters.
    EXPECT_EQ(ClipboardText(native), L"收银");

    // Thai is not in GBK: the control's text keeps a '?' in its place, which no folder accepts.
    ::SendMessageW(native, EM_SETSEL, 0, -1);
    // The selection of 0 to -1 made just before covers the whole text, so this paste replaces the
    // path instead of adding to it.
    ASSERT_TRUE(PutOnClipboard(native, L"x\u0E01y"));
    ::SendMessageW(native, WM_PASTE, 0, 0);
    EXPECT_STREQ(m_edit->GetText().GetData(), "x?y");
}

TEST_F(EditTest, a_read_only_edit_box_refuses_typing)
{
    m_edit->SetText("fixed");
    m_edit->SetAttribute("readonly", "true");
    ASSERT_NO_FATAL_FAILURE(ClickIntoEdit());
    m_host.Type(L"zz");
    EXPECT_STREQ(m_edit->GetText().GetData(), "fixed");
    // The record was not cleared beforehand, so this also covers the SetText call and the opening
    // of the native window.
    EXPECT_TRUE(m_host.Received("textchanged").empty());
    // Switched while the native window is open and without another click: the next character must
    // be accepted at once, at the end of the text.
    m_edit->SetReadOnly(false);
    m_host.Type(L"z");
    EXPECT_STREQ(m_edit->GetText().GetData(), "fixedz");
}

TEST_F(EditTest, number_only_adds_the_platform_style_to_the_next_native_window)
{
    // Set before the click because the style is given to the native window when it is created.
    m_edit->SetAttribute("numberonly", "true");
    EXPECT_EQ(m_edit->GetExtraStyle(), CEditUI::kNumberOnlyStyle);
    ASSERT_NO_FATAL_FAILURE(ClickIntoEdit());
    EXPECT_TRUE(::GetWindowLongA(m_edit->NativeWindow(), GWL_STYLE) & ES_NUMBER);
}

TEST_F(EditTest, select_all_on_focus_selects_the_whole_text)
{
    m_edit->SetText("hello");
    m_edit->SetAttribute("autoselall", "true");
    ASSERT_NO_FATAL_FAILURE(ClickIntoEdit());
    DWORD start = 0, end = 0;
    ::SendMessageA(m_edit->NativeWindow(), EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, 0u);
    // The end position is exclusive, so five means that all of "hello" is selected.
    EXPECT_EQ(end, 5u);
}

TEST_F(EditTest, a_disabled_edit_box_never_opens)
{
    m_edit->SetEnabled(false);
    // Disabled, the edit box offers neither a tab stop nor a cursor of its own.
    EXPECT_EQ(m_edit->BehaviourFlags(), 0u);
    m_host.Click(100, 40);
    EXPECT_EQ(m_edit->NativeWindow(), nullptr);
    // Sent straight to the control, past the hit testing that a click goes through, so the
    // control's own handling of the focus has to refuse.
    UIEvent event;
    event.type = EventSetFocus;
    m_edit->DispatchEvent(event);
    EXPECT_EQ(m_edit->NativeWindow(), nullptr);
}

TEST_F(EditTest, deleting_an_edit_box_with_an_open_native_window_closes_it_first)
{
    ASSERT_NO_FATAL_FAILURE(ClickIntoEdit());
    const HWND native = m_edit->NativeWindow();
    ASSERT_TRUE(m_host.Manager().GetFocus() == m_edit);
    // Out of its container without a deletion, then deleted here at once.
    auto* root = static_cast<CContainerUI*>(m_edit->GetParent()->FindInterface("Container"));
    ASSERT_NE(root, nullptr);
    // With ownership off, Remove detaches the edit box without deleting it. Ownership is restored
    // right afterwards so that the container treats its remaining children as before.
    root->SetOwnsChildren(false);
    root->Remove(m_edit);
    root->SetOwnsChildren(true);
    delete m_edit;
    EXPECT_FALSE(::IsWindow(native));
    EXPECT_EQ(m_host.Manager().GetNativeWindowCount(), 0);
    // Runs whatever is still queued after the deletion. A message or pending action that kept a
    // pointer to the edit box would surface here.
    m_host.Pump();
}

TEST_F(EditTest, set_text_reaches_an_open_native_window)
{
    ASSERT_NO_FATAL_FAILURE(ClickIntoEdit());
    m_edit->SetText("new");
    // Read from the native window itself, as the control's own text could be right while the
    // window still showed the old one.
    EXPECT_EQ(NativeText(), L"new");
    EXPECT_STREQ(m_edit->GetText().GetData(), "new");
}

TEST_F(EditTest, hiding_the_panel_that_holds_the_open_edit_box_closes_the_native_window)
{
    auto* panel = m_host.Add(new CContainerUI, "0,200,600,300");
    auto* inner = new CEditUI;
    inner->SetAttribute("float", "true");
    // Relative to the panel, whose top is at 200: the inner edit box spans 210 to 240 in the
    // window, and the click at y 225 lands in its middle.
    inner->SetAttribute("pos", "10,10,300,40");
    panel->Add(inner);
    m_host.Pump();
    m_host.Click(100, 225);
    ASSERT_NE(inner->NativeWindow(), nullptr);
    panel->SetVisible(false);
    m_host.Pump();
    EXPECT_EQ(inner->NativeWindow(), nullptr);
    // No other control was clicked, so the focus ends up nowhere instead of staying on a control
    // that can't be seen.
    EXPECT_EQ(m_host.Manager().GetFocus(), nullptr);
}

TEST_F(EditTest, the_native_background_colour_comes_back_as_the_brush_of_the_colour_request)
{
    ASSERT_NO_FATAL_FAILURE(ClickIntoEdit());
    const HWND native = m_edit->NativeWindow();
    HDC dc = ::GetDC(native);
    // Asks as the platform does before an edit window paints: the message goes to the parent with
    // the edit window's device context and handle, and the parent's answer is the background
    // brush.
    auto request = [&] {
        return reinterpret_cast<HBRUSH>(
            ::SendMessageA(m_host.Window(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(native)));
    };
    // The default lets the platform paint its own background.
    EXPECT_EQ(request(), nullptr);

    // Control colours are written alpha, red, green, blue, whereas RGB() puts red in the lowest
    // byte. The checks below therefore catch swapped channels as well as a wrong colour.
    m_edit->SetNativeBkColor(0xFF336699);
    m_edit->SetTextColor(0xFF102030);
    const HBRUSH solid = request();
    LOGBRUSH info {};
    ASSERT_EQ(::GetObjectA(solid, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.lbStyle, UINT(BS_SOLID));
    EXPECT_EQ(info.lbColor, RGB(0x33, 0x66, 0x99));
    EXPECT_EQ(::GetTextColor(dc), RGB(0x10, 0x20, 0x30));
    // Comparing handles shows that repeated requests reuse one brush and do not create another at
    // every repaint.
    EXPECT_EQ(request(), solid); // made once and kept

    // See-through: a pattern of the window's own image behind the native window.
    m_edit->SetNativeBkColor(0x80FFFFFF);
    const HBRUSH pattern = request();
    ASSERT_NE(pattern, nullptr);
    ASSERT_EQ(::GetObjectA(pattern, sizeof info, &info), int(sizeof info));
    // Either kind will do, as it depends on whether the bitmap behind the brush is device
    // dependent or not.
    EXPECT_TRUE(info.lbStyle == BS_PATTERN || info.lbStyle == BS_DIBPATTERN);
    ::ReleaseDC(native, dc);
}

TEST_F(EditTest, state_images_and_the_disabled_text_colour)
{
    testutil::AddSolidImage(m_host.Manager(), "normal.bmp", 4, 4, 0x202020);
    testutil::AddSolidImage(m_host.Manager(), "hot.bmp", 4, 4, 0xC00000);
    testutil::AddSolidImage(m_host.Manager(), "focused.bmp", 4, 4, 0x00C000);
    m_edit->SetAttribute("normalimage", "normal.bmp");
    m_edit->SetAttribute("hotimage", "hot.bmp");
    m_edit->SetAttribute("focusedimage", "focused.bmp");
    m_edit->SetAttribute("disabledimage", "missing.bmp");
    m_edit->SetAttribute("disabledtextcolor", "#FF0000FF");
    auto paint = [&](testutil::TestSurface& surface) {
        m_edit->Paint(surface.dc(), CUIRect(0, 0, ControlHost::kWidth, ControlHost::kHeight));
    };
    using testutil::Colour;
    {
        testutil::TestSurface surface(ControlHost::kWidth, ControlHost::kHeight);
        paint(surface);
        // One pixel inside the control's corner and outside its text area, which starts at 24,23,
        // so the sample is background and not part of a letter.
        EXPECT_EQ(surface.At(21, 21), (Colour { 0x20, 0x20, 0x20 }));
    }
    UIEvent enter;
    enter.type = EventMouseEnter;
    m_edit->DispatchEvent(enter);
    {
        testutil::TestSurface surface(ControlHost::kWidth, ControlHost::kHeight);
        paint(surface);
        EXPECT_EQ(surface.At(21, 21), (Colour { 0xC0, 0, 0 }));
    }
    ASSERT_NO_FATAL_FAILURE(ClickIntoEdit());
    {
        testutil::TestSurface surface(ControlHost::kWidth, ControlHost::kHeight);
        paint(surface);
        // No leave event has followed the enter event, yet the focused image is expected: the
        // focus outranks the hover.
        EXPECT_EQ(surface.At(21, 21), (Colour { 0, 0xC0, 0 }));
    }
    // Disabled, with a disabled image that cannot be loaded: the normal image, the disabled colour.
    m_other->SetFocus();
    m_host.Pump();
    m_edit->SetText("MMMM");
    m_edit->SetEnabled(false);
    // The hover flag must be gone as well, or it could come back with the control when it is
    // enabled again.
    EXPECT_EQ(m_edit->GetEditState() & StateHot, 0u);
    testutil::TestSurface surface(ControlHost::kWidth, ControlHost::kHeight);
    paint(surface);
    EXPECT_EQ(surface.At(21, 21), (Colour { 0x20, 0x20, 0x20 }));
    int blue = 0;
    for (int y = 23; y < 56; ++y)
        for (int x = 24; x < 200; ++x)
            blue += surface.At(x, y) == Colour { 0, 0, 0xFF };
    // Pixels must match pure blue exactly. Smoothed edges mix with the background and do not
    // count, so the bound is far below the area the letters cover.
    EXPECT_GT(blue, 10);
}

TEST_F(EditTest, the_native_window_follows_the_edit_box_when_it_is_placed_or_moved)
{
    ASSERT_NO_FATAL_FAILURE(ClickIntoEdit());
    auto nativeRect = [&] {
        // The window's rectangle comes in screen coordinates. Its two corners are mapped as two
        // points into the host's client area, where the controls are placed.
        RECT rect {};
        ::GetWindowRect(m_edit->NativeWindow(), &rect);
        ::MapWindowPoints(nullptr, m_host.Window(), reinterpret_cast<POINT*>(&rect), 2);
        return CUIRect(rect);
    };
    const CUIRect before = nativeRect();
    // As high as before, 39, so the centring within the text area does not change and the top
    // moves by exactly 60 - 20 = 40. The sides follow the padding: 40 + 4 and 350 - 4. Nothing is
    // pumped in between, so the native window has to follow at once.
    m_edit->SetPos(CUIRect(40, 60, 350, 99));
    CUIRect after = nativeRect();
    EXPECT_EQ(after.left, 44);
    EXPECT_EQ(after.right, 346);
    EXPECT_EQ(after.top - before.top, 40);
    // Move takes an offset, not a position: the left edge goes from 44 to 49.
    m_edit->Move(5, 7);
    const CUIRect moved = nativeRect();
    EXPECT_EQ(moved.left, after.left + 5);
    EXPECT_EQ(moved.top, after.top + 7);
    EXPECT_EQ(moved.GetWidth(), after.GetWidth());
}
