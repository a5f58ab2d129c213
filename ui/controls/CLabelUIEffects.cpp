// The label's optional text effects (glow, outline, shadow, gradients), drawn with GDI+.
//
// GDI+ is reached through its flat functions, looked up at run time in the system folder's
// gdiplus.dll: the installer's skin never switches effects on, so the shipped program must not
// import the library (or fail to start where it is missing). Without the library every label
// simply has no effects; the plain path draws its text.

#include "CLabelUI.h"

#include "ui/manager/CUIManager.h"
#include "ui/platform/SystemLibrary.h"

#include <algorithm>
#include <mutex>

namespace SkinUI {

namespace {

// The small part of the GDI+ flat interface the effects use, declared here so that no GDI+
// header (and with it no import of the library) enters the program.
using GpStatus = int;
using GpHandle = void*;
constexpr GpStatus kGpOk = 0;
constexpr int kTextRenderingAntiAlias = 4;
constexpr int kInterpolationHighQualityBicubic = 7;
constexpr int kStringAlignmentNear = 0;
constexpr int kStringAlignmentCenter = 1;
constexpr int kStringAlignmentFar = 2;
constexpr int kPixelFormat32bppArgb = 0x26200A;
constexpr int kWrapModeTile = 0;

// Passed to the library by address, so field order and types must match its own point type. The
// same holds for the rectangle below, which carries a width and height rather than a right and
// bottom edge.
struct GpPointF {
    float x;
    float y;
};
struct GpRectF {
    float x;
    float y;
    float width;
    float height;
};
// Also read by the library through a pointer, so the layout is fixed. Leaving
// suppressBackgroundThread at FALSE lets GDI+ run its own background thread, which is why start-up
// needs no output structure.
struct GdiplusStartupInput {
    UINT32 version = 1;
    void* debugCallback = nullptr;
    BOOL suppressBackgroundThread = FALSE;
    BOOL suppressExternalCodecs = FALSE;
};

// The pointers are null until GdiPlus() has filled them, and some stay null if a lookup fails.
// Check `complete` before calling through any of them.
struct GdiPlusFunctions {
    GpStatus(WINAPI* startup)(ULONG_PTR*, const GdiplusStartupInput*, void*) = nullptr;
    void(WINAPI* shutdown)(ULONG_PTR) = nullptr;
    GpStatus(WINAPI* createFromHDC)(HDC, GpHandle*) = nullptr;
    GpStatus(WINAPI* deleteGraphics)(GpHandle) = nullptr;
    GpStatus(WINAPI* setTextRenderingHint)(GpHandle, int) = nullptr;
    GpStatus(WINAPI* setInterpolationMode)(GpHandle, int) = nullptr;
    GpStatus(WINAPI* graphicsClear)(GpHandle, UINT32) = nullptr;
    GpStatus(WINAPI* createFontFromLogfontW)(HDC, const LOGFONTW*, GpHandle*) = nullptr;
    GpStatus(WINAPI* createFontFromDC)(HDC, GpHandle*) = nullptr;
    GpStatus(WINAPI* deleteFont)(GpHandle) = nullptr;
    GpStatus(WINAPI* createStringFormat)(INT, LANGID, GpHandle*) = nullptr;
    GpStatus(WINAPI* setStringFormatAlign)(GpHandle, int) = nullptr;
    GpStatus(WINAPI* setStringFormatLineAlign)(GpHandle, int) = nullptr;
    GpStatus(WINAPI* deleteStringFormat)(GpHandle) = nullptr;
    GpStatus(WINAPI* createLineBrush)(const GpPointF*, const GpPointF*, UINT32, UINT32, int, GpHandle*) = nullptr;
    GpStatus(WINAPI* createSolidFill)(UINT32, GpHandle*) = nullptr;
    GpStatus(WINAPI* deleteBrush)(GpHandle) = nullptr;
    GpStatus(WINAPI* drawString)(GpHandle, const WCHAR*, INT, GpHandle, const GpRectF*, GpHandle, GpHandle) = nullptr;
    GpStatus(WINAPI* createBitmapFromScan0)(INT, INT, INT, int, BYTE*, GpHandle*) = nullptr;
    GpStatus(WINAPI* getImageGraphicsContext)(GpHandle, GpHandle*) = nullptr;
    GpStatus(WINAPI* drawImageRectI)(GpHandle, GpHandle, INT, INT, INT, INT) = nullptr;
    GpStatus(WINAPI* disposeImage)(GpHandle) = nullptr;

    // Stays false as well when the library could not be loaded, because the loader returns before
    // assigning it.
    bool complete = false; // every function above was found
};

// Looks up one export and deduces the pointer type from the destination field. Nothing checks that
// type against the real export, so a wrong signature in the table compiles and fails only when
// called. The cast through a plain function pointer lets the generic result become the field's
// type.
template <typename Function>
void Find(HMODULE library, const char* name, Function& function, bool& complete)
{
    function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(library, name)));
    // Once one lookup fails the flag stays false; later successes cannot set it again.
    complete = complete && function != nullptr;
}

// Loaded once per process and kept: labels come and go, the library stays.
const GdiPlusFunctions& GdiPlus()
{
    static GdiPlusFunctions f;
    static std::once_flag once;
    // Labels painting on different threads still fill the table once. The early return for a
    // missing library also counts as done, so the search is not repeated at each paint.
    std::call_once(once, [] {
        HMODULE library = LoadSystemLibrary("gdiplus.dll");
        if (!library)
            return;
        bool all = true;
        Find(library, "GdiplusStartup", f.startup, all);
        Find(library, "GdiplusShutdown", f.shutdown, all);
        Find(library, "GdipCreateFromHDC", f.createFromHDC, all);
        Find(library, "GdipDeleteGraphics", f.deleteGraphics, all);
        Find(library, "GdipSetTextRenderingHint", f.setTextRenderingHint, all);
        Find(library, "GdipSetInterpolationMode", f.setInterpolationMode, all);
        Find(library, "GdipGraphicsClear", f.graphicsClear, all);
        Find(library, "GdipCreateFontFromLogfontW", f.createFontFromLogfontW, all);
        Find(library, "GdipCreateFontFromDC", f.createFontFromDC, all);
        Find(library, "GdipDeleteFont", f.deleteFont, all);
        Find(library, "GdipCreateStringFormat", f.createStringFormat, all);
        Find(library, "GdipSetStringFormatAlign", f.setStringFormatAlign, all);
        Find(library, "GdipSetStringFormatLineAlign", f.setStringFormatLineAlign, all);
        Find(library, "GdipDeleteStringFormat", f.deleteStringFormat, all);
        Find(library, "GdipCreateLineBrush", f.createLineBrush, all);
        Find(library, "GdipCreateSolidFill", f.createSolidFill, all);
        Find(library, "GdipDeleteBrush", f.deleteBrush, all);
        Find(library, "GdipDrawString", f.drawString, all);
        Find(library, "GdipCreateBitmapFromScan0", f.createBitmapFromScan0, all);
        Find(library, "GdipGetImageGraphicsContext", f.getImageGraphicsContext, all);
        Find(library, "GdipDrawImageRectI", f.drawImageRectI, all);
        Find(library, "GdipDisposeImage", f.disposeImage, all);
        // Published last, after every lookup has had its say.
        f.complete = all;
    });
    return f;
}

// One owner per kind of GDI+ object, so that every early return releases what was made.
using GpRelease = GpStatus(WINAPI*)(GpHandle);

// The template argument names a field of the function table, not a function, since the address is
// known only at run time. The destructor reads the field when it runs, so owners must be gone
// before the label's token is shut down; here they are all locals of the paint method.
template <GpRelease GdiPlusFunctions::*Release>
class GpOwner {
public:
    GpOwner() = default;
    ~GpOwner()
    {
        // A failed create call leaves the handle null, and then there is nothing to release.
        if (m_handle)
            (GdiPlus().*Release)(m_handle);
    }
    // Two owners of one handle would release it twice.
    GpOwner(const GpOwner&) = delete;
    GpOwner& operator=(const GpOwner&) = delete;
    // For a create call to write into. Use it only while the handle is null: a second write would
    // lose the first object without releasing it.
    GpHandle* Out() { return &m_handle; }
    GpHandle Get() const { return m_handle; }

private:
    GpHandle m_handle = nullptr;
};
using GpGraphics = GpOwner<&GdiPlusFunctions::deleteGraphics>;
using GpFont = GpOwner<&GdiPlusFunctions::deleteFont>;
using GpFormat = GpOwner<&GdiPlusFunctions::deleteStringFormat>;
using GpBrush = GpOwner<&GdiPlusFunctions::deleteBrush>;
using GpImage = GpOwner<&GdiPlusFunctions::disposeImage>;

} // namespace

// Returns 0 both when a function is missing and when the library refuses to start, so callers have
// a single failure value to test.
ULONG_PTR CLabelUI::StartGdiPlus()
{
    const GdiPlusFunctions& f = GdiPlus();
    if (!f.complete)
        return 0;
    ULONG_PTR token = 0;
    GdiplusStartupInput input;
    if (f.startup(&token, &input, nullptr) != kGpOk)
        return 0;
    return token;
}

void CLabelUI::StopGdiPlus(ULONG_PTR token)
{
    // A nonzero token comes only from a start-up with a complete table, so the shutdown pointer is
    // set whenever this call is reached.
    if (token)
        GdiPlus().shutdown(token);
}

// Draws back to front: glow, outline, shadow, then the text itself. Each return of false comes
// before the first drawing call on the surface, so a caller can fall back to the plain path
// without painting the text twice. Keep new failure exits above the glow.
bool CLabelUI::PaintEffectText(HDC dc)
{
    if (!m_gdiplusTried) {
        // Set before the attempt, so a failed start is not retried at every paint.
        m_gdiplusTried = true;
        m_gdiplusToken = StartGdiPlus();
    }
    const GdiPlusFunctions& f = GdiPlus();
    if (!m_gdiplusToken || !f.complete || !m_manager)
        return false;

    CUIRect area = m_itemRect;
    // The getter gives the padding scaled to the window's density; m_textPadding itself is in skin
    // units and would be too small on a dense screen.
    const CUIRect padding = GetTextPadding();
    area.left += padding.left;
    area.top += padding.top;
    area.right -= padding.right;
    area.bottom -= padding.bottom;
    const int width = area.GetWidth();
    const int height = area.GetHeight();
    // Having nothing to draw counts as success. Padding wider than the control lands here too: a
    // 20 pixel control with 15 on each side has a width of -10.
    if (m_wideText.empty() || width <= 0 || height <= 0)
        return true;
    const GpRectF rect { float(area.left), float(area.top), float(width), float(height) };

    GpGraphics graphics;
    if (f.createFromHDC(dc, graphics.Out()) != kGpOk)
        return false;
    f.setTextRenderingHint(graphics.Get(), kTextRenderingAntiAlias);

    GpFont font;
    // The wide description keeps the face name as the font was made with it.
    LOGFONTW description {};
    HFONT hfont = m_font >= 0 ? m_manager->GetFont(m_font) : nullptr;
    // GetObjectW returns the number of bytes it wrote, so a full-sized answer shows that the
    // description is usable.
    if (hfont && ::GetObjectW(hfont, sizeof description, &description) == sizeof description)
        f.createFontFromLogfontW(dc, &description, font.Out());
    // Reached for the default font (index -1) and when the description failed. It takes the font
    // currently selected into dc, so the caller's selection decides the result. GDI+ refuses fonts
    // that are not TrueType, which ends in the return below.
    if (!font.Get())
        f.createFontFromDC(dc, font.Out());
    if (!font.Get())
        return false;

    // The same bits as the plain path: DT_CENTER and DT_RIGHT place the text horizontally,
    // DT_VCENTER and DT_BOTTOM vertically.
    GpFormat format;
    if (f.createStringFormat(0, 0, format.Out()) != kGpOk)
        return false;
    // DT_LEFT and DT_TOP are zero and cannot be tested as bits, so they are what remains when
    // neither other bit is set. With both bits set, centring wins.
    f.setStringFormatAlign(format.Get(), (m_textStyle & DT_CENTER) ? kStringAlignmentCenter
                                         : (m_textStyle & DT_RIGHT) ? kStringAlignmentFar
                                                                    : kStringAlignmentNear);
    f.setStringFormatLineAlign(format.Get(), (m_textStyle & DT_VCENTER) ? kStringAlignmentCenter
                                             : (m_textStyle & DT_BOTTOM) ? kStringAlignmentFar
                                                                         : kStringAlignmentNear);

    // The gradient runs from (angle, 0) to (0, length). With angle 0, no length set and an area 20
    // high, it runs from (0, 0) to (0, 20), straight down, and repeats every 20 pixels because of
    // the tile mode.
    const float length = m_gradientLength != 0 ? float(m_gradientLength) : float(height);
    const GpPointF from { float(m_gradientAngle), 0.0f };
    const GpPointF to { 0.0f, length };
    constexpr uint32_t kNone = 0xFFFFFFFF;
    GpBrush shadowBrush;
    // The second shadow colour is m_textColor1, and the second text colour below is
    // m_shadowColorB: go by the use here, not by the names. When the second colour is FFFFFFFF the
    // first is used at both ends, giving a flat fill.
    f.createLineBrush(&from, &to, m_shadowColorA, m_textColor1 == kNone ? m_shadowColorA : m_textColor1,
                      kWrapModeTile, shadowBrush.Out());
    GpBrush textBrush;
    const uint32_t textColor = IsEnabled() ? m_textColor : m_disabledTextColor;
    f.createLineBrush(&from, &to, textColor, m_shadowColorB == kNone ? textColor : m_shadowColorB, kWrapModeTile,
                      textBrush.Out());
    // The create calls' statuses are not kept; a null handle is the sign of failure.
    if (!shadowBrush.Get() || !textBrush.Get())
        return false;

    const WCHAR* text = m_wideText.c_str();
    const INT count = INT(m_wideText.size());

    if (m_luminousEnabled) {
        // The glow: the text drawn into an image, shrunk by the blur factor with bicubic
        // interpolation and stretched back, so that its edges spread.
        GpImage full;
        GpImage small;
        // A factor below 1 (set directly, not through the attribute) would only enlarge the copy:
        // the blur never needs more pixels than the text has.
        const float fuzzy = std::max(m_luminousFuzzy, 1.0f);
        // At least one pixel, since a large factor would otherwise round to an empty bitmap. A 90
        // by 30 area with factor 3 shrinks to 30 by 10.
        const int smallWidth = std::max(1, int(float(width) / fuzzy));
        const int smallHeight = std::max(1, int(float(height) / fuzzy));
        // A null pixel pointer makes GDI+ allocate the memory itself. If a bitmap or its context
        // cannot be made, just the glow is dropped and the rest is still drawn.
        if (f.createBitmapFromScan0(width, height, 0, kPixelFormat32bppArgb, nullptr, full.Out()) == kGpOk &&
            f.createBitmapFromScan0(smallWidth, smallHeight, 0, kPixelFormat32bppArgb, nullptr, small.Out()) ==
                kGpOk) {
            // Declared after the bitmaps, so they are destroyed before the bitmaps they draw on.
            GpGraphics onFull;
            GpGraphics onSmall;
            if (f.getImageGraphicsContext(full.Get(), onFull.Out()) == kGpOk &&
                f.getImageGraphicsContext(small.Get(), onSmall.Out()) == kGpOk) {
                f.setTextRenderingHint(onFull.Get(), kTextRenderingAntiAlias);
                // The bitmap has its own origin, so the text goes at 0, 0 here; the area's
                // position is applied in the final copy.
                const GpRectF local { 0.0f, 0.0f, float(width), float(height) };
                f.drawString(onFull.Get(), text, count, font.Get(), &local, format.Get(), shadowBrush.Get());
                f.setInterpolationMode(onSmall.Get(), kInterpolationHighQualityBicubic);
                f.drawImageRectI(onSmall.Get(), full.Get(), 0, 0, smallWidth, smallHeight);
                // Wipes the sharp text to fully transparent, so that only the blurred copy
                // stretched back below remains.
                f.graphicsClear(onFull.Get(), 0);
                f.setInterpolationMode(onFull.Get(), kInterpolationHighQualityBicubic);
                // The offset moves the glow by whole pixels, dropping any fraction, and applies
                // even when the shadow is off.
                f.drawImageRectI(onFull.Get(), small.Get(), int(m_shadowOffset.x), int(m_shadowOffset.y), width,
                                 height);
                f.drawImageRectI(graphics.Get(), full.Get(), area.left, area.top, width, height);
            }
        }
    }

    // The outline is the text drawn four times, one pixel left, right, up and down. The final text
    // covers the middle and leaves the rim showing.
    if (m_strokeEnabled && m_strokeColor != 0) {
        GpBrush stroke;
        if (f.createSolidFill(m_strokeColor, stroke.Out()) == kGpOk) {
            static constexpr int kShifts[4][2] { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } };
            for (const auto& shift : kShifts) {
                const GpRectF moved { rect.x + float(shift[0]), rect.y + float(shift[1]), rect.width, rect.height };
                f.drawString(graphics.Get(), text, count, font.Get(), &moved, format.Get(), stroke.Get());
            }
        }
    }

    if (m_shadowEnabled && (m_shadowColorA != 0 || m_textColor1 != 0)) {
        // Unlike the glow, the shadow keeps the fraction of the offset.
        const GpRectF moved { rect.x + m_shadowOffset.x, rect.y + m_shadowOffset.y, rect.width, rect.height };
        f.drawString(graphics.Get(), text, count, font.Get(), &moved, format.Get(), shadowBrush.Get());
    }

    // Drawn last so that it lies over all the effects.
    f.drawString(graphics.Get(), text, count, font.Get(), &rect, format.Get(), textBrush.Get());
    return true;
}

} // namespace SkinUI
