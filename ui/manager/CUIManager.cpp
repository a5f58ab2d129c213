#include "CUIManager.h"

#include "common/TextEncoding.h"
#include "ui/platform/SystemLibrary.h"
#include "ui/render/ColorAdjustment.h"
#include "ui/render/FontDefaults.h"
#include "ui/render/ImageDrawing.h"
#include "ui/render/ImageLoader.h"
#include "ui/skin/SkinResources.h"

#include <algorithm>

namespace SkinUI {

namespace {

// The shared tables of the process, created on first use and kept until exit.
UIResourceBlock& SharedBlock()
{
    static UIResourceBlock* shared = new UIResourceBlock; // lives until exit, never torn down
    return *shared;
}

// The shared colours and default font, from the platform's default GUI font.
void InitialiseSharedDefaults(UIResourceBlock& shared)
{
    shared.disabledColor = 0xFFA7A6AA;
    shared.fontColor = 0xFF000000;
    shared.linkColor = 0xFF0000FF;
    shared.linkHoverColor = 0xFFD3215F;
    shared.selectedColor = 0xFFBAE4FF;
    LOGFONTW description {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfHeight = -kDefaultFontHeight;
    description.lfQuality = kSmoothedQuality;
    UIFontInfo& font = shared.defaultFont;
    font.font = ::CreateFontIndirectW(&description);
    font.name = text::GbkFromWideSubstituting(description.lfFaceName).c_str();
    font.size = -description.lfHeight;
    font.bold = description.lfWeight >= FW_BOLD;
    font.underline = description.lfUnderline == 1;
    font.italic = description.lfItalic == 1;
    font.metrics = TEXTMETRICW {};
}

// The process-wide colour adjustment.
struct ColorAdjustment {
    bool use = false;
    int hue = kNeutralHue;
    int saturation = kNeutralSaturation;
    int lightness = kNeutralLightness;
};

ColorAdjustment& ProcessColorAdjustment()
{
    static ColorAdjustment adjustment;
    return adjustment;
}

} // namespace

void CUIManager::SetHSL(bool use, int hue, int saturation, int lightness)
{
    ColorAdjustment& adjustment = ProcessColorAdjustment();
    adjustment.use = use;
    adjustment.hue = std::clamp(hue, 0, 360);
    adjustment.saturation = std::clamp(saturation, 0, 200);
    adjustment.lightness = std::clamp(lightness, 0, 200);
}

bool CUIManager::IsUseHSL() { return ProcessColorAdjustment().use; }

void CUIManager::GetHSL(int* hue, int* saturation, int* lightness)
{
    const ColorAdjustment& adjustment = ProcessColorAdjustment();
    if (hue)
        *hue = adjustment.hue;
    if (saturation)
        *saturation = adjustment.saturation;
    if (lightness)
        *lightness = adjustment.lightness;
}

UIResourceBlock& CUIManager::SharedResources() { return SharedBlock(); }

CUIManager::CUIManager()
{
    UIResourceBlock& shared = SharedResources();
    if (shared.defaultFont.name.IsEmpty()) {
        // The first manager of the process: the shared defaults and the imaging functions. The
        // common controls are initialised when the first tooltip is made (CUIManagerInput.cpp):
        // loading and initialising comctl32 here would hold up every window's first show under
        // Wine, while most windows (the installer's among them) never show a tooltip.
        InitialiseSharedDefaults(shared);
        (void)GetPlatformFunctions();
    }
    m_resources.disabledColor = shared.disabledColor;
    m_resources.fontColor = shared.fontColor;
    m_resources.linkColor = shared.linkColor;
    m_resources.linkHoverColor = shared.linkHoverColor;
    m_resources.selectedColor = shared.selectedColor;
}

CUIManager::~CUIManager()
{
    // The tree first: its controls forget themselves here while every table still exists.
    ReleaseMessageState();
    ReleasePaintBuffers();
    if (m_resources.defaultFont.font)
        ::DeleteObject(m_resources.defaultFont.font);
    ReleaseWindowResources();
}

void CUIManager::ReleaseWindowResources()
{
    RemoveAllFonts();
    RemoveAllImages();
    RemoveAllClassDefaults();
    RemoveAllWindowAttributes();
    RemoveAllOptionGroups();
    if (m_paintDC && m_window && ::IsWindow(m_window))
        ::ReleaseDC(m_window, m_paintDC);
    m_paintDC = nullptr;
}

void CUIManager::AttachWindow(HWND window) { AttachWindow(window, nullptr); }

void CUIManager::SetModuleInstance(HINSTANCE instance) { SkinResources::Process().SetModuleInstance(instance); }
HINSTANCE CUIManager::GetModuleInstance() { return SkinResources::Process().GetModuleInstance(); }
HINSTANCE CUIManager::GetResourceInstance() { return SkinResources::Process().GetResourceInstance(); }

CUIString CUIManager::GetModuleFolder()
{
    if (!GetModuleInstance())
        return CUIString();
    wchar_t path[MAX_PATH + 1] = {};
    ::GetModuleFileNameW(GetModuleInstance(), path, MAX_PATH);
    const CUIString full(text::GbkFromWideSubstituting(path).c_str());
    const int slash = full.ReverseFind('\\');
    return slash < 0 ? CUIString() : full.Left(slash + 1);
}

void CUIManager::SetResourcePath(const char* path) { SkinResources::Process().SetResourcePath(path); }
const CUIString& CUIManager::GetResourcePath() { return SkinResources::Process().GetResourcePath(); }
void CUIManager::SetResourceZipBuffer(const uint8_t* buffer, size_t size) { SkinResources::Process().SetZipBuffer(buffer, size); }
void CUIManager::SetResourceZipFile(const char* name, bool keepOpen) { SkinResources::Process().SetZipFile(name, keepOpen); }
const CUIString& CUIManager::GetResourceZipName() { return SkinResources::Process().GetZipName(); }
bool CUIManager::IsZipCached() { return SkinResources::Process().IsZipCached(); }
const ZipReader* CUIManager::GetOpenZip() { return SkinResources::Process().GetOpenZip(); }

void CUIManager::SetInitialSize(int cx, int cy)
{
    m_initialSize = CUISize(cx, cy);
    const CUISize scaled = m_dpi.Scale(m_initialSize);
    if (m_window && !m_root)
        ::SetWindowPos(m_window, nullptr, 0, 0, scaled.cx, scaled.cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

void CUIManager::SetLayered(bool layered)
{
    if (!m_window || layered == m_layered || (::GetWindowLongW(m_window, GWL_STYLE) & WS_CHILD))
        return;
    if (!GetPlatformFunctions().updateLayeredWindow)
        return;
    const LONG style = ::GetWindowLongW(m_window, GWL_EXSTYLE);
    const LONG wanted = layered ? (style | WS_EX_LAYERED) : (style & ~WS_EX_LAYERED);
    if (layered)
        ::SetTimer(m_window, kLayeredTimerId, kLayeredTimerInterval, nullptr);
    else
        ::KillTimer(m_window, kLayeredTimerId);
    if (wanted != style)
        ::SetWindowLongW(m_window, GWL_EXSTYLE, wanted);
    m_layered = layered;
    // The off-screen bitmap changes kind (a 32-bit one with addressable pixels when layered): the
    // tree is placed again and the buffers remade at the next paint.
    RequestRootLayout();
    Invalidate();
}

void CUIManager::SetLayeredImage(const char* image)
{
    m_layeredBackground.Clear();
    m_layeredBackground.imageString = image;
    // Drawing without a surface only parses the string and loads the image.
    DrawImage(nullptr, this, CUIRect(), CUIRect(), m_layeredBackground);
    Invalidate();
}

void CUIManager::SetLayeredOpacity(uint8_t opacity)
{
    m_opacity = opacity;
    m_layeredChanged = true;
    Invalidate();
}

void CUIManager::SetOpacity(uint8_t opacity)
{
    m_opacity = opacity;
    if (!m_window)
        return;
    const auto setAttributes = GetPlatformFunctions().setLayeredWindowAttributes;
    if (!setAttributes)
        return;
    const LONG style = ::GetWindowLongW(m_window, GWL_EXSTYLE);
    if (!(style & WS_EX_LAYERED))
        ::SetWindowLongW(m_window, GWL_EXSTYLE, style | WS_EX_LAYERED);
    setAttributes(m_window, 0, opacity, LWA_ALPHA);
}

} // namespace SkinUI
