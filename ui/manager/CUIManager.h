#pragma once
// The per-window manager. This file holds its resource side: the module, resource folder and
// resource ZIP of the process; fonts by number, images by name, default attribute lists, texts in
// several languages and default colours, each in a table of the window's own and a process-wide
// shared one (window first, then shared); the window settings of the skin's Window element and
// the layered-window settings. Message routing, layout and painting join this class later.
//
//   CUIManager.cpp            construction, process-wide values, window and layered settings
//   CUIManagerResources.cpp   fonts, images, default attribute lists, languages, colours

#include "ui/core/CUIPtrArray.h"
#include "ui/core/CUIRect.h"
#include "ui/core/CUISize.h"
#include "ui/core/CUIString.h"
#include "ui/core/CUIStringMap.h"
#include "ui/manager/UIResources.h"
#include "ui/render/UIDrawInfo.h"

#include <windows.h>

#include <cstdint>
#include <memory>

namespace SkinUI {

class CControlUI;
class ZipReader;

// One table set: the window's own, or the process-wide shared one.
struct UIResourceBlock {
    uint32_t disabledColor = 0;
    uint32_t fontColor = 0;
    uint32_t linkColor = 0;
    uint32_t linkHoverColor = 0;
    uint32_t selectedColor = 0;
    UIFontInfo defaultFont;
    CUIStringMap fonts { CUIStringMap::kDefaultBuckets };         // decimal id → owned UIFontInfo
    CUIStringMap images { CUIStringMap::kDefaultBuckets };        // name → owned UIImageInfo
    CUIStringMap classDefaults { CUIStringMap::kDefaultBuckets }; // element name → owned CUIString
    CUIStringMap multiLanguage { CUIStringMap::kDefaultBuckets }; // decimal id → owned CUIString
};

// Whether a resource goes to the window's own table or the process-wide shared one.
enum class Sharing { Window, Shared };

class CUIManager {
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

    // Binds the manager to its window: keeps the window's device context for painting and starts
    // with empty window tables. (Message routing extends this.)
    void AttachWindow(HWND window);
    HWND GetPaintWindow() const { return m_window; }
    HDC GetPaintDC() const { return m_paintDC; }
    CControlUI* GetRoot() const { return m_root; }
    // The last mouse position the manager saw, in client coordinates (the message routing keeps it).
    POINT GetMousePos() const { return m_mousePos; }
    void SetMousePos(POINT position) { m_mousePos = position; }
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
                  Sharing sharing = Sharing::Window);
    void SetDefaultFont(const char* faceName, int size, bool bold, bool underline, bool italic,
                        Sharing sharing = Sharing::Window);
    HFONT GetFont(int id);
    UIFontInfo* GetFontInfo(int id);
    UIFontInfo* GetFontInfo(HFONT font);
    UIFontInfo* GetDefaultFontInfo();
    HFONT FindFont(const char* faceName, int size, bool bold, bool underline, bool italic);
    void RemoveAllFonts(Sharing sharing = Sharing::Window);

    // --- images ---
    UIImageInfo* AddImage(const char* name, const char* resourceType = nullptr, uint32_t mask = 0,
                          bool keepCopy = false, Sharing sharing = Sharing::Window);
    UIImageInfo* AddImage(const char* name, HBITMAP bitmap, int width, int height, bool alpha,
                          Sharing sharing = Sharing::Window);
    UIImageInfo* GetImage(const char* name);
    UIImageInfo* GetOrLoadImage(const char* name, const char* resourceType = nullptr, uint32_t mask = 0,
                                bool keepCopy = false);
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

    // --- default colours (0xAARRGGBB) ---
    void SetDefaultDisabledFontColor(uint32_t color, Sharing sharing = Sharing::Window);
    void SetDefaultFontColor(uint32_t color, Sharing sharing = Sharing::Window);
    void SetDefaultLinkFontColor(uint32_t color, Sharing sharing = Sharing::Window);
    void SetDefaultLinkHoverFontColor(uint32_t color, Sharing sharing = Sharing::Window);
    void SetDefaultSelectedColor(uint32_t color, Sharing sharing = Sharing::Window);
    uint32_t GetDefaultDisabledFontColor() const { return m_resources.disabledColor; }
    uint32_t GetDefaultFontColor() const { return m_resources.fontColor; }
    uint32_t GetDefaultLinkFontColor() const { return m_resources.linkColor; }
    uint32_t GetDefaultLinkHoverFontColor() const { return m_resources.linkHoverColor; }
    uint32_t GetDefaultSelectedColor() const { return m_resources.selectedColor; }

    // --- window settings ---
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

    static UIResourceBlock& SharedResources();

private:
    UIResourceBlock& Target(Sharing sharing) { return (sharing == Sharing::Shared || m_useShared) ? SharedResources() : m_resources; }
    void MeasureFont(UIFontInfo& info);
    // Empties the window's own tables and gives its device context back.
    void ReleaseWindowResources();
    void SetColor(uint32_t UIResourceBlock::*field, uint32_t color, Sharing sharing);
    void Invalidate();

    HWND m_window = nullptr;
    HDC m_paintDC = nullptr;
    CControlUI* m_root = nullptr;
    POINT m_mousePos { -1, -1 };
    UIResourceBlock m_resources;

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
    CUIStringMap m_windowAttributes { CUIStringMap::kDefaultBuckets }; // name → owned CUIString
    CUIStringMap m_optionGroups { CUIStringMap::kDefaultBuckets };     // group → owned CUIPtrArray
};

} // namespace SkinUI
