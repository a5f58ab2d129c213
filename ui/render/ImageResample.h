#pragma once
// Resizing a picture for a denser monitor: each axis on its own, bilinear where the picture grows
// (a smooth edge instead of doubled pixels) and averaging every covered source pixel by its share
// where it shrinks (no pixel is skipped, so thin lines stay visible).

#include <cstdint>
#include <vector>

namespace SkinUI {

// `pixels` holds width × height pixels of four bytes each, row after row (either row order: the
// result keeps it). The channels are treated alike, so premultiplied pixels stay premultiplied
// (no colour byte ends above its alpha byte). Returns targetWidth × targetHeight pixels; a target
// of the picture's own size is an exact copy, and an empty picture or target gives no pixels.
std::vector<uint8_t> ResamplePixels(const uint8_t* pixels, int width, int height, int targetWidth, int targetHeight);

} // namespace SkinUI
