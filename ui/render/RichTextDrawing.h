#pragma once

#include "ui/core/CUIRect.h"
#include "ui/core/CUIString.h"

#include <windows.h>

#include <cstdint>

namespace SkinUI {

class IDrawResourcesUI;

// Lays out and draws a rich text in `rect`: tags for links {a arg}…{/a}, bold {b}, underline {u},
// italic {i}, images {i name}, fonts {f n} or {f face size style}, colours {c #rrggbb},
// paragraphs {p n}, line ends {n}, moves {x n} and {y n}, selection {s} and raw text {r}…{/r}, in
// either bracket form. `linkCount` is the capacity of the link arrays on entry (which hold the
// previous drawing's links, to find the one under the pointer) and the number filled on return.
// With TextStyle::CalcRect nothing is drawn and `rect` shrinks to the text.
void DrawRichText(HDC surface, IDrawResourcesUI* manager, CUIRect& rect, const char* text, uint32_t color, CUIRect* links,
                  CUIString* linkArguments, int& linkCount, UINT style);

} // namespace SkinUI
