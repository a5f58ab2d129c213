#pragma once
// The copy of a skin picture that a denser monitor shows: the picture resized once per density
// with a smoothing filter, so that it is copied pixel for pixel into a control of the scaled size
// instead of being stretched (and blurred or blocked) at every paint.

#include "ui/core/DpiScale.h"
#include "ui/core/CUIString.h"
#include "ui/render/UIResources.h"

namespace SkinUI {

// Makes sure `image` holds its copy for `scale` (nothing at the base density): `size` pixels made
// from the picture, unless the skin gave a picture for this density, which is kept whatever size is
// asked for. False when none can be made (no pixels to read, no memory): the picture is then
// stretched as it is.
bool PrepareScaledImage(UIImageInfo& image, const DpiScale& scale, CUISize size);

// Gives `image` a copy for the density, taken from the skin (a larger entry) when `fromSkin`; the
// image owns `bitmap` from here on, and a copy it held before is released.
void SetScaledImage(UIImageInfo& image, HBITMAP bitmap, int width, int height, int dpi, bool fromSkin);

// The name of the larger entry of an image for a density: "@" and the percentage before the
// extension of the file name ("button.png" at 150 % is "button@150.png", "img/bar" is
// "img/bar@150"). Empty at the base density.
CUIString DensityVariantName(const char* name, const DpiScale& scale);

} // namespace SkinUI
