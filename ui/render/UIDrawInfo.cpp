/*
 * Turns an image description such as file='a.png' fade='128' into the fields of a UIDrawInfo and
 * the options for loading the picture. ParseImageAttributes walks the string pair by pair and
 * hands each non-empty value to Apply, which picks the field by its key. Parsing stops at the
 * first malformed spot, and the pairs read before it stay applied.
 */
#include "UIDrawInfo.h"

#include "common/TextEncoding.h"
#include "ui/core/ValueFormats.h"

#include <cstring>

namespace SkinUI {

namespace {

bool IsSpace(char c) { return static_cast<unsigned char>(c) >= 0x01 && static_cast<unsigned char>(c) <= 0x20; }

const char* SkipSpaces(const char* p)
{
    while (IsSpace(*p))
        ++p;
    return p;
}

// Unknown keys are ignored. A later pair with the same key overwrites the earlier one, and since
// file and res both set imageName, the last of them gives the name.
void Apply(const CUIString& key, const CUIString& value, UIDrawInfo& info, ImageLoadOptions& load, CUIString& resourceType,
           bool& fromResource)
{
    const char* v = value.GetData();
    if (key == "file") {
        info.imageName = value;
    } else if (key == "res") {
        info.imageName = value;
        fromResource = true;
    } else if (key == "restype") {
        resourceType = value;
    } else if (key == "dest") {
        info.dest = ParseRect(v);
    } else if (key == "source") {
        info.source = ParseRect(v);
    } else if (key == "corner") {
        info.corner = ParseRect(v);
    } else if (key == "mask") {
        load.mask = ParseColor(v);
    } else if (key == "fade") {
        info.fade = static_cast<uint8_t>(ParseInt(v)); // only the low 8 bits count
    } else if (key == "hole") {
        info.hole = ParseBool(v);
    } else if (key == "xtiled") {
        info.xtiled = ParseBool(v);
    } else if (key == "ytiled") {
        info.ytiled = ParseBool(v);
    } else if (key == "hsl") {
        load.hsl = ParseBool(v);
    }
}

} // namespace

void UIDrawInfo::Clear()
{
    imageString.Empty();
    imageName.Empty();
    parsed = false;
    image = nullptr;
    dest = source = corner = CUIRect();
    fade = 255;
    hole = xtiled = ytiled = false;
}

void ParseImageAttributes(UIDrawInfo& info, ImageLoadOptions& load)
{
    // A plain name such as button.png has no '=' after its first word, so the loop stops at once
    // and the whole string remains the name.
    info.imageName = info.imageString;
    CUIString resourceType;
    bool fromResource = false;
    const char* p = info.imageString.GetData();
    while (*p != '\0') {
        p = SkipSpaces(p);
        const char* keyStart = p;
        while (*p != '\0' && *p != '=' && !IsSpace(*p) && static_cast<unsigned char>(*p) < 0x80)
            ++p;
        const CUIString key(keyStart, static_cast<int>(p - keyStart));
        p = SkipSpaces(p);
        if (*p != '=')
            break;
        p = SkipSpaces(p + 1);
        if (*p != '\'')
            break;
        const char* valueStart = ++p;
        while (*p != '\0' && *p != '\'')
            p += text::CharLength(p);
        if (*p != '\'')
            break;
        const CUIString value(valueStart, static_cast<int>(p - valueStart));
        ++p; // the closing apostrophe
        if (!value.IsEmpty())
            Apply(key, value, info, load, resourceType, fromResource);
        // Pairs are separated by spaces; anything else after a value ends the string.
        if (*p != ' ' || p[1] == '\0')
            break;
    }
    // Decided after the loop, so that restype may come before or after res; without res it is
    // dropped.
    load.resourceType = fromResource ? resourceType : CUIString();
}

} // namespace SkinUI
