#pragma once
// The per-window manager: it owns the window's control tree, turns window messages into UIEvents
// for the controls, keeps the hot, pressed, focused and key controls, runs the controls' timers and
// the posted notification queue, lays the tree out and paints it through an off-screen bitmap. It
// also holds what the controls draw with: the module, resource folder and resource ZIP of the
// process; fonts by number, images by name, default attribute lists, texts in several languages and
// default colours, each in a table of the window's own and a process-wide shared one (window first,
// then shared); the window settings of the skin's Window element and the layered-window settings.
//
//   CUIManager.cpp            construction, process-wide values, window and layered settings
//   CUIManagerResources.cpp   fonts, images, default attribute lists, languages, colours
//   CUIManagerMessages.cpp    window and tree, lists, the message table, the loop, notifications
//   CUIManagerInput.cpp       the input router's tree and window (IInputTree, IInputHost), mouse
//                             and key messages into router calls, shortcuts, timers, tooltips
//   InputRouter.cpp           hot, click, focus and key controls, capture, tab order (portable)
//   CUIManagerPaint.cpp       layout, the off-screen bitmap, the layered path, window snapshots

#include "ui/core/CUIPtrArray.h"
#include "ui/core/CUIRect.h"
#include "ui/core/CUISize.h"
#include "ui/core/CUIString.h"
#include "ui/core/CUIOwningMap.h"
#include "ui/core/DpiScale.h"
#include "ui/core/CUIStringMap.h"
#include "ui/core/UIRecords.h"
#include "ui/manager/IInputHost.h"
#include "ui/manager/IInputTree.h"
#include "ui/manager/InputRouter.h"
#include "ui/platform/ScopedGdi.h"
#include "ui/render/IDrawResourcesUI.h"
#include "ui/render/UIResources.h"
#include "ui/render/UIDrawInfo.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <memory>

namespace SkinUI {

class CControlUI;
class ZipReader;
class INotifyUI;
class IMessageFilterUI;
class ITranslateAccelerator;

// How the tables release their records: a font with its handle, an image with its bitmap.
struct ReleaseFontRecord {
    void operator()(UIFontInfo* info) const;
};
struct ReleaseImageRecord {
    void operator()(UIImageInfo* image) const;
};

// One table set: the window's own, or the process-wide shared one.
struct UIResourceBlock {
    uint32_t disabledColor = 0;
    uint32_t fontColor = 0;
    uint32_t linkColor = 0;
    uint32_t linkHoverColor = 0;
    uint32_t selectedColor = 0;
    UIFontInfo defaultFont;
    CUIOwningMap<UIFontInfo, ReleaseFontRecord> fonts;   // decimal id → font
    CUIOwningMap<UIImageInfo, ReleaseImageRecord> images; // name → image
    CUIOwningMap<CUIString> classDefaults;               // element name → attribute list
    CUIOwningMap<CUIString> multiLanguage;               // decimal id → text
};

// Whether a resource goes to the window's own table or the process-wide shared one.
enum class Sharing { Window, Shared };

class CUIManager : public IDrawResourcesUI, private IInputTree, private IInputHost {
public:
    // The layered window's repaint timer.
    static constexpr UINT kLayeredTimerId = 0x2000;
    static constexpr UINT kLayeredTimerInterval = 10;
    // The ZIP name that stands for an archive held in memory.
    static constexpr const char* kMemoryZipName = "membuffer";

    CUIManager();
    ~CUIManager();
    CUIManager(const CUIManager&) = delete;
    CUIManager& operator=(const CUIManager&) = delete;

    // AttachWindow without a manager name (see the message routing section).
    void AttachWindow(HWND window);
    HWND GetPaintWindow() const { return m_window; }
    HDC GetPaintDC() const override { return m_paintDC; }
    CControlUI* GetRoot() const { return m_root; }
    // The last mouse position the manager saw, in client coordinates (the message routing keeps it).
    POINT GetMousePos() const override;
    void SetMousePos(POINT position) { m_router.SetMousePos(UIPoint { position.x, position.y }); }
    void SetRoot(CControlUI* root) { m_root = root; }

    // --- process-wide places ---
    static void SetModuleInstance(HINSTANCE instance);
    static HINSTANCE GetModuleInstance();
    static HINSTANCE GetResourceInstance();
    // The program file's folder, ending in a backslash; empty without a module instance.
    static CUIString GetModuleFolder();
    static void SetResourcePath(const char* path);
    static const CUIString& GetResourcePath();
    static void SetResourceZipBuffer(const uint8_t* buffer, size_t size);
    static void SetResourceZipFile(const char* name, bool keepOpen = true);
    static const CUIString& GetResourceZipName();
    static bool IsZipCached();
    static const ZipReader* GetOpenZip();

    // --- fonts ---
    HFONT AddFont(int id, const char* faceName, int size, bool bold, bool underline, bool italic,
                  Sharing sharing);
    HFONT AddFont(int id, const char* faceName, int size, bool bold, bool underline, bool italic) override
    {
        return AddFont(id, faceName, size, bold, underline, italic, Sharing::Window);
    }
    void SetDefaultFont(const char* faceName, int size, bool bold, bool underline, bool italic,
                        Sharing sharing = Sharing::Window);
    HFONT GetFont(int id) override;
    UIFontInfo* GetFontInfo(int id) override;
    UIFontInfo* GetFontInfo(HFONT font) override;
    UIFontInfo* GetDefaultFontInfo() override;
    HFONT FindFont(const char* faceName, int size, bool bold, bool underline, bool italic) override;
    void RemoveAllFonts(Sharing sharing = Sharing::Window);

    // --- images ---
    UIImageInfo* AddImage(const char* name, const char* resourceType = nullptr, uint32_t mask = 0,
                          bool keepCopy = false, Sharing sharing = Sharing::Window);
    UIImageInfo* AddImage(const char* name, HBITMAP bitmap, int width, int height, bool alpha,
                          Sharing sharing = Sharing::Window);
    UIImageInfo* GetImage(const char* name);
    UIImageInfo* GetOrLoadImage(const char* name, const char* resourceType = nullptr, uint32_t mask = 0,
                                bool keepCopy = false) override;
    void RemoveAllImages(Sharing sharing = Sharing::Window);

    // --- default attribute lists, unrecognised Window attributes, option groups ---
    void AddClassDefaults(const char* elementName, const char* attributes, Sharing sharing = Sharing::Window);
    const char* GetClassDefaults(const char* elementName);
    void RemoveAllClassDefaults(Sharing sharing = Sharing::Window);
    void AddWindowAttribute(const char* name, const char* value);
    const char* GetWindowAttribute(const char* name);
    void RemoveAllWindowAttributes();
    bool AddOptionGroup(const char* group, CControlUI* control);
    CUIPtrArray* GetOptionGroup(const char* group);
    void RemoveOptionGroup(const char* group, CControlUI* control);
    void RemoveAllOptionGroups();

    // --- texts in several languages (process-wide) ---
    static void AddMultiLanguageString(int id, const char* text);
    static const char* GetMultiLanguageString(int id);
    static void ExpandLanguageTokens(CUIString& text);
    void ExpandTextTokens(CUIString& text) const override { ExpandLanguageTokens(text); }

    // --- default colours (0xAARRGGBB) ---
    void SetDefaultDisabledFontColor(uint32_t color, Sharing sharing = Sharing::Window);
    void SetDefaultFontColor(uint32_t color, Sharing sharing = Sharing::Window);
    void SetDefaultLinkFontColor(uint32_t color, Sharing sharing = Sharing::Window);
    void SetDefaultLinkHoverFontColor(uint32_t color, Sharing sharing = Sharing::Window);
    void SetDefaultSelectedColor(uint32_t color, Sharing sharing = Sharing::Window);
    uint32_t GetDefaultDisabledFontColor() const { return m_resources.disabledColor; }
    uint32_t GetDefaultFontColor() const { return m_resources.fontColor; }
    uint32_t GetDefaultLinkFontColor() const override { return m_resources.linkColor; }
    uint32_t GetDefaultLinkHoverFontColor() const override { return m_resources.linkHoverColor; }
    uint32_t GetDefaultSelectedColor() const override { return m_resources.selectedColor; }

    // --- colour adjustment (process-wide; off, with the neutral hue 180, saturation 100, lightness 100) ---
    // The switch decides whether images marked for adjustment are adjusted; controls that ask for it
    // pass their colours through the hue, saturation and lightness in any case.
    static void SetHSL(bool use, int hue, int saturation, int lightness);
    static bool IsUseHSL();
    static void GetHSL(int* hue, int* saturation, int* lightness);

    // --- monitor density ---
    // The density skin lengths are scaled to: the window's size and hit areas, the controls'
    // lengths, fonts and pictures. Setting another one makes the window's own fonts again at their
    // new pixel sizes, lets pictures make their copies for it when next drawn (a larger entry of
    // the skin is read at once where there is one) and lays the tree out again; moving the window
    // to its new size is the caller's part.
    void SetDpi(int dpi);
    DpiScale GetDpiScale() const override { return m_dpi; }

    // --- window settings ---
    // The skin's size at the base density; the window is made that size scaled while no tree is
    // attached yet.
    void SetInitialSize(int cx, int cy);
    CUISize GetInitSize() const { return m_initialSize; }
    void SetSizeBox(const CUIRect& box) { m_sizeBox = box; }
    const CUIRect& GetSizeBox() const { return m_sizeBox; }
    void SetCaptionRect(const CUIRect& caption) { m_caption = caption; }
    const CUIRect& GetCaptionRect() const { return m_caption; }
    void SetRoundCorner(int cx, int cy) { m_roundCorner = CUISize(cx, cy); }
    CUISize GetRoundCorner() const { return m_roundCorner; }
    void SetMinInfo(int cx, int cy) { m_minSize = CUISize(cx, cy); }
    CUISize GetMinInfo() const { return m_minSize; }
    void SetMaxInfo(int cx, int cy) { m_maxSize = CUISize(cx, cy); }
    CUISize GetMaxInfo() const { return m_maxSize; }
    void SetShowDirty(bool show) { m_showDirty = show; }
    bool IsShowDirty() const { return m_showDirty; }
    void SetUseSharedResources(bool use) { m_useShared = use; }
    // The colour (0xAARRGGBB) of the rectangle drawn around the focused control; 0, the default,
    // draws none. A control with a native window of its own (an edit box) shows its caret instead.
    void SetFocusMark(uint32_t color) { m_focusMark = color; }
    uint32_t GetFocusMark() const { return m_focusMark; }
    bool IsUseSharedResources() const { return m_useShared; }

    // --- layered window ---
    void SetLayered(bool layered);
    bool IsLayered() const { return m_layered; }
    // Sets the layered background's image attribute string and parses and loads it at once.
    void SetLayeredImage(const char* image);
    const UIDrawInfo& GetLayeredImage() const { return m_layeredBackground; }
    void SetLayeredOpacity(uint8_t opacity);
    void SetOpacity(uint8_t opacity);
    uint8_t GetOpacity() const { return m_opacity; }
    bool IsLayeredChanged() const { return m_layeredChanged; }

    // ===================== message routing (CUIManagerMessages.cpp, CUIManagerInput.cpp) =====================

    // The queue message: the application message base + 1 runs the posted notifications and the
    // delayed deletions.
    static constexpr UINT kQueueMessage = WM_APP + 1;
    // Native timer ids of control timers run from (counter + 1) modulo 255; the counter starts here.
    // An id that a timer of this window still holds is passed over, so a window holds at most
    // kTimerIdCount timers at once and SetTimer refuses one more.
    static constexpr UINT kFirstTimerCounter = 0x1000;
    static constexpr UINT kTimerIdCount = 255;
    static constexpr UINT kDefaultHoverTime = 1000;

    using FocusWindow = SkinUI::FocusWindow;
    using FocusDirection = SkinUI::FocusDirection;
    enum class Delivery { Synchronous, Posted };
    // Whether a posted notification with the sender and type of one still queued is queued again
    // (Allowed) or updates the queued one in place (Merged).
    enum class Repeats { Allowed, Merged };

    // --- window and tree ---
    // Binds the manager to its window and empties the window's own tables; a new window's device
    // context is kept for painting and the manager joins the process-wide list.
    void AttachWindow(HWND window, const char* name);
    HWND GetHostWindow() const { return m_window; }
    const CUIString& GetName() const { return m_name; }
    // Installs a new control tree; the previous one is deleted through the posted queue.
    bool AttachRoot(CControlUI* root);
    // Gives every control of the subtree this manager and enters the named ones in the name table.
    bool RegisterControls(CControlUI* control, CControlUI* parent = nullptr);
    // Drops every reference the manager keeps to a control that is going away.
    void ForgetControl(CControlUI* control);
    CControlUI* FindControl(const char* name);
    // The topmost visible control that takes the mouse at a client point.
    CControlUI* FindControlAt(POINT point);
    // Deletes the control when the posted queue runs (after the message being handled).
    void DeleteLater(CControlUI* control);

    // --- lists ---
    void AddNotifyReceiver(INotifyUI* receiver) { m_notifyReceivers.Add(receiver); }
    bool RemoveNotifyReceiver(INotifyUI* receiver) { return RemoveFirst(m_notifyReceivers, receiver); }
    void AddPreFilter(IMessageFilterUI* filter) { m_preFilters.Add(filter); }
    bool RemovePreFilter(IMessageFilterUI* filter) { return RemoveFirst(m_preFilters, filter); }
    void AddFilter(IMessageFilterUI* filter) { m_filters.Add(filter); }
    bool RemoveFilter(IMessageFilterUI* filter) { return RemoveFirst(m_filters, filter); }
    void AddOverlayPainter(CControlUI* control) { m_overlayPainters.Add(control); }
    bool RemoveOverlayPainter(CControlUI* control) { return RemoveFirst(m_overlayPainters, control); }
    void AddAcceleratorTranslator(ITranslateAccelerator* translator) { m_acceleratorTranslators.Add(translator); }
    bool RemoveAcceleratorTranslator(ITranslateAccelerator* translator)
    {
        return RemoveFirst(m_acceleratorTranslators, translator);
    }
    // A native child window a control owns (the edit box's). False when it is listed already; its
    // area is invalidated either way.
    bool AddNativeWindow(CControlUI* control, HWND window);
    void RemoveNativeWindow(HWND window);
    int GetNativeWindowCount() const { return m_nativeWindows.GetSize(); }

    // --- focus, capture, keys ---
    void SetFocus(CControlUI* control, FocusWindow focusWindow = FocusWindow::Yes);
    // Focuses the control at the next paint, with full events, once the layout is done.
    void SetFocusLater(CControlUI* control);
    bool MoveFocus(FocusDirection direction = FocusDirection::Forward);
    CControlUI* GetFocus() const { return m_router.GetFocus(); }
    CControlUI* GetHot() const { return m_router.GetHot(); }
    CControlUI* GetClick() const { return m_router.GetClick(); }
    void SetCapture() { m_router.SetCapture(); }
    void ReleaseCapture() { m_router.ReleaseCapture(); }
    bool IsCaptured() const { return m_router.IsCaptured(); }

    // --- timers of controls ---
    bool SetTimer(CControlUI* control, uint32_t id, uint32_t interval);
    bool KillTimer(CControlUI* control, uint32_t id);
    void KillTimers(CControlUI* control);
    void RemoveAllTimers();

    // --- notifications ---
    void SendNotification(UINotifyMsg& message, Delivery delivery = Delivery::Synchronous,
                          Repeats repeats = Repeats::Allowed);
    void SendNotification(CControlUI* control, const char* type, uint32_t wParam = 0, uint32_t lParam = 0,
                          Delivery delivery = Delivery::Synchronous);
    // Switched on by the first control given a virtual-window name: notifications then carry it.
    void SetUseVirtualWindows(bool use) { m_virtualWindowRouting = use; }
    bool IsUsingVirtualWindows() const { return m_virtualWindowRouting; }

    // --- messages ---
    // A message of the window; false when the manager leaves it to the window's default handling.
    bool HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // A queued message of the window, before translation: pre-filters, tab, shortcuts, system keys.
    bool PreHandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool TranslateAccelerators(MSG* message);
    // Offers a queued message to the managers of its window (and of its ancestors).
    static bool PreTranslateMessage(const MSG* message);
    // The program's Unicode message loop, until the quit message.
    static void RunMessageLoop();

    // ===================== layout and painting (CUIManagerPaint.cpp) =====================

    void SetLayoutNeeded() { m_layoutNeeded = true; }
    bool IsLayoutNeeded() const { return m_layoutNeeded; }
    void Invalidate();
    void Invalidate(const CUIRect& rect);
    bool IsPainting() const { return m_painting; }
    // The window's image of a client rectangle in a new 32-bit bitmap, with the colour blended over
    // it when its alpha is not 0: from the kept off-screen bitmap, or the tree painted afresh while
    // a layout is pending.
    HBITMAP CaptureToBitmap(const CUIRect& rect, uint32_t color);
    // The kept off-screen bitmap (none before the first paint), for tests and snapshots.
    HBITMAP GetOffscreenBitmap() const { return m_offscreenBitmap.Get(); }

    static UIResourceBlock& SharedResources();

private:
    UIResourceBlock& Target(Sharing sharing) { return (sharing == Sharing::Shared || m_useShared) ? SharedResources() : m_resources; }
    void MeasureFont(UIFontInfo& info);
    // Empties the window's own tables and gives its device context back.
    void ReleaseWindowResources();
    void SetColor(uint32_t UIResourceBlock::*field, uint32_t color, Sharing sharing);
    // Replaces the font handle of a record with one at the current density.
    void RemakeFont(UIFontInfo& info);
    // Gives the image its larger skin entry for the current density when the skin has one of the
    // scaled size.
    void LoadDensityVariant(const char* name, UIImageInfo& image);

    HWND m_window = nullptr;
    HDC m_paintDC = nullptr;
    CControlUI* m_root = nullptr;
    UIResourceBlock m_resources;
    DpiScale m_dpi;

    CUISize m_minSize;
    CUISize m_maxSize;
    CUISize m_initialSize;
    CUIRect m_sizeBox;
    CUISize m_roundCorner;
    CUIRect m_caption;
    bool m_showDirty = false;
    uint8_t m_opacity = 255;
    bool m_layered = false;
    bool m_layeredChanged = false;
    CUIRect m_layeredUpdate;
    UIDrawInfo m_layeredBackground;
    bool m_useShared = false;
    uint32_t m_focusMark = 0;
    CUIOwningMap<CUIString> m_windowAttributes; // name → value
    CUIOwningMap<CUIPtrArray> m_optionGroups;   // group → its controls (not owned)

    // --- message routing state ---
    static bool RemoveFirst(CUIPtrArray& list, void* item);
    void HandleMouseMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool HandleMouseHover(WPARAM wParam, LPARAM lParam);
    bool HandleSetCursor(WPARAM wParam, LPARAM lParam);
    void KeepFocusOnNativeChild();
    void HandleContextMenu(WPARAM wParam, LPARAM lParam);
    void HandleKeyMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool ActivateShortcut(char character);
    // The root's own layout request, made from here: the root is placed again at the next paint.
    void RequestRootLayout();
    void HandleTimerMessage(WPARAM wParam, LPARAM lParam);
    // Whether a timer entry of this window, running or killed, holds the native id.
    bool IsTimerIdHeld(UINT_PTR nativeId) const;
    void RunPostedQueue();
    void PostQueueMessage();
    void PrintClient(HDC dc, LPARAM flags);
    void ReleaseMessageState();

    // --- IInputTree: the window's control tree as the router sees it (CUIManagerInput.cpp) ---
    bool HasRoot() const override { return m_root != nullptr; }
    CControlUI* ControlAt(UIPoint point) override;
    bool IsOwnControl(CControlUI* control) const override;
    bool CanTakeFocus(CControlUI* control) const override;
    bool IsTabStop(CControlUI* control) const override;
    bool SetsCursor(CControlUI* control) const override;
    void ListTabCandidates(std::vector<CControlUI*>& controls) override;
    bool IsLayoutPending() const override { return m_layoutNeeded; }
    void RequestLayout() override { RequestRootLayout(); }
    void Deliver(CControlUI* control, UIEvent& event) override;
    void RequestFocus(CControlUI* control) override;
    void Notify(CControlUI* control, const char* type) override { SendNotification(control, type); }
    void FocusChanged(CControlUI* control) override;

    // --- IInputHost: the window as the router sees it (CUIManagerInput.cpp) ---
    void CaptureMouse() override;
    void ReleaseMouse() override;
    void TrackMouse() override;
    bool CursorInClient(UIPoint& point) override;
    void ReplayMouseMove(UIPoint point) override;
    bool HasNativeFocus() const override;
    void TakeNativeFocus() override;
    void HideToolTip() override;
    void InvalidateAll() override { Invalidate(); }
    uint32_t TickCount() override;
    uint16_t CurrentKeyState() override;

    CUIString m_name;
    // The hot, click, focus and key controls, capture and the tab order; it calls back into the
    // two interfaces above and holds the last mouse position.
    InputRouter m_router { *this, *this };
    HWND m_tooltipWindow = nullptr;
    TOOLINFOW m_toolInfo {};
    int m_tooltipWidth = -1; // -1 = not set
    UINT m_hoverTime = kDefaultHoverTime;
    UINT m_timerCounter = kFirstTimerCounter;
    bool m_virtualWindowRouting = false;
    bool m_queuePosted = false;
    bool m_rootLayoutRequested = false; // the manager asked for the whole tree to be placed again
    CUIPtrArray m_notifyReceivers;       // INotifyUI*
    CUIPtrArray m_timers;                // owned TimerEntry*
    CUIPtrArray m_preFilters;            // IMessageFilterUI*
    CUIPtrArray m_filters;               // IMessageFilterUI*
    CUIPtrArray m_overlayPainters;       // CControlUI*
    CUIPtrArray m_nativeWindows;         // HWND
    CUIPtrArray m_nativeWindowControls;  // CControlUI*, at the index of its window
    CUIPtrArray m_delayedDeletions;      // owned CControlUI*
    CUIPtrArray m_postedNotifications;   // owned UINotifyMsg*
    CUIPtrArray m_acceleratorTranslators; // ITranslateAccelerator*
    CUIStringMap m_names { CUIStringMap::kDefaultBuckets }; // name → CControlUI*

    // --- painting state ---
    bool HandlePaint();
    void LayOut(const CUIRect& client);
    bool IsLayeredUpdateEmpty() const;
    void PresentLayered(const CUIRect& area, const CUIRect& client);
    void PrintNativeWindowsLayered(const CUIRect& area);
    void ReleasePaintBuffers();
    // The focus mark's rectangle: the focused control's, 2 pixels larger on every side; empty
    // when no mark is drawn for the control.
    CUIRect FocusMarkRect(CControlUI* control) const;

    // Each bitmap is declared before its context, so that the context goes first.
    ScopedBitmap m_offscreenBitmap;
    ScopedMemoryDC m_offscreenDC { EmptyMemoryDC {} };
    uint8_t* m_offscreenPixels = nullptr; // layered windows only (a 32-bit bottom-up bitmap)
    ScopedBitmap m_backgroundBitmap;
    ScopedMemoryDC m_backgroundDC { EmptyMemoryDC {} };
    uint8_t* m_backgroundPixels = nullptr;
    bool m_firstLayout = true;
    bool m_layoutNeeded = false;
    bool m_offscreenPaint = true;
    bool m_painting = false;
    CUIPtrArray m_foundControls; // scratch list of the relayout pass
};

} // namespace SkinUI
