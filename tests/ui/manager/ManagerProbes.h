#pragma once
// Small controls and receivers that record what reaches them, in the manager tests' window (the
// shared real-window harness). Windows only.

#include "tests/ui/harness/ManagedWindow.h"
#include "tests/ui/harness/MessagePump.h"
#include "ui/controls/CContainerUI.h"
#include "ui/controls/CControlUI.h"
#include "ui/manager/CUIManager.h"
#include "ui/manager/INotifyUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace managertest {

using SkinUI::CControlUI;
using SkinUI::CUIManager;
using SkinUI::UIEvent;
using SkinUI::UINotifyMsg;

inline const char* EventName(uint32_t type)
{
    switch (type) {
    case SkinUI::EventKeyDown: return "keydown";
    case SkinUI::EventKeyUp: return "keyup";
    case SkinUI::EventChar: return "char";
    case SkinUI::EventSysKey: return "syskey";
    case SkinUI::EventMouseMove: return "move";
    case SkinUI::EventMouseLeave: return "leave";
    case SkinUI::EventMouseEnter: return "enter";
    case SkinUI::EventMouseHover: return "hover";
    case SkinUI::EventButtonDown: return "down";
    case SkinUI::EventButtonUp: return "up";
    case SkinUI::EventRightButtonDown: return "rdown";
    case SkinUI::EventDoubleClick: return "dblclick";
    case SkinUI::EventContextMenu: return "contextmenu";
    case SkinUI::EventScrollWheel: return "wheel";
    case SkinUI::EventKillFocus: return "killfocus-event";
    case SkinUI::EventSetFocus: return "setfocus-event";
    case SkinUI::EventWindowSize: return "size";
    case SkinUI::EventSetCursor: return "setcursor";
    case SkinUI::EventTimer: return "timer";
    default: return "?";
    }
}

// One ordered transcript that probes and receivers write to: "name:what".
using Transcript = std::vector<std::string>;

// A control that records its events; its flags and class name are chosen by the test.
class Probe : public CControlUI {
public:
    Probe(Transcript* log, const char* name, uint32_t flags = 0, const char* className = "ProbeUI")
        : m_log(log), m_flags(flags), m_className(className)
    {
        SetName(name);
    }

    uint32_t BehaviourFlags() const override { return m_flags; }
    const char* ClassName() const override { return m_className; }
    bool Activate() override
    {
        ++activations;
        return CControlUI::Activate();
    }
    void DispatchEvent(UIEvent& event) override
    {
        events.push_back(event);
        if (m_log)
            m_log->push_back(std::string(GetName().GetData()) + ":" + EventName(event.type));
        CControlUI::DispatchEvent(event);
    }

    // Places the control at a fixed spot of its parent.
    Probe* At(const char* pos)
    {
        SetAttribute("float", "true");
        SetAttribute("pos", pos);
        return this;
    }
    int Count(uint32_t type) const
    {
        int n = 0;
        for (const UIEvent& event : events)
            n += event.type == type;
        return n;
    }
    const UIEvent* Last(uint32_t type) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->type == type)
                return &*it;
        return nullptr;
    }

    std::vector<UIEvent> events;
    int activations = 0;

private:
    Transcript* m_log;
    uint32_t m_flags;
    const char* m_className;
};

class Receiver : public SkinUI::INotifyUI {
public:
    explicit Receiver(Transcript* log = nullptr) : m_log(log) {}
    void Notify(UINotifyMsg& message) override
    {
        got.push_back(message);
        if (m_log) {
            const char* sender = message.sender ? message.sender->GetName().GetData() : "none";
            m_log->push_back(std::string(sender) + ":" + message.type.GetData());
        }
    }
    int Count(const char* type) const
    {
        int n = 0;
        for (const UINotifyMsg& message : got)
            n += message.type == type;
        return n;
    }

    std::vector<UINotifyMsg> got;

private:
    Transcript* m_log;
};

// The manager tests' window: the shared harness at 200 by 150 pixels, shown without activation, its
// manager and handle named as the tests read them. Its pump runs the queue once and paints nothing
// itself, so that what a test sees painted was painted by the manager's own requests.
class TestWindow : public testutil::ManagedWindow {
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 150;

    explicit TestWindow(DWORD extendedStyle = 0)
        : ManagedWindow(Options(extendedStyle)), manager(Manager()), window(Window())
    {
        EXPECT_NE(window, nullptr) << "no window: is a display (Xvfb) set?";
    }

    // A root container filling the window, with the given children, laid out by a first paint.
    SkinUI::CContainerUI* Attach(std::initializer_list<CControlUI*> children)
    {
        auto* root = new SkinUI::CContainerUI;
        root->SetName("root");
        for (CControlUI* child : children)
            root->Add(child);
        manager.AttachRoot(root);
        Paint();
        return root;
    }
    void Paint() { ::UpdateWindow(window); }
    // Runs what is queued for this thread, through the managers first as the program's loop does.
    void Pump() { testutil::PumpMessages(); }
    // A mouse message to this window itself, wherever the capture is.
    LRESULT Mouse(UINT message, int x, int y, WPARAM keys = 0) { return Send(message, keys, MAKELPARAM(x, y)); }

    CUIManager& manager;
    HWND window;

private:
    static testutil::WindowOptions Options(DWORD extendedStyle)
    {
        testutil::WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.extendedStyle = extendedStyle;
        return options;
    }
};

} // namespace managertest
