/*
 * Holds the state and default behaviour shared by controls: place, sizes, visibility, focus,
 * events and searching. Sizes, padding and offsets are stored unscaled and scaled by the manager's
 * density when read, and their setters ask the parent for a new layout because the parent does the
 * placing. Events enter through DispatchEvent, go to the OnEvent handlers and then HandleEvent,
 * and what is not consumed climbs through the parents. The manager and parent pointers are set by
 * SetManager and may be null, so they are checked before use.
 */
#include "ui/controls/CControlUI.h"

#include "ui/manager/CUIManager.h"

#include <cstring>

namespace SkinUI {

namespace {

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

CControlUI::CControlUI() = default;

CControlUI::~CControlUI()
{
    for (int i = 0; i < m_extraAttributes.GetSize(); ++i) {
        // The map stores untyped pointers and the strings belong to this control, so they are cast
        // back for their destructor to run. They are freed before RemoveAll drops the keys needed
        // to find them.
        delete static_cast<CUIString*>(m_extraAttributes.Find(m_extraAttributes.GetAt(i), false));
    }
    m_extraAttributes.RemoveAll();
    // The destructors of derived classes have already run, so a handler called here reaches
    // CControlUI's versions of the virtual methods.
    OnDestroy(this);
    if (m_manager != nullptr) {
        m_manager->ForgetControl(this);
    }
}

CUIString CControlUI::GetName() const
{
    return m_name;
}

void CControlUI::SetName(const char* name)
{
    m_name = OrEmpty(name);
}

const char* CControlUI::ClassName() const
{
    return "ControlUI";
}

void* CControlUI::FindInterface(const char* name)
{
    return std::strcmp(name, "Control") == 0 ? this : nullptr;
}

uint32_t CControlUI::BehaviourFlags() const
{
    return 0;
}

HWND CControlUI::NativeWindow() const
{
    return nullptr;
}

bool CControlUI::Activate()
{
    return IsVisible() && IsEnabled();
}

CUIManager* CControlUI::GetManager() const
{
    return m_manager;
}

void CControlUI::SetManager(CUIManager* manager, CControlUI* parent, bool init)
{
    // Both pointers are set before Init, so HandleInit and the OnInit handlers can use them. A
    // control without a parent is not initialised here.
    m_manager = manager;
    m_parent = parent;
    if (init && parent != nullptr) {
        Init();
    }
}

CControlUI* CControlUI::GetParent() const
{
    return m_parent;
}

CUIString CControlUI::GetText() const
{
    return m_text;
}

void CControlUI::SetText(const char* text)
{
    if (m_text == OrEmpty(text)) {
        return;
    }
    m_text = OrEmpty(text);
    Invalidate();
}

CUIRect CControlUI::GetPos() const
{
    return m_itemRect;
}

CUIRect CControlUI::GetPosInParent() const
{
    if (m_parent == nullptr) {
        return CUIRect();
    }
    // A control at 110, 70 in a parent at 100, 50 gets 10, 20; the size is unchanged.
    const CUIRect parent = m_parent->GetPos();
    CUIRect rect = m_itemRect;
    rect.Offset(-parent.left, -parent.top);
    return rect;
}

CUIRect CControlUI::GetContentRect() const
{
    return m_itemRect;
}

int32_t CControlUI::GetWidth() const
{
    return m_itemRect.GetWidth();
}

int32_t CControlUI::GetHeight() const
{
    return m_itemRect.GetHeight();
}

int32_t CControlUI::GetX() const
{
    return m_itemRect.left;
}

int32_t CControlUI::GetY() const
{
    return m_itemRect.top;
}

// Without a manager a default scale is used, so the size getters also work before the control is
// attached.
DpiScale CControlUI::Density() const { return m_manager != nullptr ? m_manager->GetDpiScale() : DpiScale(); }

CUIRect CControlUI::GetPadding() const
{
    // Scaled on reading, so a change of density needs no new stored value. A getter can thus
    // return another number than its setter was given: at 150 percent, 10 is read as 15.
    return Density().Scale(m_padding);
}

void CControlUI::SetPadding(const CUIRect& padding)
{
    m_padding = padding;
    RequestParentLayout();
}

UIPoint CControlUI::GetFixedOffset() const
{
    return Density().Scale(m_fixedOffset);
}

void CControlUI::SetFixedOffset(UIPoint offset)
{
    m_fixedOffset = offset;
    RequestParentLayout();
}

UIFloatAnchors CControlUI::GetFloatAnchors() const
{
    return m_floatAnchors;
}

void CControlUI::SetFloatAnchors(const UIFloatAnchors& anchors)
{
    m_floatAnchors = anchors;
    RequestParentLayout();
}

int32_t CControlUI::GetFixedWidth() const
{
    return Density().Scale(m_fixedSize.cx);
}

void CControlUI::SetFixedWidth(int32_t width)
{
    if (width < 0) {
        return;
    }
    // Also when unchanged: a layout that was given the same width again still recomputes.
    m_fixedSize.cx = width;
    RequestParentLayout();
}

int32_t CControlUI::GetFixedHeight() const
{
    return Density().Scale(m_fixedSize.cy);
}

void CControlUI::SetFixedHeight(int32_t height)
{
    if (height < 0) {
        return;
    }
    m_fixedSize.cy = height;
    RequestParentLayout();
}

namespace {

// The minimum and maximum setters: a negative or unchanged value is ignored.
bool StoreLimit(int32_t& field, int32_t value)
{
    // Reporting whether the field changed lets the setters skip a needless layout.
    if (value < 0 || value == field) {
        return false;
    }
    field = value;
    return true;
}

} // namespace

int32_t CControlUI::GetMinWidth() const
{
    return Density().Scale(m_minSize.cx);
}

void CControlUI::SetMinWidth(int32_t width)
{
    if (StoreLimit(m_minSize.cx, width)) {
        RequestParentLayout();
    }
}

int32_t CControlUI::GetMaxWidth() const
{
    return Density().ScaleLimit(m_maxSize.cx, kDefaultMaxSize);
}

void CControlUI::SetMaxWidth(int32_t width)
{
    if (StoreLimit(m_maxSize.cx, width)) {
        RequestParentLayout();
    }
}

int32_t CControlUI::GetMinHeight() const
{
    return Density().Scale(m_minSize.cy);
}

void CControlUI::SetMinHeight(int32_t height)
{
    if (StoreLimit(m_minSize.cy, height)) {
        RequestParentLayout();
    }
}

int32_t CControlUI::GetMaxHeight() const
{
    return Density().ScaleLimit(m_maxSize.cy, kDefaultMaxSize);
}

void CControlUI::SetMaxHeight(int32_t height)
{
    if (StoreLimit(m_maxSize.cy, height)) {
        RequestParentLayout();
    }
}

CUIString CControlUI::GetToolTip() const
{
    return m_toolTip;
}

void CControlUI::SetToolTip(const char* text)
{
    // Skins cannot hold line breaks in an attribute, so "<n>" stands for one.
    CUIString tip(OrEmpty(text));
    tip.Replace("<n>", "\r\n");
    m_toolTip = tip;
}

void CControlUI::SetToolTipWidth(int32_t width)
{
    m_toolTipWidth = width;
}

int32_t CControlUI::GetToolTipWidth() const
{
    return m_toolTipWidth;
}

char CControlUI::GetShortcut() const
{
    return m_shortcut;
}

void CControlUI::SetShortcut(char shortcut)
{
    m_shortcut = shortcut;
}

bool CControlUI::IsMenuEnabled() const
{
    return m_menuEnabled;
}

void CControlUI::SetMenuEnabled(bool enabled)
{
    m_menuEnabled = enabled;
}

CUIString CControlUI::GetUserData() const
{
    return m_userData;
}

void CControlUI::SetUserData(const char* text)
{
    m_userData = OrEmpty(text);
}

int32_t CControlUI::GetTag() const
{
    return m_tag;
}

void CControlUI::SetTag(int32_t tag)
{
    m_tag = tag;
}

bool CControlUI::IsVisible() const
{
    // Two flags, so that hiding and showing an ancestor leaves the control's own choice intact.
    return m_visible && m_ancestorsVisible;
}

void CControlUI::SetVisible(bool visible)
{
    if (m_visible == visible) {
        return;
    }
    // Effective visibility is compared, not the flag: under a hidden ancestor a change of
    // m_visible alters nothing on screen and needs no layout.
    const bool wasVisible = IsVisible();
    m_visible = visible;
    m_focused = false;
    if (!visible && m_manager != nullptr && m_manager->GetFocus() == this) {
        m_manager->SetFocus(nullptr, CUIManager::FocusWindow::Yes);
    }
    if (IsVisible() != wasVisible) {
        RequestParentLayout();
    }
}

// Unlike SetVisible it asks for no layout; it does give up the manager's focus, since a hidden
// control should not hold it.
void CControlUI::SetAncestorsVisible(bool visible)
{
    m_ancestorsVisible = visible;
    if (!visible && m_manager != nullptr && m_manager->GetFocus() == this) {
        m_manager->SetFocus(nullptr, CUIManager::FocusWindow::Yes);
    }
}

bool CControlUI::IsEnabled() const
{
    return m_enabled;
}

void CControlUI::SetEnabled(bool enabled)
{
    if (m_enabled == enabled) {
        return;
    }
    m_enabled = enabled;
    Invalidate();
}

bool CControlUI::IsMouseEnabled() const
{
    return m_mouseEnabled;
}

void CControlUI::SetMouseEnabled(bool enabled)
{
    m_mouseEnabled = enabled;
}

bool CControlUI::IsKeyboardEnabled() const
{
    return m_keyboardEnabled;
}

void CControlUI::SetKeyboardEnabled(bool enabled)
{
    m_keyboardEnabled = enabled;
}

bool CControlUI::IsFocused() const
{
    return m_focused;
}

void CControlUI::SetFocus()
{
    if (m_manager != nullptr) {
        // m_focused is not touched here; it follows the focus events in HandleEvent.
        m_manager->SetFocus(this, CUIManager::FocusWindow::No);
    }
}

bool CControlUI::IsFloating() const
{
    return m_floating;
}

void CControlUI::SetFloating(bool floating)
{
    if (m_floating == floating) {
        return;
    }
    m_floating = floating;
    RequestParentLayout();
}

CControlUI* CControlUI::FindControl(FindControlProc visitor, void* data, uint32_t flags)
{
    if ((flags & FindVisible) != 0 && !IsVisible()) {
        return nullptr;
    }
    if ((flags & FindEnabled) != 0 && !IsEnabled()) {
        return nullptr;
    }
    if ((flags & FindHitTest) != 0) {
        // With FindHitTest, data must point to a UIPoint in the same coordinates as m_itemRect.
        // For a control from 10 to 60, x = 59 hits and x = 60 does not.
        const UIPoint& point = *static_cast<const UIPoint*>(data);
        // The right and bottom edges lie outside the control.
        if (!IsMouseEnabled() || point.x < m_itemRect.left || point.x >= m_itemRect.right ||
            point.y < m_itemRect.top || point.y >= m_itemRect.bottom) {
            return nullptr;
        }
    }
    // With FindUpdateTest a non-null answer ends the search here with null, and after a null
    // answer the visitor is asked once more below, so it must bear being called twice.
    if ((flags & FindUpdateTest) != 0 && visitor(this, data) != nullptr) {
        return nullptr;
    }
    return visitor(this, data);
}

void CControlUI::Init()
{
    // The class's own setup comes first, so the OnInit handlers see a control that has already
    // done it.
    HandleInit();
    OnInit(this);
}

void CControlUI::HandleInit()
{
}

void CControlUI::DispatchEvent(UIEvent& event)
{
    // A false answer from the OnEvent handlers keeps the event from HandleEvent, and so from the
    // parents too.
    if (OnEvent(&event)) {
        HandleEvent(event);
    }
}

bool CControlUI::PassOnMouseEventWhileOff(UIEvent& event)
{
    // The range test depends on the mouse events lying together in the enumeration, from
    // EventMouseMove to EventScrollWheel. True tells the caller that the event has been dealt
    // with.
    if (IsMouseEnabled() || event.type < EventMouseMove || event.type > EventScrollWheel)
        return false;
    // Without a parent the base version is named explicitly, so a derived HandleEvent that calls
    // this method is not entered again.
    if (m_parent)
        m_parent->HandleEvent(event);
    else
        CControlUI::HandleEvent(event);
    return true;
}

void CControlUI::HandleEvent(UIEvent& event)
{
    switch (event.type) {
    case EventSetCursor:
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        return;
    case EventSetFocus:
    case EventKillFocus:
        m_focused = event.type == EventSetFocus;
        Invalidate();
        return;
    case EventTimer:
        if (m_manager != nullptr) {
            m_manager->SendNotification(this, "timer", event.wParam, event.lParam);
        }
        return;
    case EventContextMenu:
        if (IsMenuEnabled()) {
            if (m_manager != nullptr) {
                m_manager->SendNotification(this, "menu", event.wParam, event.lParam);
            }
            return;
        }
        // With the menu disabled here, an ancestor may still answer the request.
        break;
    default:
        break;
    }
    // What a control does not consume travels up the tree.
    if (m_parent != nullptr) {
        // The parent's HandleEvent is called directly, so its OnEvent handlers do not see events
        // that climb up. At the root the event ends.
        m_parent->HandleEvent(event);
    }
}

CUISize CControlUI::MeasureSize(CUISize /*available*/)
{
    return Density().Scale(m_fixedSize);
}

void CControlUI::PaintOverlay(HDC /*surface*/, const CUIRect& /*paint*/)
{
    OnPostPaint(this);
}

void CControlUI::RequestLayout()
{
    // A hidden control takes no room, so nothing is marked; SetVisible asks for a layout when it
    // is shown again.
    if (!IsVisible()) {
        return;
    }
    m_updateNeeded = true;
    Invalidate();
    if (m_manager != nullptr) {
        m_manager->SetLayoutNeeded();
    }
}

void CControlUI::RequestParentLayout()
{
    if (m_parent != nullptr) {
        m_parent->RequestLayout();
        m_parent->Invalidate();
    } else {
        RequestLayout();
    }
    // RequestLayout does nothing while its control is hidden, so the manager is told here as well.
    if (m_manager != nullptr) {
        m_manager->SetLayoutNeeded();
    }
}

void CControlUI::SetVirtualWindow(const char* name)
{
    m_virtualWindow = OrEmpty(name);
    if (m_manager != nullptr) {
        m_manager->SetUseVirtualWindows(true);
    }
}

CUIString CControlUI::GetVirtualWindow() const
{
    if (!m_virtualWindow.IsEmpty()) {
        return m_virtualWindow;
    }
    // The nearest name going up the tree wins; without one the result is empty.
    if (m_parent != nullptr) {
        return m_parent->GetVirtualWindow();
    }
    return CUIString();
}

} // namespace SkinUI
