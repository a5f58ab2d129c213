#pragma once
// Bitmaps made in memory and registered with a manager under a name, for the image layers of the
// controls: solid colours, and strips of equal slices in different colours. Windows only.

#include "ui/manager/CUIManager.h"
#include "ui/platform/DibSection.h"

#include <cstdint>
#include <vector>

namespace testutil {

// Registers an opaque image of `slices` vertical strips of equal width, one colour (0xRRGGBB) each.
inline void AddStripImage(SkinUI::CUIManager& manager, const char* name, int width, int height,
                          const std::vector<uint32_t>& colours)
{
    const SkinUI::DibSection dib = SkinUI::CreateDibSection(nullptr, width, height, SkinUI::RowOrder::TopDown);
    const int slice = width / int(colours.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colours[std::min(size_t(x / slice), colours.size() - 1)];
            uint8_t* p = dib.pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            p[0] = uint8_t(c);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c >> 16);
            p[3] = 0xFF;
        }
    manager.AddImage(name, dib.bitmap, width, height, false);
}

inline void AddSolidImage(SkinUI::CUIManager& manager, const char* name, int width, int height, uint32_t colour)
{
    AddStripImage(manager, name, width, height, { colour });
}

} // namespace testutil
