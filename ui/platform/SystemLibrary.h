#pragma once

#include <windows.h>

namespace SkinUI {

// Loads a DLL from the system folder only, never from the folder the installer was started in
// (a downloads folder may hold a planted copy). Null when it cannot be loaded.
HMODULE LoadSystemLibrary(const char* name);

// The functions the framework looks up at run time, found once per process (thread-safe). Any of
// them may be null on a system that lacks it; callers then use their own replacement.
struct PlatformFunctions {
    using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
    using SetLayeredWindowAttributesFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
    using AlphaBlendFn = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
    using GradientFillFn = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    using GetDpiForSystemFn = UINT(WINAPI*)();
    using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

    UpdateLayeredWindowFn updateLayeredWindow = nullptr;          // "User32.dll"
    SetLayeredWindowAttributesFn setLayeredWindowAttributes = nullptr; // "User32.dll"
    AlphaBlendFn alphaBlend = nullptr;                            // "msimg32.dll"
    GradientFillFn gradientFill = nullptr;                        // "msimg32.dll"
    // Windows 10 version 1607 and later; older systems have one density for every monitor.
    GetDpiForWindowFn getDpiForWindow = nullptr;                  // "User32.dll"
    GetDpiForSystemFn getDpiForSystem = nullptr;                  // "User32.dll"
    AdjustWindowRectExForDpiFn adjustWindowRectExForDpi = nullptr; // "User32.dll"
};

const PlatformFunctions& GetPlatformFunctions();

// The density (dots per inch) of the monitor the window is on, as the platform scales it for this
// process: the window's own where the system keeps one per window, else the system's, else the
// screen's logical pixels per inch; 96 when nothing answers.
int WindowDpi(HWND window);

// Initialises the common controls (the tooltip class among them) once per process.
void EnsureCommonControls();

} // namespace SkinUI
