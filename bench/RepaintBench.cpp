// Repaint time of a window the size of the installer's, with a tree like its skin: about thirty
// controls in nested layouts, images with nine-part borders and tiling, plain and rich text, a
// progress bar. Reports the median and the spread of many full repaints and of many repaints of
// one button, each an invalidation followed by the paint message. Windows only (run under Wine).
//
//   repaint_bench.exe [repeats]

#include "ui/controls/CButtonUI.h"
#include "ui/controls/CContainerUI.h"
#include "ui/controls/CHorizontalLayoutUI.h"
#include "ui/controls/CLabelUI.h"
#include "ui/controls/CProgressUI.h"
#include "ui/controls/CTextUI.h"
#include "ui/controls/CVerticalLayoutUI.h"
#include "ui/manager/CUIManager.h"
#include "ui/platform/DibSection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace SkinUI;

namespace {

// Paints a hand-built control tree in a real window and times three kinds of repaint. This
// procedure passes messages to the manager whose pointer main keeps in the window's user data. The
// generated images are registered under the names that BuildTree's attributes use, then the tree
// is attached and painted once so that the first layout stays out of the figures. Measure runs an
// action, forces the paint and returns sorted-sample figures. At the end the link to the manager
// is cut, the window destroyed and the manager deleted, in that order.
LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The user data is zero until main stores the manager and again during teardown, so messages
    // at those times get default handling.
    if (auto* manager = reinterpret_cast<CUIManager*>(::GetWindowLongPtrA(window, GWLP_USERDATA))) {
        LRESULT result = 0;
        if (manager->HandleWindowMessage(message, wParam, lParam, result))
            return result;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

// A premultiplied 32-bit image with a gradient and a soft edge, registered under `name`.
void AddGeneratedImage(CUIManager& manager, const char* name, int width, int height, bool alpha)
{
    const DibSection dib = CreateDibSection(nullptr, width, height, RowOrder::TopDown);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows run from the top with no padding, as 32-bit pixels are already aligned. In an
            // image 32 wide, the pixel at x 1, y 1 starts at byte (32 + 1) * 4 = 132.
            uint8_t* p = dib.pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            // With alpha, opacity rises from 128 at the left edge to 255 at the right. The max
            // keeps an image one pixel wide from dividing by zero.
            const int a = alpha ? 128 + 127 * x / std::max(1, width - 1) : 255;
            p[0] = static_cast<uint8_t>((40 + 200 * y / std::max(1, height - 1)) * a / 255);
            // Colours are scaled by the alpha because the blend expects premultiplied values: at
            // the left edge, 120 * 128 / 255 gives 60.
            p[1] = static_cast<uint8_t>(120 * a / 255);
            p[2] = static_cast<uint8_t>((200 - 150 * x / std::max(1, width - 1)) * a / 255);
            p[3] = static_cast<uint8_t>(a);
        }
    }
    // The bitmap is handed to the manager and is not deleted here.
    manager.AddImage(name, dib.bitmap, width, height, alpha);
}

CControlUI* Make(CControlUI* control, std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    // Attributes are applied in list order. Returning the same pointer lets a control be created,
    // set up and added in one expression.
    for (const auto& [name, value] : attributes)
        control->SetAttribute(name, value);
    return control;
}

// The installer's skin, built by hand: the same kinds, sizes, images and texts.
CControlUI* BuildTree(std::vector<CControlUI*>& buttons)
{
    auto* root = new CVerticalLayoutUI;
    Make(root, { { "width", "600" }, { "height", "400" }, { "bkimage", "file='bg' corner='10,10,10,10'" } });

    auto* title = new CHorizontalLayoutUI;
    Make(title, { { "float", "true" }, { "pos", "508,10,0,0" }, { "width", "74" }, { "height", "32" } });
    // The positions are relative to the title row: two buttons 32 wide with a gap of 10 fill its
    // width of 74.
    for (const char* pos : { "0,0,32,32", "42,0,74,32" }) {
        auto* button = new CButtonUI;
        Make(button, { { "float", "true" }, { "pos", pos }, { "bkimage", "file='small'" }, { "hotimage", "file='small'" } });
        title->Add(button);
        buttons.push_back(button);
    }
    root->Add(title);

    auto* banner = new CVerticalLayoutUI;
    Make(banner, { { "float", "true" }, { "pos", "0,50,600,230" } });
    // Six lines of 24 need 144, or 168 with a top padding of 4 each, which fits the banner's
    // height of 180.
    for (int i = 0; i < 6; ++i) {
        auto* line = new CLabelUI;
        Make(line, { { "height", "24" }, { "text", "Point of sale: fast, simple and safe checkout" }, { "textcolor", "#FF333333" },
                     { "padding", "40,4,0,0" } });
        banner->Add(line);
    }
    root->Add(banner);

    auto* before = new CVerticalLayoutUI;
    Make(before, { { "float", "true" }, { "pos", "0,235,600,400" } });
    auto* choice = new CHorizontalLayoutUI;
    Make(choice, { { "float", "true" }, { "pos", "20,0,420,26" } });
    // The text is written as byte escapes, so the encoding of the source file cannot change what
    // the control receives.
    choice->Add(Make(new CTextUI, { { "text", "\xd1\xa1\xd4\xf1\xd0\xe8\xd2\xaa\xb0\xb2\xd7\xb0\xb5\xc4\xca\xd5\xd2\xf8\xb5\xe3\xa3\xba" }, { "height", "24" }, { "width", "170" } }));
    for (const char* text : { "\xd6\xf7\xca\xd5\xd2\xf8\xb5\xe3", "\xb8\xb1\xca\xd5\xd2\xf8\xb5\xe3" }) {
        auto* box = new CButtonUI;
        // The 32 by 32 image is drawn into a 16 by 16 box, so these boxes include the cost of
        // scaling.
        Make(box, { { "width", "16" }, { "height", "16" }, { "bkimage", "file='small'" }, { "padding", "10,4,0,0" } });
        choice->Add(box);
        auto* label = new CButtonUI;
        Make(label, { { "text", text }, { "height", "24" }, { "width", "70" } });
        choice->Add(label);
        buttons.push_back(label);
    }
    before->Add(choice);

    auto* path = new CHorizontalLayoutUI;
    Make(path, { { "float", "true" }, { "pos", "20,36,580,76" } });
    path->Add(Make(new CLabelUI, { { "width", "510" }, { "height", "39" }, { "text", "C:\\Program Files\\POS\\" }, { "bordercolor", "#FFCCCCCC" },
                                   { "bordersize", "1" }, { "bkcolor", "#FFFFFFFF" } }));
    path->Add(Make(new CButtonUI, { { "width", "49" }, { "height", "39" }, { "bkimage", "file='small'" } }));
    before->Add(path);

    auto* licence = new CHorizontalLayoutUI;
    Make(licence, { { "float", "true" }, { "pos", "20,125,220,145" } });
    licence->Add(Make(new CButtonUI, { { "width", "16" }, { "height", "16" }, { "bkimage", "file='small'" } }));
    // The showhtml attribute makes the inline markup count, which brings the rich text path into
    // the repaint.
    licence->Add(Make(new CTextUI, { { "text", "\xce\xd2\xd2\xd1\xd4\xc4\xb6\xc1\xb2\xa2\xcd\xac\xd2\xe2{a l}<c #ff6e00>\xd0\xed\xbf\xc9\xd0\xad\xd2\xe9</c>{/a}" },
                                     { "showhtml", "true" }, { "height", "20" } }));
    before->Add(licence);

    auto* install = new CButtonUI;
    // The box is 160 by 50, the size of the generated button image, so its nine parts need no
    // stretching.
    Make(install, { { "float", "true" }, { "pos", "420,100,580,150" }, { "text", "\xd2\xbb\xbc\xfc\xb0\xb2\xd7\xb0" },
                    { "normalimage", "file='button' corner='8,8,8,8'" }, { "hotimage", "file='button' corner='8,8,8,8' fade='200'" },
                    { "textcolor", "#FFFFFFFF" } });
    before->Add(install);
    // The install button must be added last: main picks it with buttons.back() for the one-button
    // timing.
    buttons.push_back(install);
    root->Add(before);

    auto* during = new CVerticalLayoutUI;
    Make(during, { { "float", "true" }, { "pos", "0,160,600,230" } });
    during->Add(Make(new CLabelUI, { { "float", "true" }, { "pos", "25,0,225,20" }, { "text", "42%" } }));
    auto* progress = new CProgressUI;
    // The bar is 556 by 20 and the green tile 8 by 20, so one row of tiles covers the height and
    // about 70 would span the full width.
    Make(progress, { { "float", "true" }, { "pos", "25,23,581,43" }, { "bkimage", "file='gray'" },
                     { "foreimage", "file='green' xtiled='true' ytiled='true'" } });
    progress->SetValue(42);
    during->Add(progress);
    root->Add(during);
    return root;
}

int Count(CControlUI* root)
{
    int count = 0;
    // The callback counts through the data pointer and returns null, which means no match, so the
    // search goes on instead of stopping at the first control.
    root->FindControl([](CControlUI*, void* data) -> CControlUI* {
        ++*static_cast<int*>(data);
        return nullptr;
    }, &count, 0);
    return count;
}

// Times in milliseconds: the middle sample and the ones a tenth from either end, which leaves rare
// stalls out of the spread.
struct Figures {
    double median;
    double low;
    double high;
};

// The time of `invalidate` and the paint message that follows it.
template <typename Invalidate>
Figures Measure(HWND window, int repeats, Invalidate invalidate)
{
    LARGE_INTEGER frequency {};
    ::QueryPerformanceFrequency(&frequency);
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        LARGE_INTEGER start {}, end {};
        ::QueryPerformanceCounter(&start);
        // Invalidating merely marks an area. UpdateWindow then sends the paint message at once,
        // and GdiFlush finishes batched drawing calls, so their cost is not left for the next
        // turn.
        invalidate();
        ::UpdateWindow(window);
        ::GdiFlush();
        ::QueryPerformanceCounter(&end);
        // Counter ticks become milliseconds: 25000 ticks at 10 million a second are 2.5 ms.
        ms.push_back(double(end.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart));
    }
    std::sort(ms.begin(), ms.end());
    // Needs at least one sample. For 500 repeats the indexes are 250, 50 and 450; for main's
    // minimum of 10 they are 5, 1 and 9.
    return { ms[ms.size() / 2], ms[ms.size() / 10], ms[ms.size() * 9 / 10] };
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to 10, like other values below that.
    const int repeats = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
    WNDCLASSA cls {};
    cls.lpfnWndProc = Procedure;
    cls.hInstance = ::GetModuleHandleA(nullptr);
    cls.lpszClassName = "RepaintBench";
    ::RegisterClassA(&cls);
    HWND window = ::CreateWindowExA(0, "RepaintBench", "repaint", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr,
                                    ::GetModuleHandleA(nullptr), nullptr);
    if (!window) {
        std::fprintf(stderr, "no window: is a display set?\n");
        return 1;
    }
    CUIManager::SetModuleInstance(::GetModuleHandleA(nullptr));
    // Created on the heap so that main can choose the moment of deletion, after the window is
    // destroyed.
    auto* manager = new CUIManager;
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(manager));
    manager->AttachWindow(window, nullptr);
    // The names must match those in BuildTree, and the images are registered before the tree is
    // attached and painted.
    AddGeneratedImage(*manager, "bg", 600, 400, false);
    AddGeneratedImage(*manager, "small", 32, 32, true);
    AddGeneratedImage(*manager, "button", 160, 50, true);
    AddGeneratedImage(*manager, "gray", 16, 20, false);
    AddGeneratedImage(*manager, "green", 8, 20, true);
    std::vector<CControlUI*> buttons;
    CControlUI* root = BuildTree(buttons);
    manager->AttachRoot(root);
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    ::UpdateWindow(window); // the first layout

    // A null rectangle marks the whole client area, and FALSE asks for no background erase before
    // the paint.
    const Figures full = Measure(window, repeats, [window] { ::InvalidateRect(window, nullptr, FALSE); });
    CControlUI* install = buttons.back();
    const Figures one = Measure(window, repeats, [install] { install->Invalidate(); });
    // The tree alone, painted into a memory bitmap: what the repaint costs before the copy to the
    // screen and the paint message's own overhead.
    HDC screen = ::GetDC(window);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 600, 400);
    // The DC's original bitmap is kept and selected back afterwards, because a bitmap cannot be
    // deleted while it is selected into a DC.
    const HGDIOBJ previous = ::SelectObject(memory, bitmap);
    // This action paints directly and invalidates nothing itself, so UpdateWindow has no paint
    // message to send unless something else marked the window.
    const Figures tree = Measure(window, repeats, [root, memory] { root->Paint(memory, CUIRect(0, 0, 600, 400)); });
    ::SelectObject(memory, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(window, screen);

    std::printf("controls %d, window 600x400, %d repeats each\n", Count(root), repeats);
    std::printf("tree painted alone:  median %.3f ms (10%% %.3f, 90%% %.3f)\n", tree.median, tree.low, tree.high);
    std::printf("full repaint:        median %.3f ms (10%% %.3f, 90%% %.3f)\n", full.median, full.low, full.high);
    std::printf("one-button repaint:  median %.3f ms (10%% %.3f, 90%% %.3f)\n", one.median, one.low, one.high);

    ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    ::DestroyWindow(window);
    // The user data was zeroed before the window was destroyed, so the messages sent during
    // destruction did not reach the manager.
    delete manager;
    return 0;
}
