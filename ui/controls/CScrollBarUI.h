#pragma once
// The scroll bar as containers use it: a range, a position kept inside it, a line size, an
// orientation and a fixed thickness. It paints a track and a thumb, and moves the position by
// pressing on the track and dragging the thumb.

#include "ui/controls/CControlUI.h"

namespace SkinUI {

class CContainerUI;

class CScrollBarUI : public CControlUI {
public:
    static constexpr int32_t kDefaultRange = 100;
    static constexpr int32_t kDefaultLineSize = 8;
    static constexpr int32_t kDefaultThickness = 16;

    CScrollBarUI();
    ~CScrollBarUI() override;

    const char* ClassName() const override;
    void* FindInterface(const char* name) override;
    void SetPos(const CUIRect& rect, bool invalidate = true) override;
    void HandleEvent(UIEvent& event) override;
    void SetAttribute(const char* name, const char* value) override;
    void PaintBackgroundImage(HDC surface) override;
    void PaintStateImage(HDC surface) override;

    CContainerUI* GetOwner() const { return m_owner; }
    void SetOwner(CContainerUI* owner) { m_owner = owner; }
    bool IsHorizontal() const { return m_horizontal; }
    // Switches the orientation; the fixed thickness moves to the new cross axis.
    void SetHorizontal(bool horizontal = true);
    int32_t GetScrollRange() const { return m_range; }
    // Never below 0; the position is clamped into the new range.
    void SetScrollRange(int32_t range);
    int32_t GetScrollPos() const { return m_position; }
    // Clamps into 0 to the range and re-places the bar; when the position changed and `notify`
    // is set, sends "scroll" asynchronously with the new position (wParam) and the old (lParam).
    void SetScrollPos(int32_t position, bool notify = true);
    int32_t GetLineSize() const { return m_lineSize; }
    void SetLineSize(int32_t size);
    // The thumb's rectangle inside the bar, in window coordinates.
    CUIRect GetThumbRect() const { return m_thumbRect; }
    uint32_t GetThumbColor() const { return m_thumbColor; }
    void SetThumbColor(uint32_t color);

private:
    void PlaceThumb();

    CContainerUI* m_owner = nullptr;
    bool m_horizontal = false;
    int32_t m_range = kDefaultRange;
    int32_t m_position = 0;
    int32_t m_lineSize = kDefaultLineSize;
    CUIRect m_thumbRect;
    uint32_t m_thumbColor = 0xFFC0C0C0;
    bool m_dragging = false;
    int32_t m_dragPointer = 0;  // pointer position on the bar's axis when the thumb was pressed
    int32_t m_dragPosition = 0; // scroll position when the thumb was pressed
};

} // namespace SkinUI
