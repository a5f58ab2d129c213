#pragma once
// What every font of the framework shares, whatever the system's locale.
//
// The quality every font is made with. Outline fonts are drawn smoothed: the
// platform's default leaves small CJK texts to a font's two-colour bitmap strikes, which lose
// strokes at 12 pixels. Grey smoothing rather than sub-pixel colour, because the window is also
// drawn into 32-bit off-screen bitmaps and layered windows, where colour fringes would show on
// any background that is not the one the text was smoothed against. Bitmap-only fonts ignore it.

#include <windows.h>

namespace SkinUI {

constexpr BYTE kSmoothedQuality = ANTIALIASED_QUALITY;

// The height in pixels of the default font (texts without a font of their own): the platform's
// default GUI font as a Chinese system makes it, 9 points at 96 DPI. The window's texts are
// Chinese and the skins are laid out for that height; a Western system's default GUI font is
// 8 points, which would shrink those texts and place them differently.
constexpr LONG kDefaultFontHeight = 12;

} // namespace SkinUI
