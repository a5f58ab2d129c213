/*
 * Finds platform functions at run time and answers density questions with them. LoadSystemLibrary
 * supplies the module handles, Lookup turns an exported name into a typed pointer, and the results
 * land in one static table that is filled on the first call of GetPlatformFunctions. WindowDpi
 * reads that table, while EnsureCommonControls does a lookup of its own. The libraries are not
 * released here, so the stored pointers stay usable.
 */
#include "SystemLibrary.h"

#include "common/TextEncoding.h"

#include <commctrl.h>

#include <mutex>
#include <string>

namespace SkinUI {

namespace {

// Null for a library that failed to load or a name it does not export, so a caller needs one test
// for both. The signature is not checked: Function has to match the export exactly.
template <typename Function>
Function Lookup(HMODULE library, const char* name)
{
    if (!library)
        return nullptr;
    // Through the generic function pointer type, so that compilers accept the cast.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(library, name)));
}

} // namespace

HMODULE LoadSystemLibrary(const char* name)
{
    const std::wstring wideName = text::WideText(name);
    HMODULE library = ::LoadLibraryExW(wideName.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // ERROR_INVALID_PARAMETER means the system does not know the flag; after another error no
    // second attempt is made.
    if (library || ::GetLastError() != ERROR_INVALID_PARAMETER)
        return library;
    // Systems without the search flags: name the system folder explicitly.
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, so a length of MAX_PATH or
    // more means folder holds no path.
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\" + wideName;
    return ::LoadLibraryW(path.c_str());
}

const PlatformFunctions& GetPlatformFunctions()
{
    static PlatformFunctions functions;
    static std::once_flag once;
    std::call_once(once, [] {
        HMODULE user32 = LoadSystemLibrary("User32.dll");
        functions.updateLayeredWindow = Lookup<PlatformFunctions::UpdateLayeredWindowFn>(user32, "UpdateLayeredWindow");
        functions.setLayeredWindowAttributes =
            Lookup<PlatformFunctions::SetLayeredWindowAttributesFn>(user32, "SetLayeredWindowAttributes");
        functions.getDpiForWindow = Lookup<PlatformFunctions::GetDpiForWindowFn>(user32, "GetDpiForWindow");
        functions.getDpiForSystem = Lookup<PlatformFunctions::GetDpiForSystemFn>(user32, "GetDpiForSystem");
        functions.adjustWindowRectExForDpi =
            Lookup<PlatformFunctions::AdjustWindowRectExForDpiFn>(user32, "AdjustWindowRectExForDpi");
        HMODULE msimg32 = LoadSystemLibrary("msimg32.dll");
        functions.alphaBlend = Lookup<PlatformFunctions::AlphaBlendFn>(msimg32, "AlphaBlend");
        functions.gradientFill = Lookup<PlatformFunctions::GradientFillFn>(msimg32, "GradientFill");
    });
    return functions;
}

int WindowDpi(HWND window)
{
    const PlatformFunctions& functions = GetPlatformFunctions();
    // A zero answer, as for an invalid window handle, falls through to the next source.
    if (window && functions.getDpiForWindow) {
        if (const UINT dpi = functions.getDpiForWindow(window))
            return static_cast<int>(dpi);
    }
    if (functions.getDpiForSystem) {
        if (const UINT dpi = functions.getDpiForSystem())
            return static_cast<int>(dpi);
    }
    int dpi = 0;
    if (HDC screen = ::GetDC(nullptr)) {
        dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
        ::ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : 96;
}

void EnsureCommonControls()
{
    // Looked up at run time from the system folder, so that the shipped programs import no
    // comctl32.dll that a planted copy beside the installer could satisfy.
    using InitCommonControlsExFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    static std::once_flag once;
    std::call_once(once, [] {
        auto initialise = Lookup<InitCommonControlsExFn>(LoadSystemLibrary("comctl32.dll"), "InitCommonControlsEx");
        if (!initialise)
            return;
        INITCOMMONCONTROLSEX controls { sizeof controls, ICC_WIN95_CLASSES };
        initialise(&controls);
    });
}

} // namespace SkinUI
