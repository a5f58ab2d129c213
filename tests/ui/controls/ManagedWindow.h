#pragma once
// A real top-level window whose manager holds a control tree the test builds: messages go through
// the manager first, the way the skinned window base routes them, and the notifications that reach
// the window are recorded. Windows only.

#include "ui/controls/CControlUI.h"
#include "ui/manager/CUIManager.h"
#include "ui/manager/INotifyUI.h"
#include "ui/platform/DibSection.h"

#include <windows.h>

#include <string>
#include <vector>

namespace controlstest {

class ManagedWindow : public SkinUI::INotifyUI {
public:
    ManagedWindow(int width = 600, int height = 400)
    {
        SkinUI::CUIManager::SetModuleInstance(::GetModuleHandleA(nullptr));
        WNDCLASSEXA info {};
        info.cbSize = sizeof info;
        info.lpfnWndProc = &ManagedWindow::WindowProc;
        info.hInstance = ::GetModuleHandleA(nullptr);
        info.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        info.lpszClassName = "ContainerTestWindow";
        ::RegisterClassExA(&info);
        m_window = ::CreateWindowExA(0, "ContainerTestWindow", "containers", WS_POPUP, 0, 0, width, height, nullptr,
                                     nullptr, ::GetModuleHandleA(nullptr), this);
        m_manager.AttachWindow(m_window, nullptr);
        m_manager.AddNotifyReceiver(this);
        ::ShowWindow(m_window, SW_SHOWNOACTIVATE);
    }
    ~ManagedWindow() override
    {
        m_manager.RemoveNotifyReceiver(this);
        ::DestroyWindow(m_window);
    }
    ManagedWindow(const ManagedWindow&) = delete;
    ManagedWindow& operator=(const ManagedWindow&) = delete;

    SkinUI::CUIManager& Manager() { return m_manager; }
    HWND Window() const { return m_window; }

    // Installs the tree and runs the first paint, which lays it out.
    void Attach(SkinUI::CControlUI* root)
    {
        m_manager.AttachRoot(root);
        ::InvalidateRect(m_window, nullptr, FALSE);
        Pump();
    }

    // Runs the queued messages: paints, posted notifications and deferred deletions.
    void Pump()
    {
        for (int round = 0; round < 3; ++round) {
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            ::UpdateWindow(m_window);
        }
    }

    void Send(UINT message, int x, int y, WPARAM keys = 0)
    {
        ::SendMessageA(m_window, message, keys, MAKELPARAM(x, y));
    }

    // Whether some part of the rectangle waits to be repainted; validates the window afterwards.
    bool TakeInvalidated(const RECT& rect)
    {
        HRGN region = ::CreateRectRgn(0, 0, 0, 0);
        const int kind = ::GetUpdateRgn(m_window, region, FALSE);
        const bool hit = kind != NULLREGION && kind != ERROR && ::RectInRegion(region, &rect);
        ::DeleteObject(region);
        ::ValidateRect(m_window, nullptr);
        return hit;
    }

    // An opaque image of one colour (0xRRGGBB) registered with the manager under `name`.
    void AddSolidImage(const char* name, int width, int height, uint32_t colour)
    {
        const SkinUI::DibSection dib = SkinUI::CreateDibSection(nullptr, width, height, SkinUI::RowOrder::TopDown);
        for (int i = 0; i < width * height; ++i) {
            uint8_t* p = dib.pixels + size_t(i) * 4;
            p[0] = uint8_t(colour);
            p[1] = uint8_t(colour >> 8);
            p[2] = uint8_t(colour >> 16);
            p[3] = 0xFF;
        }
        m_manager.AddImage(name, dib.bitmap, width, height, false);
    }

    std::vector<std::string> received; // "type:sender name"

    void Notify(SkinUI::UINotifyMsg& message) override
    {
        std::string sender = message.sender ? message.sender->GetName().GetData() : "";
        received.push_back(std::string(message.type.GetData()) + ":" + sender);
    }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
            ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<ManagedWindow*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self != nullptr && self->m_window == window) {
            LRESULT result = 0;
            if (self->m_manager.HandleWindowMessage(message, wParam, lParam, result)) {
                return result;
            }
        }
        return ::DefWindowProcA(window, message, wParam, lParam);
    }

    HWND m_window = nullptr;
    SkinUI::CUIManager m_manager;
};

} // namespace controlstest
