// Layout and painting of the manager on a real window under Wine: the first layout and its one
// "windowinit", relayout of what asks, the kept off-screen bitmap and its partial copy to the
// screen, the layered path and window snapshots, read back as pixels.
#include "tests/ui/manager/ManagerProbes.h"

#include "tests/util/TestSurface.h"

#include <gtest/gtest.h>

#include <vector>

using namespace SkinUI;
using namespace managertest;

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// Blue, green, red, alpha of every pixel of a bitmap that is not selected anywhere, top row first.
std::vector<uint32_t> PixelsOf(HBITMAP bitmap, int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    EXPECT_EQ(rows, height);
    return pixels;
}

uint32_t Rgb(uint32_t pixel) { return pixel & 0xFFFFFF; }

// What the screen shows at a client point of the window.
COLORREF ScreenPixel(HWND window, int x, int y)
{
    HDC dc = ::GetDC(window);
    const COLORREF colour = ::GetPixel(dc, x, y);
    ::ReleaseDC(window, dc);
    return colour;
}

// A control that counts its placements and can ask for a layout from inside its paint code.
class PaintProbe : public Probe {
public:
    using Probe::Probe;
    void SetPos(const CUIRect& rect, bool invalidate = true) override
    {
        ++placements;
        Probe::SetPos(rect, invalidate);
    }
    void Paint(HDC surface, const CUIRect& paint) override
    {
        if (layoutRequestsWhilePainting > 0) {
            --layoutRequestsWhilePainting;
            RequestLayout();
        }
        Probe::Paint(surface, paint);
    }
    int placements = 0;
    int layoutRequestsWhilePainting = 0;
};

// Remembers where the root was when "windowinit" came.
class InitReceiver : public SkinUI::INotifyUI {
public:
    explicit InitReceiver(CUIManager& manager) : m_manager(manager) {}
    void Notify(UINotifyMsg& message) override
    {
        if (message.type != "windowinit")
            return;
        ++inits;
        sender = message.sender;
        rootAtInit = m_manager.GetRoot()->GetPos();
    }
    int inits = 0;
    CControlUI* sender = nullptr;
    CUIRect rootAtInit;

private:
    CUIManager& m_manager;
};

bool HasUpdate(HWND window, RECT* area = nullptr)
{
    RECT update {};
    const bool any = ::GetUpdateRect(window, &update, FALSE) != FALSE;
    if (area)
        *area = update;
    return any;
}

} // namespace

TEST(ManagerPaint, first_paint_lays_the_root_out_then_sends_one_windowinit_and_a_resize_does_not_repeat_it)
{
    TestWindow test;
    InitReceiver receiver(test.manager);
    test.manager.AddNotifyReceiver(&receiver);
    auto* root = new CContainerUI;
    test.manager.AttachRoot(root);
    EXPECT_EQ(receiver.inits, 0);
    test.Paint();
    EXPECT_EQ(receiver.inits, 1);
    EXPECT_EQ(receiver.sender, root);
    EXPECT_EQ(receiver.rootAtInit, CUIRect(0, 0, TestWindow::kWidth, TestWindow::kHeight));

    ::SetWindowPos(test.window, nullptr, 0, 0, 300, 220, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    test.Paint();
    EXPECT_EQ(receiver.inits, 1);
    EXPECT_EQ(root->GetPos(), CUIRect(0, 0, 300, 220));
    // The off-screen bitmap was made again at the new size.
    BITMAP bitmap {};
    ASSERT_TRUE(::GetObjectA(test.manager.GetOffscreenBitmap(), sizeof bitmap, &bitmap));
    EXPECT_EQ(bitmap.bmWidth, 300);
    EXPECT_EQ(bitmap.bmHeight, 220);
}

TEST(ManagerPaint, layout_requested_while_painting_gives_one_more_invalidation_and_places_only_that_control)
{
    TestWindow test;
    auto* asking = new PaintProbe(nullptr, "asking");
    asking->At("10,10,50,50");
    auto* still = new PaintProbe(nullptr, "still");
    still->At("60,10,100,50");
    test.Attach({ asking, still });
    ASSERT_FALSE(HasUpdate(test.window));
    const int askingBefore = asking->placements;
    const int stillBefore = still->placements;

    asking->layoutRequestsWhilePainting = 1;
    ::InvalidateRect(test.window, nullptr, FALSE);
    test.Paint();
    RECT update {};
    ASSERT_TRUE(HasUpdate(test.window, &update)); // the whole window, for the next paint
    EXPECT_EQ(CUIRect(update), CUIRect(0, 0, TestWindow::kWidth, TestWindow::kHeight));
    EXPECT_EQ(asking->placements, askingBefore); // nothing was placed inside the paint

    test.Paint();
    EXPECT_EQ(asking->placements, askingBefore + 1);
    EXPECT_EQ(still->placements, stillBefore);
    EXPECT_EQ(asking->GetPos(), CUIRect(10, 10, 50, 50));
    EXPECT_FALSE(HasUpdate(test.window)); // and no further one
}

TEST(ManagerPaint, partial_update_copies_only_its_area_and_keeps_the_rest_of_the_off_screen_bitmap)
{
    TestWindow test;
    auto* root = test.Attach({});
    root->SetBkColor(kRed);
    test.Paint();
    EXPECT_EQ(ScreenPixel(test.window, 5, 5), RGB(255, 0, 0));

    root->SetBkColor(kBlue);
    ::ValidateRect(test.window, nullptr); // drop the whole-control invalidation of the colour change
    // A mark on the screen outside the update area: the paint must leave it there.
    {
        HDC dc = ::GetDC(test.window);
        const RECT mark { 100, 100, 110, 110 };
        ::FillRect(dc, &mark, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        ::ReleaseDC(test.window, dc);
    }
    const RECT part { 20, 30, 60, 50 };
    ::InvalidateRect(test.window, &part, FALSE);
    test.Paint();

    const auto pixels = PixelsOf(test.manager.GetOffscreenBitmap(), TestWindow::kWidth, TestWindow::kHeight);
    auto at = [&pixels](int x, int y) { return Rgb(pixels[size_t(y) * TestWindow::kWidth + size_t(x)]); };
    EXPECT_EQ(at(20, 30), 0x0000FFu); // inside the update: blue
    EXPECT_EQ(at(59, 49), 0x0000FFu);
    EXPECT_EQ(at(60, 49), 0xFF0000u); // just outside: the earlier red stays
    EXPECT_EQ(at(5, 5), 0xFF0000u);
    EXPECT_EQ(ScreenPixel(test.window, 25, 35), RGB(0, 0, 255));
    EXPECT_EQ(ScreenPixel(test.window, 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(ScreenPixel(test.window, 105, 105), RGB(0, 0, 0));
}

TEST(ManagerPaint, without_a_root_the_window_is_painted_black)
{
    TestWindow test;
    ::InvalidateRect(test.window, nullptr, FALSE);
    test.Paint();
    EXPECT_EQ(ScreenPixel(test.window, 10, 10), RGB(0, 0, 0));
    EXPECT_EQ(test.manager.GetOffscreenBitmap(), nullptr);
}

TEST(ManagerPaint, print_client_paints_the_tree_into_the_given_context)
{
    TestWindow test;
    auto* root = test.Attach({});
    root->SetBkColor(kBlue);
    testutil::TestSurface surface(TestWindow::kWidth, TestWindow::kHeight);
    test.Send(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc()), PRF_CLIENT);
    EXPECT_EQ(surface.At(100, 100), (testutil::Colour { 0, 0, 255 }));
}

TEST(ManagerPaint, snapshot_comes_from_the_kept_image_or_from_a_fresh_paint_while_a_layout_is_pending)
{
    TestWindow test;
    auto* root = test.Attach({});
    root->SetBkColor(kRed);
    test.Paint();
    root->SetBkColor(kBlue); // not painted yet

    auto centre = [&test](uint32_t tint) {
        HBITMAP bitmap = test.manager.CaptureToBitmap(CUIRect(40, 40, 60, 50), tint);
        EXPECT_NE(bitmap, nullptr);
        if (!bitmap)
            return 0u;
        const uint32_t pixel = PixelsOf(bitmap, 20, 10)[5 * 20 + 10];
        ::DeleteObject(bitmap);
        return Rgb(pixel);
    };
    EXPECT_EQ(centre(0), 0xFF0000u);        // the off-screen image as last painted
    EXPECT_EQ(centre(0xFF00FF00), 0x00FF00u); // an opaque tint covers it
    test.manager.SetLayoutNeeded();
    EXPECT_EQ(centre(0), 0x0000FFu); // the tree painted afresh
    EXPECT_EQ(test.manager.CaptureToBitmap(CUIRect(5, 5, 5, 9), 0), nullptr);
}

TEST(ManagerPaint, layered_window_paints_on_its_timer_and_presents_the_alpha_of_the_tree)
{
    TestWindow test;
    auto* root = test.Attach({});
    root->SetBkColor(0x80FF0000); // half-transparent red
    test.manager.SetLayered(true);
    ASSERT_TRUE(test.manager.IsLayered());
    EXPECT_TRUE(::GetWindowLongA(test.window, GWL_EXSTYLE) & WS_EX_LAYERED);

    // The repaint timer paints the pending area; the bitmap becomes one with addressable pixels.
    DIBSECTION section {};
    const DWORD until = ::GetTickCount() + 2000;
    while (::GetTickCount() < until) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        test.Pump();
        if (::GetObjectA(test.manager.GetOffscreenBitmap(), sizeof section, &section) == int(sizeof section))
            break;
    }
    ASSERT_EQ(::GetObjectA(test.manager.GetOffscreenBitmap(), sizeof section, &section), int(sizeof section));
    ASSERT_FALSE(test.manager.IsLayoutNeeded());

    HBITMAP snapshot = test.manager.CaptureToBitmap(CUIRect(100, 100, 101, 101), 0);
    ASSERT_NE(snapshot, nullptr);
    const uint32_t pixel = PixelsOf(snapshot, 1, 1)[0];
    ::DeleteObject(snapshot);
    EXPECT_EQ(pixel >> 24, 0x80u);             // the tree's alpha
    EXPECT_NEAR(int((pixel >> 16) & 0xFF), 0x80, 1); // premultiplied red
    EXPECT_EQ(pixel & 0xFFFF, 0u);

    test.manager.SetLayered(false);
    EXPECT_FALSE(::GetWindowLongA(test.window, GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST(ManagerPaint, layered_background_image_gives_its_alpha_to_what_the_tree_painted)
{
    TestWindow test;
    // A uniform quarter-opaque background image, registered as a bitmap of the window.
    const DibSection dib = CreateDibSection(nullptr, 8, 8, RowOrder::TopDown);
    for (int i = 0; i < 64; ++i) {
        uint8_t* p = dib.pixels + i * 4;
        p[0] = p[1] = p[2] = p[3] = 0x40;
    }
    ASSERT_NE(test.manager.AddImage("shade", dib.bitmap, 8, 8, true), nullptr);
    auto* root = test.Attach({});
    root->SetBkColor(kRed); // opaque: GDI leaves its alpha byte at 0
    test.manager.SetLayered(true);
    test.manager.SetLayeredImage("shade");
    test.Send(WM_PAINT); // the repaint timer would do the same

    HBITMAP snapshot = test.manager.CaptureToBitmap(CUIRect(50, 50, 51, 51), 0);
    ASSERT_NE(snapshot, nullptr);
    const uint32_t pixel = PixelsOf(snapshot, 1, 1)[0];
    ::DeleteObject(snapshot);
    EXPECT_EQ(pixel >> 24, 0x40u);
    EXPECT_EQ((pixel >> 16) & 0xFF, 0x40u); // red times 0x40 / 255
    EXPECT_EQ(pixel & 0xFFFF, 0u);
    test.manager.SetLayered(false);
}

TEST(ManagerPaint, show_update_rectangle_outlines_the_painted_area_on_the_screen_only)
{
    TestWindow test;
    auto* root = test.Attach({});
    root->SetBkColor(kBlue);
    test.Paint();
    test.manager.SetShowDirty(true);
    const RECT part { 20, 30, 60, 50 };
    ::InvalidateRect(test.window, &part, FALSE);
    test.Paint();
    EXPECT_EQ(ScreenPixel(test.window, 20, 40), RGB(220, 0, 0)); // the outline's left edge
    EXPECT_EQ(ScreenPixel(test.window, 40, 40), RGB(0, 0, 255)); // hollow inside
    const auto pixels = PixelsOf(test.manager.GetOffscreenBitmap(), TestWindow::kWidth, TestWindow::kHeight);
    EXPECT_EQ(Rgb(pixels[40 * TestWindow::kWidth + 20]), 0x0000FFu); // the kept image has no outline
}

TEST(ManagerPaint, layered_window_prints_its_native_children_opaque_into_the_image)
{
    TestWindow test;
    test.Attach({}); // a root with no colour: fully transparent when layered
    auto* field = (new Probe(nullptr, "field"))->At("40,40,120,70");
    static_cast<CContainerUI*>(test.manager.GetRoot())->Add(field);
    HWND child = ::CreateWindowExA(0, "STATIC", "text", WS_CHILD | WS_VISIBLE, 40, 40, 80, 30, test.window, nullptr,
                                   ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(child, nullptr);
    test.manager.AddNativeWindow(field, child);
    test.manager.SetLayered(true);
    test.Send(WM_PAINT);

    auto alphaAt = [&test](int x, int y) {
        HBITMAP snapshot = test.manager.CaptureToBitmap(CUIRect(x, y, x + 1, y + 1), 0);
        EXPECT_NE(snapshot, nullptr);
        const uint32_t pixel = snapshot ? PixelsOf(snapshot, 1, 1)[0] : 0;
        ::DeleteObject(snapshot);
        return pixel >> 24;
    };
    EXPECT_EQ(alphaAt(60, 55), 0xFFu); // inside the child window
    EXPECT_EQ(alphaAt(10, 10), 0u);    // the transparent tree elsewhere
    ::DestroyWindow(child);
    test.Send(WM_PAINT); // a destroyed child leaves both lists at the next layered paint
    test.manager.Invalidate();
    test.Send(WM_PAINT);
    EXPECT_EQ(test.manager.GetNativeWindowCount(), 0);
    test.manager.SetLayered(false);
}
