// Benchmark of the installer window's start (not a test): creating a skinned window from the
// installer's skin stored as a ZIP resource (archive copy, markup parsing, tree building, image
// decoding) and its first paint (layout and painting into the off-screen buffer), repeated, with
// the process's peak working set. Under Wine: scripts/wine-run window_start_bench.exe [RUNS]

#include "ui/manager/CUIManager.h"
#include "ui/window/WindowImplBase.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The overrides only name the skin's source, so the measured work runs in the base class and its
// manager.
class InstallerSkinWindow : public SkinUI::WindowImplBase {
public:
    const char* WindowClassName() const override { return "SkinUIStartBench"; }
    SkinUI::CUIString SkinFolder() override { return "skin\\"; }
    SkinUI::CUIString SkinFile() override { return "test.xml"; }
    SkinUI::SkinResourceKind ResourceKind() const override { return SkinUI::SkinResourceKind::ZipResource; }
    // An integer id packed into a pointer, not a string: it must not be read through.
    const char* ResourceId() const override { return MAKEINTRESOURCEA(101); }
};

// The double-based duration keeps the fraction: 1,500,000 ns gives 1.5.
double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Needs at least one time. The vector is taken by value because it is sorted here.
void Report(const char* what, std::vector<double> times)
{
    const double first = times.front();
    // Sorting starts at the second element, so the first run keeps its place and stays out of the
    // median and best.
    std::sort(times.begin() + 1, times.end());
    // With 20 times the later ones fill indexes 1 to 19, and 1 + 19 / 2 = 10 is their middle. An
    // even number of later runs gives the upper of the two middle ones.
    const double median = times.size() > 1 ? times[1 + (times.size() - 1) / 2] : first;
    const double best = times.size() > 1 ? times[1] : first;
    std::printf("%-12s first %7.2f ms, later runs: median %7.2f ms, best %7.2f ms\n", what, first, median, best);
}

} // namespace

int main(int argc, char** argv)
{
    // Two runs at least, so there is a later run to report; text that is not a number makes atoi
    // return 0 and also ends up as 2.
    const int runs = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    SkinUI::CUIManager::SetModuleInstance(::GetModuleHandleA(nullptr));
    std::vector<double> create, paint;
    for (int i = 0; i < runs; ++i) {
        InstallerSkinWindow window;
        const auto t0 = std::chrono::steady_clock::now();
        // WS_VISIBLE is masked out so that showing and painting stay out of the creation time.
        const HWND handle = window.Create(nullptr, "bench", 0x12CF0000 & ~WS_VISIBLE, WS_EX_WINDOWEDGE, CW_USEDEFAULT,
                                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
        const auto t1 = std::chrono::steady_clock::now();
        // Checked after t1, so the check is not timed.
        if (handle == nullptr || window.GetManager().GetRoot() == nullptr) {
            std::fprintf(stderr, "the window or its tree was not created\n");
            return 1;
        }
        ::ShowWindow(handle, SW_SHOWNOACTIVATE);
        // ShowWindow has already returned, so its own cost is in neither figure. UpdateWindow
        // sends WM_PAINT directly instead of queuing it, so painting is over by t3.
        const auto t2 = std::chrono::steady_clock::now();
        ::UpdateWindow(handle);
        const auto t3 = std::chrono::steady_clock::now();
        create.push_back(Milliseconds(t1 - t0));
        paint.push_back(Milliseconds(t3 - t2));
        ::DestroyWindow(handle);
        // Messages left by the destroyed window are drained here, or they would still be queued
        // during the next run.
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageA(&message);
    }
    std::printf("%d windows from the installer skin (ZIP resource 101)\n", runs);
    Report("create", create);
    Report("first paint", paint);
    PROCESS_MEMORY_COUNTERS memory {};
    memory.cb = sizeof memory;
    // The peak covers the whole process up to this point, not one window. If the query fails, only
    // this line is missing.
    if (::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof memory))
        std::printf("peak working set %.1f MB\n", memory.PeakWorkingSetSize / 1048576.0);
    return 0;
}
