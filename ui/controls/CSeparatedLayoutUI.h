#pragma once
// What the vertical and the horizontal layout share: one flow of the children along the layout's
// axis (the rules of LayoutRules.h, kColumnFlow or kRowFlow), and a separator band at the layout's far edge
// along its axis (`sepheight` / `sepwidth`; a negative size puts it at the near edge) by which the
// user resizes the layout, the drag previewed in an overlay or applied at once (`sepimm`).

#include "ui/controls/CContainerUI.h"
#include "ui/controls/LayoutRules.h"

namespace SkinUI {

class CSeparatedLayoutUI : public CContainerUI {
public:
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
    // `rules` name the direction the children flow in and the separator is dragged along, and how
    // the flow accounts along it.
    explicit CSeparatedLayoutUI(const FlowRules& rules);
    ~CSeparatedLayoutUI() override;

    // The drag band: of the dragged rectangle when asked and a drag runs, else of the control's.
    CUIRect SeparatorRect(bool dragged) const;

    int32_t m_separatorSize = 0; // > 0: band at the far edge, < 0: at the near edge, 0: none
    uint32_t m_dragState = 0;
    UIPoint m_lastMousePoint;    // pointer position of the previous drag step
    CUIRect m_dragRect;          // the rectangle the control would take if the drag ended now
    bool m_separatorImmediate = false;

private:
    bool HandleSeparatorEvent(const UIEvent& event);
    bool Vertical() const { return m_rules.axis == FlowAxis::Vertical; }

    const FlowRules& m_rules;
};

} // namespace SkinUI
