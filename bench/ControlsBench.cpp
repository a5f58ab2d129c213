// Costs of the installer's leaf controls under Wine (not a test): constructing and destroying labels
// (each one starts and stops GDI+), painting a label on the plain path and on the effect path, and
// opening and closing an edit box's native window.
//
//   scripts/wine-run build/windows/bench/controls_bench.exe
#include "ui/controls/CContainerUI.h"
#include "ui/controls/CEditUI.h"
#include "ui/controls/CLabelUI.h"
#include "ui/manager/CUIManager.h"
#include "ui/platform/DibSection.h"
#include "ui/platform/ScopedGdi.h"

#include <windows.h>

#include <chrono>
#include <cstdio>

using namespace SkinUI;

namespace {

// Times UI work in batches against one real window and one control tree. PerRun divides the clock
// time of a batch by its runs, and Pump drains the message queue between steps, so that earlier
// work is not charged to the next figure. HostProc reaches the manager through g_manager, which
// main sets once the root is attached and clears before the manager goes out of scope. The order
// of the sections matters: the paint timings share one label, whose effects add up.
double Microseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

template <typename Work>
double PerRun(int runs, Work work)
{
    // Two clock reads enclose the whole batch, so their cost is shared out: 2000 runs taking 50 ms
    // give 25 us a run.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        work();
    return Microseconds(std::chrono::steady_clock::now() - start) / runs;
}

void Pump()
{
    MSG msg;
    // The null window takes in messages for this thread's other windows too, such as an edit box's
    // native one.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

CUIManager* g_manager = nullptr;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // True means the manager has answered the message and result holds the reply; the rest gets
    // default handling.
    if (g_manager && g_manager->HandleWindowMessage(message, wParam, lParam, result))
        return result;
    return ::DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int main()
{
    CUIManager::SetModuleInstance(::GetModuleHandleA(nullptr));
    WNDCLASSEXA info {};
    info.cbSize = sizeof info;
    info.lpfnWndProc = HostProc;
    info.hInstance = ::GetModuleHandleA(nullptr);
    info.lpszClassName = "ControlsBenchHost";
    ::RegisterClassExA(&info);
    HWND window = ::CreateWindowExA(0, "ControlsBenchHost", "bench", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr,
                                    info.hInstance, nullptr);
    CUIManager manager;
    manager.AttachWindow(window, nullptr);
    manager.AddFont(1, "Tahoma", 16, false, false, false);
    auto* root = new CContainerUI;
    manager.AttachRoot(root);
    g_manager = &manager;
    ::ShowWindow(window, SW_SHOW);
    Pump();

    const double construct = PerRun(2000, [] { CLabelUI label; });
    std::printf("label construct+destroy (GDI+ start and stop): %.1f us\n", construct);

    auto* label = new CLabelUI;
    label->SetAttribute("float", "true");
    label->SetAttribute("pos", "0,0,200,40");
    label->SetAttribute("font", "1");
    label->SetText("Installing 42%");
    root->Add(label);
    Pump();
    const DibSection dib = CreateDibSection(nullptr, 200, 40, RowOrder::TopDown);
    ScopedBitmap bitmap(dib.bitmap);
    ScopedMemoryDC dc;
    // Declared last and so destroyed first, which ends the selection before the DC and the bitmap
    // go.
    ScopedSelection select(dc.Get(), dib.bitmap);
    const CUIRect all(0, 0, 200, 40);
    std::printf("label paint, plain path: %.1f us\n", PerRun(2000, [&] { label->Paint(dc.Get(), all); }));
    label->SetAttribute("enabledeffect", "true");
    label->SetAttribute("enabledshadow", "true");
    label->SetAttribute("enabledstroke", "true");
    label->SetAttribute("strokecolor", "#FF0000FF");
    label->SetAttribute("shadowoffset", "2,-135");
    std::printf("label paint, effect path (shadow, outline): %.1f us\n",
                PerRun(500, [&] { label->Paint(dc.Get(), all); }));
    // Shadow and outline are still on, so this figure is for the three effects together.
    label->SetAttribute("enabledluminous", "true");
    std::printf("label paint, effect path with glow: %.1f us\n", PerRun(200, [&] { label->Paint(dc.Get(), all); }));

    auto* edit = new CEditUI;
    edit->SetAttribute("float", "true");
    edit->SetAttribute("pos", "0,100,510,139");
    edit->SetText("C:\\Program Files\\");
    root->Add(edit);
    Pump();
    const double openClose = PerRun(200, [&] {
        // Gaining focus opens the native window and losing it closes it; Pump then handles the
        // messages left over, inside the timing.
        manager.SetFocus(edit);
        manager.SetFocus(nullptr);
        Pump();
    });
    std::printf("edit box native window open+close: %.1f us\n", openClose);

    g_manager = nullptr;
    return 0;
}
