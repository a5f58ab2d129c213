/*
 * Paints images, flat colours and gradients onto a device context. DrawImage loads a picture on
 * first use, works out its destination and source for the monitor's density and passes them to
 * BlitImage, which cuts the picture into up to nine pieces and lets PieceDrawer blend or stretch
 * them. DrawColor reuses BlitImage for translucent fills, and DrawGradient blends a scratch bitmap
 * when its opacity is partial. Blending goes through BlendFunction, which settles on the
 * platform's routine or SoftAlphaBlend once per process.
 */
#include "ImageDrawing.h"

#include "ui/render/IDrawResourcesUI.h"
#include "ui/platform/DibSection.h"
#include "ui/platform/ScopedGdi.h"
#include "ui/platform/SystemLibrary.h"
#include "ui/render/ColorRef.h"
#include "ui/render/PixelConversion.h"
#include "ui/render/ScaledImage.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace SkinUI {

namespace {

using AlphaBlendFn = PlatformFunctions::AlphaBlendFn;

// The platform's alpha blending, or the software one when it has none; chosen once.
AlphaBlendFn BlendFunction()
{
    static AlphaBlendFn blend = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        blend = GetPlatformFunctions().alphaBlend;
        if (!blend)
            blend = SoftAlphaBlend;
    });
    return blend;
}

// Touching edges do not count: a right edge of 10 and a left edge of 10 share no pixel. An empty
// rectangle inside another still passes, which is why PieceDrawer tests sizes as well.
bool Overlaps(const CUIRect& a, const CUIRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Draws one piece: the source part stretched over the destination part, when it shows at all.
class PieceDrawer {
public:
    PieceDrawer(HDC surface, HDC source, const CUIRect& paint, bool blend, uint8_t fade, bool alpha)
        : m_surface(surface), m_source(source), m_paint(paint), m_blend(blend)
    {
        m_function = { AC_SRC_OVER, 0, fade, static_cast<BYTE>(alpha ? AC_SRC_ALPHA : 0) };
    }

    void Draw(const CUIRect& dest, int sx, int sy, int sw, int sh) const
    {
        // Negative sizes would make StretchBlt mirror the piece, so they are dropped. A piece that
        // touches the paint area is drawn whole, not clipped to it.
        if (dest.GetWidth() <= 0 || dest.GetHeight() <= 0 || sw <= 0 || sh <= 0 || !Overlaps(dest, m_paint))
            return;
        if (m_blend)
            BlendFunction()(m_surface, dest.left, dest.top, dest.GetWidth(), dest.GetHeight(), m_source, sx, sy, sw, sh,
                            m_function);
        else
            ::StretchBlt(m_surface, dest.left, dest.top, dest.GetWidth(), dest.GetHeight(), m_source, sx, sy, sw, sh,
                         SRCCOPY);
    }

private:
    HDC m_surface;
    HDC m_source;
    CUIRect m_paint;
    bool m_blend;
    BLENDFUNCTION m_function;
};

// A tiled axis repeats the source part, qw by qh at sx, sy, at its own size; an axis that is not
// tiled stretches it.
void DrawMiddle(const PieceDrawer& piece, const CUIRect& m, int sx, int sy, int qw, int qh, bool xtiled, bool ytiled)
{
    if (!xtiled && !ytiled) {
        piece.Draw(m, sx, sy, qw, qh);
        return;
    }
    // A step of zero would keep the loops below from ever ending.
    if ((xtiled && qw <= 0) || (ytiled && qh <= 0))
        return; // nothing to repeat
    if (xtiled && !ytiled) {
        for (int x = m.left; x < m.right; x += qw) {
            // The last tile is cut in source and destination alike, so it keeps its scale: a
            // middle 25 wide with tiles of 10 gets 10, 10 and 5.
            const int width = std::min(qw, static_cast<int>(m.right) - x);
            piece.Draw(CUIRect(x, m.top, x + width, m.bottom), sx, sy, width, qh);
        }
        return;
    }
    if (ytiled && !xtiled) {
        for (int y = m.top; y < m.bottom; y += qh) {
            const int height = std::min(qh, static_cast<int>(m.bottom) - y);
            piece.Draw(CUIRect(m.left, y, m.right, y + height), sx, sy, qw, height);
        }
        return;
    }
    for (int y = m.top; y < m.bottom; y += qh) {
        const int height = std::min(qh, static_cast<int>(m.bottom) - y);
        for (int x = m.left; x < m.right; x += qw) {
            const int width = std::min(qw, static_cast<int>(m.right) - x);
            piece.Draw(CUIRect(x, y, x + width, y + height), sx, sy, width, height);
        }
    }
}

// The largest copy (in pixels, 64 MiB of them) made of a picture for the rectangle it is stretched
// over on a denser monitor.
constexpr int64_t kMaxStretchedCopyPixels = int64_t(4096) * 4096;

// A rectangle in the picture's pixels, in the pixels of its copy for the current density.
CUIRect ScaleInto(const CUIRect& rect, const UIImageInfo& image)
{
    // Rounds value * to / from to the nearest pixel: 5 of 10 into 15 is 160 / 20 = 8. An edge at
    // from lands exactly on to, so a full source covers the full copy. from must not be zero.
    auto along = [](int32_t value, int32_t from, int32_t to) {
        return static_cast<int32_t>((int64_t(value) * to * 2 + from) / (int64_t(from) * 2));
    };
    return CUIRect(along(rect.left, image.width, image.scaledWidth), along(rect.top, image.height, image.scaledHeight),
                   along(rect.right, image.width, image.scaledWidth),
                   along(rect.bottom, image.height, image.scaledHeight));
}

} // namespace

// Draws source part q over r, where c holds the widths of the four borders rather than a position.
// Corners keep their size, the borders between them stretch along one axis, and the middle
// stretches or tiles.
void BlitImage(HDC surface, HBITMAP bitmap, const CUIRect& r, const CUIRect& paint, const CUIRect& q,
               const CUIRect& c, bool alpha, uint8_t fade, bool hole, bool xtiled, bool ytiled)
{
    if (!bitmap || !surface)
        return;
    ScopedMemoryDC sourceDC(surface);
    if (!sourceDC.Get())
        return;
    // Declared after sourceDC so that it is destroyed first: the bitmap leaves the context before
    // the context is deleted.
    ScopedSelection select(sourceDC.Get(), bitmap);
    // This mode drops surplus rows and columns when shrinking instead of combining their colours.
    // The surface belongs to the caller, so its old mode is put back on both ways out below.
    const int previousMode = ::SetStretchBltMode(surface, COLORONCOLOR);
    const bool blend = alpha || fade < 255;

    // An opaque image at its own size with no corners is copied as it is.
    if (!blend && r.GetWidth() == q.GetWidth() && r.GetHeight() == q.GetHeight() && c == CUIRect()) {
        // Only the part inside paint is copied, and the source start moves along with it: with
        // r.left 10, paint.left 14 and q.left 0 the copy begins at source column 4.
        const CUIRect visible(std::max(r.left, paint.left), std::max(r.top, paint.top), std::min(r.right, paint.right),
                              std::min(r.bottom, paint.bottom));
        if (visible.GetWidth() > 0 && visible.GetHeight() > 0)
            ::BitBlt(surface, visible.left, visible.top, visible.GetWidth(), visible.GetHeight(), sourceDC.Get(),
                     q.left + visible.left - r.left, q.top + visible.top - r.top, SRCCOPY);
        ::SetStretchBltMode(surface, previousMode);
        return;
    }

    const PieceDrawer piece(surface, sourceDC.Get(), paint, blend, fade, alpha);
    // The source size between the borders. It is zero or less when the borders use up the picture,
    // and Draw then skips the pieces that depend on it.
    const int qw = q.GetWidth() - c.left - c.right;
    const int qh = q.GetHeight() - c.top - c.bottom;
    if (!hole) {
        const CUIRect middle(r.left + c.left, r.top + c.top, r.right - c.right, r.bottom - c.bottom);
        DrawMiddle(piece, middle, q.left + c.left, q.top + c.top, qw, qh, xtiled, ytiled);
    }
    const int innerLeft = r.left + c.left, innerRight = r.right - c.right;
    const int innerTop = r.top + c.top, innerBottom = r.bottom - c.bottom;
    if (c.left > 0 && c.top > 0)
        piece.Draw(CUIRect(r.left, r.top, innerLeft, innerTop), q.left, q.top, c.left, c.top);
    if (c.top > 0)
        piece.Draw(CUIRect(innerLeft, r.top, innerRight, innerTop), q.left + c.left, q.top, qw, c.top);
    if (c.right > 0 && c.top > 0)
        piece.Draw(CUIRect(innerRight, r.top, r.right, innerTop), q.right - c.right, q.top, c.right, c.top);
    if (c.left > 0)
        piece.Draw(CUIRect(r.left, innerTop, innerLeft, innerBottom), q.left, q.top + c.top, c.left, qh);
    if (c.right > 0)
        piece.Draw(CUIRect(innerRight, innerTop, r.right, innerBottom), q.right - c.right, q.top + c.top, c.right, qh);
    if (c.left > 0 && c.bottom > 0)
        piece.Draw(CUIRect(r.left, innerBottom, innerLeft, r.bottom), q.left, q.bottom - c.bottom, c.left, c.bottom);
    if (c.bottom > 0)
        piece.Draw(CUIRect(innerLeft, innerBottom, innerRight, r.bottom), q.left + c.left, q.bottom - c.bottom, qw, c.bottom);
    if (c.right > 0 && c.bottom > 0)
        piece.Draw(CUIRect(innerRight, innerBottom, r.right, r.bottom), q.right - c.right, q.bottom - c.bottom, c.right,
                   c.bottom);
    ::SetStretchBltMode(surface, previousMode);
}

// False means that there is no image to draw, whether unnamed or failed to load; true also covers
// a missing manager and an image out of view. The loaded image stays in info for later calls.
bool DrawImage(HDC surface, IDrawResourcesUI* manager, const CUIRect& item, const CUIRect& paint, UIDrawInfo& info)
{
    if (!manager)
        return true;
    if (!info.image) {
        if (info.parsed)
            return false;
        // Set before the load, so that a picture that fails is not looked for again on each paint.
        info.parsed = true;
        if (info.imageString.IsEmpty())
            return false;
        ImageLoadOptions load;
        ParseImageAttributes(info, load);
        info.image = manager->GetOrLoadImage(info.imageName.GetData(),
                                             load.resourceType.IsEmpty() ? nullptr : load.resourceType.GetData(),
                                             load.mask, load.hsl);
        if (!info.image)
            return false;
        if (info.source == CUIRect())
            info.source = CUIRect(0, 0, info.image->width, info.image->height);
    }
    // AlphaBlend fails for a source rectangle that reaches outside its bitmap.
    info.source.right = std::min(info.source.right, info.image->width);
    info.source.bottom = std::min(info.source.bottom, info.image->height);
    // Without a surface the call still loads the image and reports whether there is one.
    if (!surface)
        return true;

    // On a denser monitor the destination offsets are scaled by the density, and the picture is
    // drawn from its copy for that density, with the source and corners scaled into it.
    const DpiScale scale = manager->GetDpiScale();
    const CUIRect dest = scale.Scale(info.dest);
    CUIRect r = item;
    // Offsets count from the item's top left corner and are cut at its far edges: an item from 100
    // to 150 with offsets 10 to 80 gives 110 to 150. An empty dest means the whole item.
    if (!(dest == CUIRect()))
        r = CUIRect(item.left + dest.left, item.top + dest.top, std::min(item.left + dest.right, item.right),
                    std::min(item.top + dest.bottom, item.bottom));
    if (!Overlaps(r, item) || !Overlaps(r, paint))
        return true;

    HBITMAP bitmap = info.image->bitmap;
    CUIRect source = info.source;
    CUIRect corner = info.corner;
    if (!scale.IsIdentity()) {
        // A whole picture stretched over its rectangle is resampled to that rectangle's size at
        // once, so that it is copied pixel for pixel rather than stretched a second time; a
        // rectangle too large to keep a copy of takes the picture's scaled size instead.
        const bool wholeStretched = info.corner == CUIRect() && !info.xtiled && !info.ytiled &&
                                    info.source == CUIRect(0, 0, info.image->width, info.image->height) &&
                                    int64_t(r.GetWidth()) * r.GetHeight() <= kMaxStretchedCopyPixels;
        const CUISize size = wholeStretched ? CUISize(r.GetWidth(), r.GetHeight())
                                            : scale.Scale(CUISize(info.image->width, info.image->height));
        // Bitmap, source and corner change together or not at all: if no copy can be made, the
        // original is drawn with its own unscaled measures.
        if (PrepareScaledImage(*info.image, scale, size)) {
            bitmap = info.image->scaledBitmap;
            source = ScaleInto(info.source, *info.image);
            corner = scale.Scale(info.corner);
        }
    }
    BlitImage(surface, bitmap, r, paint, source, corner, info.image->alpha, info.fade, info.hole, info.xtiled,
              info.ytiled);
    return true;
}

void DrawColor(HDC surface, const CUIRect& rect, uint32_t color)
{
    const uint8_t alpha = static_cast<uint8_t>(color >> 24);
    if (alpha == 0)
        return;
    if (alpha == 0xFF) {
        const RECT area = rect;
        ScopedBrush brush(::CreateSolidBrush(ToColorRef(color)));
        ::FillRect(surface, &area, brush.Get());
        return;
    }
    // One pixel of the colour, stretched and blended. It is premultiplied like every image: a
    // colour byte above its alpha is outside what blending defines (Wine wraps such sums round).
    const DibSection dib = CreateDibSection(surface, 1, 1, RowOrder::TopDown);
    if (!dib.bitmap)
        return;
    // BlitImage has deselected the bitmap by the time this deletes it, as GDI needs.
    ScopedBitmap owner(dib.bitmap);
    const uint8_t rgba[4] = { static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                              static_cast<uint8_t>(color), alpha };
    PremultiplyPixels(rgba, 1, 0, dib.pixels);
    BlitImage(surface, dib.bitmap, rect, rect, CUIRect(0, 0, 1, 1), CUIRect(), true, 255, false, false, false);
}

namespace {

void GradientBands(HDC surface, const RECT& area, uint32_t first, uint32_t second, bool vertical, int steps)
{
    // Rounds steps down to a power of two, held between 2 and 64 bands: 10 steps give k = 3 and 8
    // bands.
    const int k = steps < 4 ? 1 : steps < 8 ? 2 : steps < 16 ? 3 : steps < 32 ? 4 : steps < 64 ? 5 : 6;
    const int bands = 1 << k;
    const int size = vertical ? area.bottom - area.top : area.right - area.left;
    const int edge = vertical ? area.bottom : area.right;
    // Band i takes i parts of first and the rest of second, so band 0 is pure second and, with 8
    // bands, the last has 7/8 of first.
    auto mix = [&](int shift, int i) {
        return ((i * int((first >> shift) & 0xFF)) + ((bands - i) * int((second >> shift) & 0xFF))) / bands;
    };
    for (int i = 0; i < bands; ++i) {
        // Bands run from the far edge backwards. Neighbours compute their shared edge with the
        // same division, so no gap opens; a size of 5 with 8 bands leaves some empty, and those
        // are skipped.
        const int from = edge - size * (i + 1) / bands;
        const int to = edge - size * i / bands;
        if (to <= from)
            continue;
        RECT band = area;
        if (vertical) {
            band.top = from;
            band.bottom = to;
        } else {
            band.left = from;
            band.right = to;
        }
        ScopedBrush brush(::CreateSolidBrush(RGB(mix(16, i), mix(8, i), mix(0, i))));
        ::FillRect(surface, &band, brush.Get());
    }
}

// steps matters only to the band fallback; the platform's fill does not take it.
void Gradient(HDC surface, const RECT& area, uint32_t first, uint32_t second, bool vertical, int steps)
{
    const auto gradientFill = GetPlatformFunctions().gradientFill;
    if (!gradientFill) {
        GradientBands(surface, area, first, second, vertical, steps);
        return;
    }
    auto vertex = [](LONG x, LONG y, uint32_t c) {
        TRIVERTEX v {};
        v.x = x;
        v.y = y;
        // Vertex channels have 16 bits, so the byte goes into the upper half: 0xFF becomes 0xFF00.
        v.Red = static_cast<COLOR16>(((c >> 16) & 0xFF) << 8);
        v.Green = static_cast<COLOR16>(((c >> 8) & 0xFF) << 8);
        v.Blue = static_cast<COLOR16>((c & 0xFF) << 8);
        return v;
    };
    TRIVERTEX vertices[2] = { vertex(area.left, area.top, first), vertex(area.right, area.bottom, second) };
    GRADIENT_RECT mesh { 0, 1 };
    gradientFill(surface, vertices, 2, &mesh, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

} // namespace

void DrawGradient(HDC surface, const CUIRect& rect, uint32_t first, uint32_t second, bool vertical, int steps)
{
    // One opacity serves the whole gradient, the mean of both alphas: 255 and 0 give 127
    // throughout.
    const int opacity = (int(first >> 24) + int(second >> 24)) / 2;
    if (opacity == 0 || rect.GetWidth() <= 0 || rect.GetHeight() <= 0)
        return;
    if (opacity == 255) {
        Gradient(surface, rect, first, second, vertical, steps);
        return;
    }
    ScopedMemoryDC scratch(surface);
    const DibSection dib = CreateDibSection(surface, rect.GetWidth(), rect.GetHeight(), RowOrder::TopDown);
    if (!scratch.Get() || !dib.bitmap)
        return;
    ScopedBitmap owner(dib.bitmap);
    ScopedSelection select(scratch.Get(), dib.bitmap);
    Gradient(scratch.Get(), RECT { 0, 0, rect.GetWidth(), rect.GetHeight() }, first, second, vertical, steps);
    // The alpha format is 0, so the scratch pixels' alpha bytes are ignored and the opacity
    // applies evenly.
    const BLENDFUNCTION blend { AC_SRC_OVER, 0, static_cast<BYTE>(opacity), 0 };
    BlendFunction()(surface, rect.left, rect.top, rect.GetWidth(), rect.GetHeight(), scratch.Get(), 0, 0, rect.GetWidth(),
                    rect.GetHeight(), blend);
}

// Stretches the source to the destination's size, copies the destination beside it, mixes the two
// in memory and writes the result back. Returns FALSE without drawing when a scratch object cannot
// be made, which includes a size that is not positive.
BOOL WINAPI SoftAlphaBlend(HDC destination, int dx, int dy, int dw, int dh, HDC source, int sx, int sy, int sw, int sh,
                           BLENDFUNCTION blend)
{
    ScopedMemoryDC sourceCopy(destination), destinationCopy(destination);
    const DibSection src = CreateDibSection(destination, dw, dh, RowOrder::TopDown);
    const DibSection dst = CreateDibSection(destination, dw, dh, RowOrder::TopDown);
    ScopedBitmap srcOwner(src.bitmap), dstOwner(dst.bitmap);
    if (!sourceCopy.Get() || !destinationCopy.Get() || !src.bitmap || !dst.bitmap)
        return FALSE;
    ScopedSelection selectSource(sourceCopy.Get(), src.bitmap);
    ScopedSelection selectDestination(destinationCopy.Get(), dst.bitmap);
    ::StretchBlt(sourceCopy.Get(), 0, 0, dw, dh, source, sx, sy, sw, sh, SRCCOPY);
    ::BitBlt(destinationCopy.Get(), 0, 0, dw, dh, destination, dx, dy, SRCCOPY);
    ::GdiFlush();
    // GdiFlush has to come before the direct pixel access, because GDI may still hold the two
    // copies in its batch.
    const size_t pixels = size_t(dw) * size_t(dh);
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* s = src.pixels + i * 4;
        uint8_t* d = dst.pixels + i * 4;
        // Without per-pixel alpha the source counts as opaque, as for the platform's operation. With
        // it, the source's colours are already multiplied by its alpha (every image is stored
        // premultiplied), so only the constant fade scales them; the destination keeps 1 - x.
        const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
        const double fade = double(blend.SourceConstantAlpha) / 255.0;
        // x is the share the source covers. For an opaque source with a fade of 128 it is about
        // 0.502, so 200 over 100 gives 100.4 + 49.8, stored as 150.
        const double sourceAlpha = perPixel ? double(s[3]) / 255.0 : 1.0;
        const double x = std::max(0.0, fade * sourceAlpha);
        const double sourceScale = perPixel ? fade : x;
        for (int channel = 0; channel < 3; ++channel)
            d[channel] = static_cast<uint8_t>(std::min(255.0, double(s[channel]) * sourceScale + double(d[channel]) * (1.0 - x)));
        d[3] = 0;
    }
    ::BitBlt(destination, dx, dy, dw, dh, destinationCopy.Get(), 0, 0, SRCCOPY);
    return TRUE;
}

} // namespace SkinUI
