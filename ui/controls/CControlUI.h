#pragma once
// The base of every windowless control: a rectangle inside the one native window that a CUIManager
// drives. It keeps the state all controls share, turns skin attributes into it, paints itself in a
// fixed order of layers, reacts to the events the manager routes to it and offers event sources.
//
// The manager calls controls only through the virtual functions and the inline accessors below, so
// that the manager's library never needs a symbol of this one. The virtual functions are declared in
// the order of their slots; derived controls override them in place and append their own.
//
//   CControlUI.cpp            construction, destruction, properties, focus, search, events
//   CControlUIAttributes.cpp  SetAttribute, ApplyAttributeText, extra attributes, colour setters
//   CControlUIPaint.cpp       the paint layers, position, invalidation

#include "ui/controls/LayoutRules.h"
#include "ui/core/CUIEventSource.h"
#include "ui/core/CUIRect.h"
#include "ui/core/CUISize.h"
#include "ui/core/CUIString.h"
#include "ui/core/CUIStringMap.h"
#include "ui/core/DpiScale.h"
#include "ui/core/UIRecords.h"
#include "ui/render/UIDrawInfo.h"

#include <windows.h>

#include <cstdint>

namespace SkinUI {

class CUIManager;

// Bits of BehaviourFlags.
constexpr uint32_t BehaviourTabStop = 0x1;
constexpr uint32_t BehaviourSetCursor = 0x2; // the manager sends EventSetCursor only with this bit

// The default and the largest maximum size of a control.
constexpr int32_t kDefaultMaxSize = 9999;

class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    // --- virtual operations, in the order of their slots ---
    virtual CUIString GetName() const;
    virtual void SetName(const char* name);
    virtual const char* ClassName() const;
    virtual void* FindInterface(const char* name);
    virtual uint32_t BehaviourFlags() const;
    virtual HWND NativeWindow() const;
    virtual bool Activate();
    virtual CUIManager* GetManager() const;
    virtual void SetManager(CUIManager* manager, CControlUI* parent, bool init = true);
    virtual CControlUI* GetParent() const;
    virtual CUIString GetText() const;
    virtual void SetText(const char* text);
    virtual CUIRect GetPos() const;
    virtual CUIRect GetPosInParent() const;
    virtual CUIRect GetContentRect() const;
    virtual void SetPos(const CUIRect& rect, bool invalidate = true);
    virtual void Move(int32_t dx, int32_t dy, bool invalidate = true);
    virtual int32_t GetWidth() const;
    virtual int32_t GetHeight() const;
    virtual int32_t GetX() const;
    virtual int32_t GetY() const;
    virtual CUIRect GetPadding() const;
    virtual void SetPadding(const CUIRect& padding);
    virtual UIPoint GetFixedOffset() const;
    virtual void SetFixedOffset(UIPoint offset);
    virtual UIFloatAnchors GetFloatAnchors() const;
    virtual void SetFloatAnchors(const UIFloatAnchors& anchors);
    virtual int32_t GetFixedWidth() const;
    virtual void SetFixedWidth(int32_t width);
    virtual int32_t GetFixedHeight() const;
    virtual void SetFixedHeight(int32_t height);
    virtual int32_t GetMinWidth() const;
    virtual void SetMinWidth(int32_t width);
    virtual int32_t GetMaxWidth() const;
    virtual void SetMaxWidth(int32_t width);
    virtual int32_t GetMinHeight() const;
    virtual void SetMinHeight(int32_t height);
    virtual int32_t GetMaxHeight() const;
    virtual void SetMaxHeight(int32_t height);
    virtual CUIString GetToolTip() const;
    virtual void SetToolTip(const char* text);
    virtual void SetToolTipWidth(int32_t width);
    virtual int32_t GetToolTipWidth() const;
    virtual char GetShortcut() const;
    virtual void SetShortcut(char shortcut);
    virtual bool IsMenuEnabled() const;
    virtual void SetMenuEnabled(bool enabled);
    virtual CUIString GetUserData() const;
    virtual void SetUserData(const char* text);
    virtual int32_t GetTag() const;
    virtual void SetTag(int32_t tag);
    virtual bool IsVisible() const;
    virtual void SetVisible(bool visible = true);
    virtual void SetAncestorsVisible(bool visible);
    virtual bool IsEnabled() const;
    virtual void SetEnabled(bool enabled = true);
    virtual bool IsMouseEnabled() const;
    virtual void SetMouseEnabled(bool enabled = true);
    virtual bool IsKeyboardEnabled() const;
    virtual void SetKeyboardEnabled(bool enabled = true);
    virtual bool IsFocused() const;
    virtual void SetFocus();
    virtual bool IsFloating() const;
    virtual void SetFloating(bool floating = true);
    virtual CControlUI* FindControl(FindControlProc visitor, void* data, uint32_t flags);
    virtual void Init();
    virtual void HandleInit();
    virtual void DispatchEvent(UIEvent& event);
    virtual void HandleEvent(UIEvent& event);
    virtual void SetAttribute(const char* name, const char* value);
    virtual CUISize MeasureSize(CUISize available);
    virtual void Paint(HDC surface, const CUIRect& paint);
    virtual void PaintLayers(HDC surface, const CUIRect& paint);
    virtual void PaintBackgroundColor(HDC surface);
    virtual void PaintBackgroundImage(HDC surface);
    virtual void PaintStateImage(HDC surface);
    virtual void PaintText(HDC surface);
    virtual void PaintBorder(HDC surface);
    virtual void PaintOverlay(HDC surface, const CUIRect& paint);

    // --- layout and repainting requests ---
    // Hands the visible part of the control (clipped by every ancestor) to the manager.
    void Invalidate();
    void RequestLayout();
    void RequestParentLayout();
    bool IsUpdateNeeded() const { return m_updateNeeded; }

    // --- painting helpers ---
    uint32_t AdjustColor(uint32_t color) const;
    // Draws `info` over the control; without a surface only parses it and loads its image. False
    // only when the image cannot be obtained.
    bool PaintImage(HDC surface, UIDrawInfo& info);
    const CUIRect& GetPaintRect() const { return m_paintRect; }

    // --- attributes ---
    // name="value" pairs separated by one space, applied in order until the first malformed part.
    void ApplyAttributeText(const char* list);
    void AddExtraAttribute(const char* name, const char* value);
    // The value of an attribute no class knew, or null.
    const char* GetExtraAttribute(const char* name) const;
    void SetVirtualWindow(const char* name);
    CUIString GetVirtualWindow() const;
    // The control's own virtual-window name (empty when it has none), for the manager.
    const CUIString& GetOwnVirtualWindow() const { return m_virtualWindow; }

    uint32_t GetBkColor() const { return m_bkColor; }
    void SetBkColor(uint32_t color);
    uint32_t GetBkColor2() const { return m_bkColor2; }
    void SetBkColor2(uint32_t color);
    uint32_t GetBkColor3() const { return m_bkColor3; }
    void SetBkColor3(uint32_t color);
    uint32_t GetBorderColor() const { return m_borderColor; }
    void SetBorderColor(uint32_t color);
    uint32_t GetFocusBorderColor() const { return m_focusBorderColor; }
    void SetFocusBorderColor(uint32_t color);
    bool IsColorHSL() const { return m_colorHSL; }
    void SetColorHSL(bool adjust);
    const CUIRect& GetBorderSize() const { return m_borderSize; }
    void SetBorderSize(int32_t size);
    void SetBorderSize(const CUIRect& sizes);
    int32_t GetBorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(int32_t style);
    CUISize GetBorderRound() const { return m_borderRound; }
    void SetBorderRound(CUISize round);
    const CUIString& GetBkImage() const { return m_bkImage.imageString; }
    void SetBkImage(const char* image);
    const CUIString& GetForeImage() const { return m_foreImage.imageString; }
    void SetForeImage(const char* image);

    // --- event sources ---
    CUIEventSource OnInit;      // the control
    CUIEventSource OnDestroy;   // the control
    CUIEventSource OnSize;      // the control
    CUIEventSource OnEvent;     // the UIEvent
    CUIEventSource OnNotify;    // the UINotifyMsg
    CUIEventSource OnPaint;     // the control
    CUIEventSource OnPostPaint; // the control

protected:
    // Stores a new image attribute string in `record` and forgets its image, so the next paint
    // parses and loads it again; none counts as empty. False when `record` already holds this
    // string with its image, and nothing changes.
    bool SetImageRecord(UIDrawInfo& record, const char* image);
    // Clips `area` by every ancestor's rectangle and hands what is left to the manager; nothing
    // when an ancestor is hidden or nothing is left.
    void InvalidateClipped(CUIRect area);
    // The density of the manager's window (the base one without a manager): the skin lengths the
    // control keeps are scaled by it wherever the layout and painting read them.
    DpiScale Density() const;
    // While this control's mouse is off, its mouse events go to the parent (without one, to the
    // base handling); true when the event was passed on so.
    bool PassOnMouseEventWhileOff(UIEvent& event);

    CUIManager* m_manager = nullptr;
    CControlUI* m_parent = nullptr;
    CUIString m_name;
    CUIString m_text;
    CUIString m_toolTip;
    int32_t m_toolTipWidth = 300;
    char m_shortcut = 0;
    CUIString m_userData;
    int32_t m_tag = 0;
    CUIString m_virtualWindow;
    CUIRect m_itemRect;  // window client coordinates, set by SetPos
    CUIRect m_paintRect; // the part of m_itemRect being painted in the current pass
    CUIRect m_padding;   // outer margins the layouts keep around the control
    UIPoint m_fixedOffset;
    CUISize m_fixedSize;
    CUISize m_minSize;
    CUISize m_maxSize { kDefaultMaxSize, kDefaultMaxSize };
    UIFloatAnchors m_floatAnchors;
    bool m_visible = true;
    bool m_ancestorsVisible = true; // false while some ancestor is hidden; kept by containers
    bool m_enabled = true;
    bool m_mouseEnabled = true;
    bool m_keyboardEnabled = true;
    bool m_focused = false;
    bool m_floating = false;
    bool m_menuEnabled = false;
    bool m_updateNeeded = true;
    bool m_inSetPos = false; // keeps OnSize from re-entering SetPos
    uint32_t m_bkColor = 0;
    uint32_t m_bkColor2 = 0;
    uint32_t m_bkColor3 = 0;
    UIDrawInfo m_bkImage;
    UIDrawInfo m_foreImage; // painted by buttons
    uint32_t m_borderColor = 0;
    uint32_t m_focusBorderColor = 0; // 0: m_borderColor also while focused
    bool m_colorHSL = false;
    int32_t m_borderStyle = 0; // pen style of the border drawing; 0 solid
    CUIRect m_borderSize;      // widths of the left, top, right and bottom side
    CUISize m_borderRound;
    CUIStringMap m_extraAttributes { CUIStringMap::kDefaultBuckets }; // name → owned CUIString
};

} // namespace SkinUI
