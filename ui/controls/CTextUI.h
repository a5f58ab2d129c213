#pragma once
// A label that wraps its text by default, measures itself from its text, and turns the links of
// its rich-text markup into clickable areas that send the notification "link" with the link's index.

#include "ui/controls/CLabelUI.h"

namespace SkinUI {

class CTextUI : public CLabelUI {
public:
    // Links beyond this many are drawn but cannot be clicked.
    static constexpr int kMaxLinks = 8;

    CTextUI();
    ~CTextUI() override;

    const char* ClassName() const override;
    void* FindInterface(const char* name) override;
    uint32_t BehaviourFlags() const override;
    void SetText(const char* text) override;
    void HandleEvent(UIEvent& event) override;
    CUISize MeasureSize(CUISize available) override;
    void PaintText(HDC surface) override;

    // The links the last paint found: rectangles in window coordinates and their arguments (the
    // text after the link tag's name).
    int GetLinkCount() const { return m_linkCount; }
    const CUIRect& GetLinkRect(int index) const { return m_linkRects[index]; }
    const CUIString& GetLinkTarget(int index) const { return m_linkTargets[index]; }
    // The link under the pointer, -1 for none.
    int GetHoverLink() const { return m_hoverLink; }

private:
    // The first link rectangle holding the point, -1 for none.
    int LinkAt(UIPoint point) const;

    int m_linkCount = 0;
    CUIRect m_linkRects[kMaxLinks];
    CUIString m_linkTargets[kMaxLinks];
    int m_hoverLink = -1;
};

} // namespace SkinUI
