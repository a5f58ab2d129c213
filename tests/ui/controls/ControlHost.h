#pragma once
// The controls' tests' window: the shared real-window harness, focused (so that the edit box's
// native window can take the keyboard focus), with the font the tests name as 1 and a root
// container whose children float at the rectangles the tests give them. Windows only.

#include "common/TextEncoding.h"
#include "tests/ui/harness/ManagedWindow.h"
#include "ui/controls/CContainerUI.h"

#include <string>

namespace testutil {

inline std::string Gbk(const char* utf8)
{
    std::string gbk;
    text::Utf8ToGbk(utf8, gbk);
    return gbk;
}

class ControlHost : public ManagedWindow {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 400;

    ControlHost() : ManagedWindow(Options())
    {
        Manager().AddFont(1, "Tahoma", 16, false, false, false);
        m_root = new SkinUI::CContainerUI;
        Attach(m_root);
    }

    // Adds a control floating at the rectangle (client coordinates) and lays it out.
    template <typename Control>
    Control* Add(Control* control, const char* rect)
    {
        control->SetAttribute("float", "true");
        control->SetAttribute("pos", rect);
        m_root->Add(control);
        Pump();
        return control;
    }

private:
    static WindowOptions Options()
    {
        WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.style = WS_POPUP | WS_CLIPCHILDREN;
        options.focused = true;
        return options;
    }

    SkinUI::CContainerUI* m_root = nullptr;
};

} // namespace testutil
