#pragma once
// A control that holds children: lays them out over its child area (its rectangle less the inset
// and the visible scroll bars), paints them clipped to itself, routes hit tests and searches into
// them and keeps their visibility and manager in step with its own.
//
//   CContainerUI.cpp        the child list, manager, visibility, search, events, attributes
//   CContainerUILayout.cpp  the child area, floating placement, SetPos and the flow's records
//   CContainerUIPaint.cpp   painting the children clipped to the child area or the container
//   CContainerUIScroll.cpp  scroll bars and scroll positions

#include "ui/controls/CControlUI.h"
#include "ui/controls/IContainerUI.h"
#include "ui/core/CUIPtrArray.h"

namespace SkinUI {

class CScrollBarUI;

// A scroll position or range pair: horizontal, vertical.
struct UIScrollPair {
    int32_t cx = 0; // horizontal
    int32_t cy = 0; // vertical
};

class CContainerUI : public CControlUI, public IContainerUI {
public:
    CContainerUI();
    ~CContainerUI() override;

    // --- CControlUI overrides, in its slot order ---
    const char* ClassName() const override;
    void* FindInterface(const char* name) override;
    void SetManager(CUIManager* manager, CControlUI* parent, bool init = true) override;
    CUIRect GetContentRect() const override;
    void SetPos(const CUIRect& rect, bool invalidate = true) override;
    void Move(int32_t dx, int32_t dy, bool invalidate = true) override;
    void SetVisible(bool visible = true) override;
    void SetAncestorsVisible(bool visible) override;
    void SetMouseEnabled(bool enabled = true) override;
    CControlUI* FindControl(FindControlProc visitor, void* data, uint32_t flags) override;
    void HandleEvent(UIEvent& event) override;
    void SetAttribute(const char* name, const char* value) override;
    void PaintLayers(HDC surface, const CUIRect& paint) override;

    // --- IContainerUI ---
    CControlUI* GetChildAt(int index) const override;
    int IndexOfChild(CControlUI* control) const override;
    bool SetChildIndex(CControlUI* control, int index) override;
    int GetChildCount() const override;
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;

    // --- virtual operations appended by containers, in slot order ---
    virtual CUIRect GetInset() const;
    virtual void SetInset(const CUIRect& inset);
    virtual int32_t GetChildPadding() const;
    virtual void SetChildPadding(int32_t padding);
    virtual bool OwnsChildren() const;
    virtual void SetOwnsChildren(bool owns);
    virtual bool DefersDestroy() const;
    virtual void SetDefersDestroy(bool defers);
    virtual bool ChildrenReceiveMouse() const;
    virtual void SetChildrenReceiveMouse(bool receive);
    // The index of the next visible, enabled child from `index` (clamped) that answers "ListItem".
    virtual int FindSelectable(int index, bool forward = true) const;
    virtual UIScrollPair GetScrollPos() const;
    virtual UIScrollPair GetScrollRange() const;
    virtual void SetScrollPos(UIScrollPair position);
    virtual void LineUp();
    virtual void LineDown();
    virtual void PageUp();
    virtual void PageDown();
    virtual void ScrollToTop();
    virtual void ScrollToBottom();
    virtual void LineLeft();
    virtual void LineRight();
    virtual void PageLeft();
    virtual void PageRight();
    virtual void ScrollToLeft();
    virtual void ScrollToRight();
    virtual void EnableScrollBar(bool vertical = true, bool horizontal = false);
    virtual CScrollBarUI* GetVerticalScrollBar() const;
    virtual CScrollBarUI* GetHorizontalScrollBar() const;
    virtual void PlaceFloatingChild(int index);
    virtual void UpdateScrollBars(const CUIRect& area, int32_t neededWidth, int32_t neededHeight);

protected:
    // The rectangle less the inset and the thickness of the visible scroll bars.
    CUIRect ChildArea() const;
    // Re-runs this container's own layout at its current place.
    void LayOutAgain(bool invalidate);
    // Destroys a removed child: later through the manager when deferred, else at once.
    void DestroyChild(CControlUI* child);
    // The children's layout records for the flow arithmetic.
    void CollectFlowChildren(std::vector<FlowChild>& out) const;
    // Applies a flow result: floating children placed, the others moved to their rectangles.
    void ApplyFlow(const FlowResult& result);
    // Both passes of a flow over the children, measuring each through its MeasureSize.
    FlowResult RunFlow(const FlowRules& rules, const FlowInput& input);

    CUIPtrArray m_children; // CControlUI*, in layout and painting order
    CUIRect m_inset;
    int32_t m_childPadding = 0;
    bool m_ownsChildren = true;
    bool m_defersDestroy = true;
    bool m_childrenReceiveMouse = true;
    bool m_inScrollUpdate = false; // set while UpdateScrollBars lays out again after showing the bar
    CScrollBarUI* m_verticalScrollBar = nullptr;   // owned
    CScrollBarUI* m_horizontalScrollBar = nullptr; // owned
};

} // namespace SkinUI
