#pragma once

#include "ui/core/CUIRect.h"
#include "ui/core/CUIString.h"

#include <cstdint>

namespace SkinUI {

struct UIImageInfo;

// What a control keeps for one image attribute string: the string, what parsing found in it and
// the image it names, loaded once per setting.
struct UIDrawInfo {
    CUIString imageString;
    CUIString imageName;   // set when parsed
    bool parsed = false;   // parsed once, successfully or not
    UIImageInfo* image = nullptr; // owned by the manager's image table
    CUIRect dest;          // offsets from the control's top-left corner; all 0: the whole control
    CUIRect source;        // in image pixels; all 0 until loading: the whole image
    CUIRect corner;        // left, top, right and bottom borders that are not stretched
    uint8_t fade = 255;
    bool hole = false;
    bool xtiled = false;
    bool ytiled = false;

    void Clear();
};

// What only the first load of an image name needs.
struct ImageLoadOptions {
    CUIString resourceType; // set when `res` was given
    uint32_t mask = 0;
    bool hsl = false;
};

// Parses `info.imageString` into `info` (image name, rectangles, fade, flags) and `load`. A string
// without any key='value' pair names the image directly, spaces and all.
void ParseImageAttributes(UIDrawInfo& info, ImageLoadOptions& load);

} // namespace SkinUI
