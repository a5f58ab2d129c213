#pragma once

#include "ui/core/CUIRect.h"

#include <windows.h>

#include <cstdint>

namespace SkinUI {

class IDrawResourcesUI;

// The platform's text-format style bits the framework uses.
namespace TextStyle {
constexpr UINT Center = DT_CENTER;          // 0x1
constexpr UINT Right = DT_RIGHT;            // 0x2
constexpr UINT VCenter = DT_VCENTER;        // 0x4
constexpr UINT Bottom = DT_BOTTOM;          // 0x8
constexpr UINT WordBreak = DT_WORDBREAK;    // 0x10
constexpr UINT SingleLine = DT_SINGLELINE;  // 0x20
constexpr UINT CalcRect = DT_CALCRECT;      // 0x400
constexpr UINT NoPrefix = DT_NOPREFIX;      // 0x800
constexpr UINT EndEllipsis = DT_END_ELLIPSIS; // 0x8000
} // namespace TextStyle

// Draws `text` in one font (the manager's font `fontIndex`, the default for -1 or an unknown one)
// and colour, transparently, after expanding its language tokens. '&' is shown as itself. With
// CalcRect nothing is drawn and `rect` receives the measured size.
void DrawPlainText(HDC surface, IDrawResourcesUI* manager, CUIRect& rect, const char* text, uint32_t color, int fontIndex,
                   UINT style);

} // namespace SkinUI
