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

    UpdateLayeredWindowFn updateLayeredWindow = nullptr;          // "User32.dll"
    SetLayeredWindowAttributesFn setLayeredWindowAttributes = nullptr; // "User32.dll"
    AlphaBlendFn alphaBlend = nullptr;                            // "msimg32.dll"
    GradientFillFn gradientFill = nullptr;                        // "msimg32.dll"
};

const PlatformFunctions& GetPlatformFunctions();

// Initialises the common controls (the tooltip class among them) once per process.
void EnsureCommonControls();

} // namespace SkinUI
