/*
 * Draws or measures a text in a single font: language tokens are expanded in a copy, the result is
 * converted to wide characters for DrawTextW, and the surface gets its previous text colour and
 * background mode back afterwards.
 */
#include "TextDrawing.h"

#include "common/TextEncoding.h"
#include "ui/render/IDrawResourcesUI.h"
#include "ui/platform/ScopedGdi.h"
#include "ui/render/ColorRef.h"

#include <string>

namespace SkinUI {

void DrawPlainText(HDC surface, IDrawResourcesUI* manager, CUIRect& rect, const char* text, uint32_t color, int fontIndex,
                   UINT style)
{
    if (!text || !manager || !surface)
        return;
    CUIString expanded(text);
    manager->ExpandTextTokens(expanded);
    const int previousMode = ::SetBkMode(surface, TRANSPARENT);
    const COLORREF previousColor = ::SetTextColor(surface, ToColorRef(color));
    {
        ScopedSelection font(surface, manager->GetFont(fontIndex));
        // DrawTextW works on a copy, so the caller's rectangle changes only when measuring.
        RECT area = rect;
        const std::wstring wide = text::WideText(std::string_view(expanded.GetData(), size_t(expanded.GetLength())));
        ::DrawTextW(surface, wide.c_str(), static_cast<int>(wide.size()), &area, style | TextStyle::NoPrefix);
        if (style & TextStyle::CalcRect)
            rect = area;
    }
    ::SetTextColor(surface, previousColor);
    ::SetBkMode(surface, previousMode);
}

} // namespace SkinUI
