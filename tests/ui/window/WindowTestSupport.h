#pragma once
// A skinned test window whose skin source is chosen per test, and hit tests at client points; the
// queue runs through the shared harness's pump.

#include "tests/ui/harness/MessagePump.h"
#include "ui/manager/CUIManager.h"
#include "ui/window/WindowImplBase.h"

#include <windows.h>

#include <string>
#include <vector>

namespace windowtest {

class SkinnedWindow : public SkinUI::WindowImplBase {
public:
    SkinnedWindow(SkinUI::SkinResourceKind kind, const char* file) : m_kind(kind), m_file(file) {}
    ~SkinnedWindow() override
    {
        if (::IsWindow(m_window))
            ::DestroyWindow(m_window);
    }

    const char* WindowClassName() const override { return "SkinUIWindowTest"; }
    SkinUI::CUIString SkinFolder() override { return ""; }
    SkinUI::CUIString SkinFile() override { return m_file.c_str(); }
    SkinUI::SkinResourceKind ResourceKind() const override { return m_kind; }
    SkinUI::CUIString ZipFileName() const override { return "skin.zip"; }
    const char* ResourceId() const override { return resourceId; }
    void OnInitialized() override { ++initialized; }
    LRESULT OnClose(UINT, WPARAM wParam, LPARAM, bool& handled) override
    {
        closeResults.push_back(wParam);
        handled = false; // the platform then destroys the window
        return 0;
    }
    void OnFinalMessage(HWND window) override
    {
        finalWindow = window;
        WindowImplBase::OnFinalMessage(window);
    }

    HWND CreateHidden()
    {
        return Create(nullptr, "skinned", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_WINDOWEDGE, 40, 40, 500, 400);
    }

    const char* resourceId = MAKEINTRESOURCEA(101);
    int initialized = 0;
    std::vector<WPARAM> closeResults;
    HWND finalWindow = nullptr;

private:
    SkinUI::SkinResourceKind m_kind;
    std::string m_file;
};

// Runs every queued message through the path of the program's message loop.
using testutil::PumpMessages;

// The window's answer to a hit test at a client point.
inline LRESULT HitTestAt(HWND window, int x, int y)
{
    POINT point { x, y };
    ::ClientToScreen(window, &point);
    return ::SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

} // namespace windowtest
