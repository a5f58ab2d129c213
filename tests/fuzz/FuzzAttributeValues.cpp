// Control attribute values from untrusted bytes: every parser stops at the value's end, and the
// numbers they produce go through the floating placement without overflowing.
#include "ui/controls/AttributeValues.h"
#include "ui/controls/LayoutRules.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace SkinUI;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* value = text.c_str();

    (void)ParseBool(value);
    (void)ParseInt(value);
    (void)ParseColor(value, ColorLead::HashOnly);
    (void)ParseColor(value, ColorLead::SkipBlanks);
    (void)HasComma(value);
    const CUIRect rect = ParseRect(value);
    const CUISize pair = ParseSizePair(value);
    const UIDoubleQuad quad = ParseDoubleList(value);
    const UIFloatAnchors anchors { quad.values[0], quad.values[1], quad.values[2], quad.values[3] };
    const CUIRect placed = FloatingRect(UIPoint { rect.left, rect.top }, pair, anchors, rect.right, rect.bottom);
    (void)FloatingFromRect(placed, anchors, rect.right, rect.bottom);

    int pairs = 0;
    ForEachAttributePair(
        value,
        [](void* context, const char* name, const char* pairValue) {
            ++*static_cast<int*>(context);
            (void)ParseRect(name);
            (void)ParseRect(pairValue);
        },
        &pairs);
    return 0;
}
