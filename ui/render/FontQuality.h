#pragma once
// The quality every font of the framework is made with. Outline fonts are drawn smoothed: the
// platform's default leaves small CJK texts to a font's two-colour bitmap strikes, which lose
// strokes at 12 pixels. Grey smoothing rather than sub-pixel colour, because the window is also
// drawn into 32-bit off-screen bitmaps and layered windows, where colour fringes would show on
// any background that is not the one the text was smoothed against. Bitmap-only fonts ignore it.

#include <windows.h>

namespace SkinUI {

constexpr BYTE kSmoothedQuality = ANTIALIASED_QUALITY;

} // namespace SkinUI
