#pragma once
// A container that stacks its children from left to right. Children with a fixed or measured size keep
// it; the others share what is left, the last of them taking the rounding remainder. With a
// separator size (`sepwidth`) the layout can be resized by dragging a band at its right edge
// (negative size: its left edge), either previewed in an overlay or applied at once (`sepimm`).

#include "ui/controls/CContainerUI.h"

namespace SkinUI {

class CHorizontalLayoutUI : public CContainerUI {
public:
    CHorizontalLayoutUI();
    ~CHorizontalLayoutUI() override;

    const char* ClassName() const override;
    void* FindInterface(const char* name) override;
    uint32_t BehaviourFlags() const override;
    void SetPos(const CUIRect& rect, bool invalidate = true) override;
    void HandleEvent(UIEvent& event) override;
    void SetAttribute(const char* name, const char* value) override;
    void PaintOverlay(HDC surface, const CUIRect& paint) override;

    int32_t GetSeparatorSize() const { return m_separatorSize; }
    void SetSeparatorSize(int32_t size) { m_separatorSize = size; }
    bool IsSeparatorImmediate() const { return m_separatorImmediate; }
    void SetSeparatorImmediate(bool immediate);
    bool IsDragging() const { return (m_dragState & DragStateSeparator) != 0; }

protected:
    // The drag band: of the dragged rectangle when asked and a drag runs, else of the control's.
    CUIRect SeparatorRect(bool dragged) const;

    int32_t m_separatorSize = 0; // > 0: band at the right edge, < 0: at the left edge, 0: none
    uint32_t m_dragState = 0;
    UIPoint m_lastMousePoint;    // pointer position of the previous drag step
    CUIRect m_dragRect;          // the rectangle the control would take if the drag ended now
    bool m_separatorImmediate = false;
};

} // namespace SkinUI
