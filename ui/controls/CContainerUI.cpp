/*
 * Keeps an ordered list of child controls plus up to two scroll bars held outside that list, and
 * passes on to them what concerns the whole subtree: the manager, moves and visibility. Searches
 * and hit tests go through one recursive walk that asks the scroll bars before the children. Keys
 * and the wheel are turned into scrolling when a usable bar exists. Changes to the list or to the
 * spacing request a new layout, and removed children are deleted at once, handed to the manager
 * for later, or left alone, depending on two flags.
 */
#include "ui/controls/CContainerUI.h"

#include "ui/controls/AttributeValues.h"
#include "ui/controls/CScrollBarUI.h"
#include "ui/manager/CUIManager.h"

#include <cstring>

namespace SkinUI {

namespace {

bool Is(const char* name, const char* expected)
{
    return std::strcmp(name, expected) == 0;
}

bool Contains(const CUIRect& rect, const UIPoint& point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

} // namespace

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI()
{
    // Deferred deletion is for children removed while events may still reach them; when the
    // container itself goes, its children go with it at once.
    m_defersDestroy = false;
    RemoveAll();
    // The bars are not in the child list, so RemoveAll does not reach them. They are deleted
    // whatever m_ownsChildren says.
    delete m_verticalScrollBar;
    m_verticalScrollBar = nullptr;
    delete m_horizontalScrollBar;
    m_horizontalScrollBar = nullptr;
}

const char* CContainerUI::ClassName() const
{
    return "ContainerUI";
}

void* CContainerUI::FindInterface(const char* name)
{
    if (Is(name, "IContainer")) {
        // The cast matters because the result travels as void*: the caller must get the address of
        // the IContainerUI part, which can differ from that of the whole object, and must cast
        // back to exactly that type.
        return static_cast<IContainerUI*>(this);
    }
    if (Is(name, "Container")) {
        return this;
    }
    return CControlUI::FindInterface(name);
}

void CContainerUI::SetManager(CUIManager* manager, CControlUI* parent, bool init)
{
    // Children and bars get this container as their parent; only the container itself gets the
    // `parent` passed in. Children added while there was no manager receive it here.
    for (int i = 0; i < m_children.GetSize(); ++i) {
        GetChildAt(i)->SetManager(manager, this, init);
    }
    if (m_verticalScrollBar != nullptr) {
        m_verticalScrollBar->SetManager(manager, this, init);
    }
    if (m_horizontalScrollBar != nullptr) {
        m_horizontalScrollBar->SetManager(manager, this, init);
    }
    CControlUI::SetManager(manager, parent, init);
}

void CContainerUI::Move(int32_t dx, int32_t dy, bool invalidate)
{
    // Only this call passes `invalidate` on. The parts below move with false, so one move does not
    // ask for a repaint per child. Hidden children and bars are skipped and keep their old
    // rectangles.
    CControlUI::Move(dx, dy, invalidate);
    if (m_verticalScrollBar != nullptr && m_verticalScrollBar->IsVisible()) {
        m_verticalScrollBar->Move(dx, dy, false);
    }
    if (m_horizontalScrollBar != nullptr && m_horizontalScrollBar->IsVisible()) {
        m_horizontalScrollBar->Move(dx, dy, false);
    }
    for (int i = 0; i < m_children.GetSize(); ++i) {
        CControlUI* child = GetChildAt(i);
        if (child->IsVisible()) {
            child->Move(dx, dy, false);
        }
    }
}

void CContainerUI::SetVisible(bool visible)
{
    // Compares the container's own flag only, not IsVisible(), which also depends on the
    // ancestors.
    if (m_visible == visible) {
        return;
    }
    CControlUI::SetVisible(visible);
    for (int i = 0; i < m_children.GetSize(); ++i) {
        // Passes IsVisible() as it stands after the base call, not the argument: a container shown
        // under a hidden ancestor must still tell its children that they are hidden.
        GetChildAt(i)->SetAncestorsVisible(IsVisible());
    }
}

void CContainerUI::SetAncestorsVisible(bool visible)
{
    CControlUI::SetAncestorsVisible(visible);
    for (int i = 0; i < m_children.GetSize(); ++i) {
        GetChildAt(i)->SetAncestorsVisible(IsVisible());
    }
}

void CContainerUI::SetMouseEnabled(bool enabled)
{
    // Only the bars follow the container here; whether the children get the mouse is the separate
    // m_childrenReceiveMouse flag.
    if (m_verticalScrollBar != nullptr) {
        m_verticalScrollBar->SetMouseEnabled(enabled);
    }
    if (m_horizontalScrollBar != nullptr) {
        m_horizontalScrollBar->SetMouseEnabled(enabled);
    }
    CControlUI::SetMouseEnabled(enabled);
}

// Returns the first non-null answer of `visitor` in the subtree, or null. With FindHitTest, `data`
// must point to a UIPoint, since it is cast to one here. Failing the visible, enabled or hit test
// rules out the whole subtree, not just this container.
CControlUI* CContainerUI::FindControl(FindControlProc visitor, void* data, uint32_t flags)
{
    const bool hitTest = (flags & FindHitTest) != 0;
    if ((flags & FindVisible) != 0 && !IsVisible()) {
        return nullptr;
    }
    if ((flags & FindEnabled) != 0 && !IsEnabled()) {
        return nullptr;
    }
    if (hitTest && !Contains(m_itemRect, *static_cast<const UIPoint*>(data))) {
        return nullptr;
    }
    // Here a non-null answer from the visitor means the opposite of a find: the container and
    // everything inside it are skipped.
    if ((flags & FindUpdateTest) != 0 && visitor(this, data) != nullptr) {
        return nullptr;
    }

    const bool meFirst = (flags & FindMeFirst) != 0;
    if (meFirst && (!hitTest || IsMouseEnabled())) {
        if (CControlUI* found = visitor(this, data)) {
            return found;
        }
    }

    if (!hitTest || IsMouseEnabled()) {
        // Asked before the children, so a bar lying over a child wins the hit.
        for (CScrollBarUI* bar : { m_verticalScrollBar, m_horizontalScrollBar }) {
            if (bar == nullptr) {
                continue;
            }
            if (CControlUI* found = bar->FindControl(visitor, data, flags)) {
                return found;
            }
        }
    }

    if (!hitTest || m_childrenReceiveMouse) {
        const CUIRect area = ChildArea();
        const int count = m_children.GetSize();
        // Searches from the end of the list, so that of overlapping children the later one is
        // found first. With three children the order is 2, 1, 0.
        const bool topFirst = (flags & FindTopFirst) != 0;
        for (int n = 0; n < count; ++n) {
            CControlUI* child = GetChildAt(topFirst ? count - 1 - n : n);
            // The result may be a deeper descendant rather than `child`, and the floating test
            // below looks at that result. A hit that fails the test does not end the search; the
            // next child is tried.
            CControlUI* found = child->FindControl(visitor, data, flags);
            if (found == nullptr) {
                continue;
            }
            // A floating child is hit wherever it lies inside the container; a flowing child only
            // inside the child area.
            if (!hitTest || found->IsFloating() || Contains(area, *static_cast<const UIPoint*>(data))) {
                return found;
            }
        }
    }

    // The visitor has already been asked about this container above, or the mouse setting ruled it
    // out, so it must not be asked a second time.
    if (meFirst) {
        return nullptr;
    }
    if (hitTest && !IsMouseEnabled()) {
        return nullptr;
    }
    return visitor(this, data);
}

void CContainerUI::HandleEvent(UIEvent& event)
{
    if (PassOnMouseEventWhileOff(event))
        return;
    if (event.type == EventSetFocus || event.type == EventKillFocus) {
        // Focus is only recorded; these two events do not reach the base handler.
        m_focused = event.type == EventSetFocus;
        return;
    }
    const uint8_t key = static_cast<uint8_t>(event.key);
    const bool wheel = event.type == EventScrollWheel;
    // The low word of wParam gives the wheel direction: 0 is up or left, 1 is down or right. Any
    // other value is left to the base class.
    const uint32_t wheelCode = event.wParam & 0xFFFF;
    // A usable vertical bar takes precedence. The horizontal bar gets the keys and the wheel only
    // when the vertical one is missing, hidden or disabled; a key the vertical branch does not
    // know goes to the base class, not to the horizontal bar.
    if (m_verticalScrollBar != nullptr && m_verticalScrollBar->IsVisible() && m_verticalScrollBar->IsEnabled()) {
        if (event.type == EventKeyDown) {
            switch (key) {
            case VK_UP: LineUp(); return;
            case VK_DOWN: LineDown(); return;
            case VK_PRIOR: PageUp(); return;
            case VK_NEXT: PageDown(); return;
            case VK_HOME: ScrollToTop(); return;
            case VK_END: ScrollToBottom(); return;
            default: break;
            }
        } else if (wheel && wheelCode <= 1) {
            wheelCode == 0 ? LineUp() : LineDown();
            return;
        }
    } else if (m_horizontalScrollBar != nullptr && m_horizontalScrollBar->IsVisible() &&
               m_horizontalScrollBar->IsEnabled()) {
        if (event.type == EventKeyDown) {
            switch (key) {
            // With only a horizontal bar the same keys scroll sideways: up goes left, down goes
            // right, Home and End go to the two ends.
            case VK_UP: LineLeft(); return;
            case VK_DOWN: LineRight(); return;
            case VK_PRIOR: PageLeft(); return;
            case VK_NEXT: PageRight(); return;
            case VK_HOME: ScrollToLeft(); return;
            case VK_END: ScrollToRight(); return;
            default: break;
            }
        } else if (wheel && wheelCode <= 1) {
            wheelCode == 0 ? LineLeft() : LineRight();
            return;
        }
    }
    CControlUI::HandleEvent(event);
}

void CContainerUI::SetAttribute(const char* name, const char* value)
{
    if (Is(name, "inset")) {
        SetInset(ParseRect(value));
    } else if (Is(name, "mousechild")) {
        SetChildrenReceiveMouse(ParseBool(value));
    } else if (Is(name, "vscrollbar")) {
        // EnableScrollBar takes the wanted state of both bars, so each of these branches passes
        // the present state of the other bar to leave it unchanged.
        EnableScrollBar(ParseBool(value), m_horizontalScrollBar != nullptr);
    } else if (Is(name, "vscrollbarstyle")) {
        // A style implies the bar: it has to be enabled first because the next line dereferences
        // it.
        EnableScrollBar(true, m_horizontalScrollBar != nullptr);
        m_verticalScrollBar->ApplyAttributeText(value);
    } else if (Is(name, "hscrollbar")) {
        EnableScrollBar(m_verticalScrollBar != nullptr, ParseBool(value));
    } else if (Is(name, "hscrollbarstyle")) {
        EnableScrollBar(m_verticalScrollBar != nullptr, true);
        m_horizontalScrollBar->ApplyAttributeText(value);
    } else if (Is(name, "childpadding")) {
        SetChildPadding(ParseInt(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

// --- the child list ---

CControlUI* CContainerUI::GetChildAt(int index) const
{
    if (index < 0 || index >= m_children.GetSize()) {
        return nullptr;
    }
    return static_cast<CControlUI*>(m_children[index]);
}

int CContainerUI::IndexOfChild(CControlUI* control) const
{
    return control == nullptr ? -1 : m_children.Find(control);
}

bool CContainerUI::SetChildIndex(CControlUI* control, int index)
{
    const int current = IndexOfChild(control);
    if (current < 0) {
        return false;
    }
    // `index` counts positions after the child has been taken out, so it is also the child's final
    // position. Moving A to 2 in A B C D gives B C D and then B C A D.
    RequestLayout();
    m_children.Remove(current);
    if (!m_children.InsertAt(index, control)) {
        // The index was refused: the child goes back where it was rather than being lost.
        m_children.InsertAt(current, control);
        return false;
    }
    return true;
}

int CContainerUI::GetChildCount() const
{
    return m_children.GetSize();
}

bool CContainerUI::Add(CControlUI* control)
{
    return AddAt(control, m_children.GetSize());
}

bool CContainerUI::AddAt(CControlUI* control, int index)
{
    // An index equal to the count is allowed and appends. On failure the control has not been
    // touched and stays with the caller.
    if (control == nullptr || index < 0 || index > m_children.GetSize()) {
        return false;
    }
    if (m_manager != nullptr) {
        m_manager->RegisterControls(control, this);
    }
    if (IsVisible()) {
        RequestLayout();
    } else {
        // A hidden container needs no layout yet, but the new child must learn that it cannot be
        // seen.
        control->SetAncestorsVisible(false);
    }
    return m_children.InsertAt(index, control);
}

void CContainerUI::DestroyChild(CControlUI* child)
{
    // Deferring needs a manager to hold the child until later; without one it is deleted at once,
    // even when the flag is set.
    if (m_defersDestroy && m_manager != nullptr) {
        m_manager->DeleteLater(child);
    } else {
        delete child;
    }
}

bool CContainerUI::Remove(CControlUI* control)
{
    const int index = IndexOfChild(control);
    if (index < 0) {
        return false;
    }
    RequestLayout();
    // Out of the list first, so that nothing the deletion triggers finds a freed child in it.
    m_children.Remove(index);
    // With ownership, `control` must not be used by the caller after this call. Without it the
    // child is only unlinked and the caller keeps it.
    if (m_ownsChildren) {
        DestroyChild(control);
    }
    return true;
}

bool CContainerUI::RemoveAt(int index)
{
    CControlUI* child = GetChildAt(index);
    return child != nullptr && Remove(child);
}

void CContainerUI::RemoveAll()
{
    // The list is taken over first, so a child's destruction never sees its siblings' stale
    // entries.
    CUIPtrArray children(m_children);
    m_children.Empty();
    if (m_ownsChildren) {
        // Walks the copy, because m_children is already empty and may be changed by what a
        // destruction triggers.
        for (int i = 0; i < children.GetSize(); ++i) {
            DestroyChild(static_cast<CControlUI*>(children[i]));
        }
    }
    RequestLayout();
}

// --- container properties ---

CUIRect CContainerUI::GetInset() const
{
    // The stored inset is unscaled and scaled at each read, so it follows the current density. Do
    // not pass the result back to SetInset, as it would then be scaled twice.
    return Density().Scale(m_inset);
}

void CContainerUI::SetInset(const CUIRect& inset)
{
    m_inset = inset;
    RequestLayout();
}

int32_t CContainerUI::GetChildPadding() const
{
    return Density().Scale(m_childPadding);
}

void CContainerUI::SetChildPadding(int32_t padding)
{
    m_childPadding = padding;
    RequestLayout();
}

bool CContainerUI::OwnsChildren() const
{
    return m_ownsChildren;
}

void CContainerUI::SetOwnsChildren(bool owns)
{
    // Read when children are removed, not when they are added, so the last value set decides for
    // all children, including those added earlier.
    m_ownsChildren = owns;
}

bool CContainerUI::DefersDestroy() const
{
    return m_defersDestroy;
}

void CContainerUI::SetDefersDestroy(bool defers)
{
    // Has an effect only for children the container owns, and the destructor switches it off.
    m_defersDestroy = defers;
}

bool CContainerUI::ChildrenReceiveMouse() const
{
    return m_childrenReceiveMouse;
}

void CContainerUI::SetChildrenReceiveMouse(bool receive)
{
    // Affects hit tests only: when false, FindControl skips the children for a point but still
    // visits them in other searches.
    m_childrenReceiveMouse = receive;
}

int CContainerUI::FindSelectable(int index, bool forward) const
{
    const int count = m_children.GetSize();
    if (count == 0) {
        return -1;
    }
    // An index outside the list is clamped: with five children -1 becomes 0 and 9 becomes 4. The
    // walk then starts at that child itself and goes one way without wrapping. If only 1 and 3
    // qualify, starting at 2 gives 3 forward and 1 backward, and starting at 4 forward gives -1.
    index = index < 0 ? 0 : (index >= count ? count - 1 : index);
    for (int i = index; i >= 0 && i < count; i += forward ? 1 : -1) {
        CControlUI* child = GetChildAt(i);
        if (child->FindInterface("ListItem") != nullptr && child->IsVisible() && child->IsEnabled()) {
            return i;
        }
    }
    return -1;
}

} // namespace SkinUI
