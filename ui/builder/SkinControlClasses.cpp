/*
 * Turns an element name from a skin into a new control. A constant table pairs each name with a
 * factory and a way of comparing, and a lookup walks it from the top until the first matching row
 * decides the answer. The result keeps a name without a row apart from a name whose row has no
 * factory, so the caller can tell the two apart.
 */
#include "SkinControlClasses.h"

#include "ui/controls/CButtonUI.h"
#include "ui/core/AsciiCase.h"
#include "ui/controls/CContainerUI.h"
#include "ui/controls/CControlUI.h"
#include "ui/controls/CEditUI.h"
#include "ui/controls/CHorizontalLayoutUI.h"
#include "ui/controls/CLabelUI.h"
#include "ui/controls/CProgressUI.h"
#include "ui/controls/CScrollBarUI.h"
#include "ui/controls/CTextUI.h"
#include "ui/controls/CVerticalLayoutUI.h"

#include <cstring>

namespace SkinUI {

namespace {

using Factory = CControlUI* (*)();

// Each instantiation has the same signature whatever the control class, which lets the table hold
// plain function pointers. The object comes from `new`, so whoever receives the pointer must see
// to its deletion.
template <typename Control>
CControlUI* Make()
{
    return new Control;
}

enum class Match { AnyCase, Exact };

struct ClassRow {
    const char* element;
    Factory factory; // null: the kind exists in the skin vocabulary but not in this build
    Match match;
};

// Every element name of the skin vocabulary. The rows without a factory are kinds the installer
// never uses and that are not built here.
constexpr ClassRow kClasses[] = {
    { "Control", Make<CControlUI>, Match::AnyCase },
    { "Container", Make<CContainerUI>, Match::AnyCase },
    { "VerticalLayout", Make<CVerticalLayoutUI>, Match::AnyCase },
    { "HorizontalLayout", Make<CHorizontalLayoutUI>, Match::AnyCase },
    { "Label", Make<CLabelUI>, Match::AnyCase },
    { "Text", Make<CTextUI>, Match::AnyCase },
    { "Button", Make<CButtonUI>, Match::AnyCase },
    { "Progress", Make<CProgressUI>, Match::AnyCase },
    { "Edit", Make<CEditUI>, Match::AnyCase },
    { "ScrollBar", Make<CScrollBarUI>, Match::AnyCase },
    { "Option", nullptr, Match::AnyCase },
    { "CheckBox", nullptr, Match::AnyCase },
    { "Slider", nullptr, Match::AnyCase },
    { "Combo", nullptr, Match::AnyCase },
    { "List", nullptr, Match::AnyCase },
    { "ListHeader", nullptr, Match::AnyCase },
    { "ListHeaderItem", nullptr, Match::AnyCase },
    { "ListTextElement", nullptr, Match::AnyCase },
    { "ListLabelElement", nullptr, Match::AnyCase },
    { "ListContainerElement", nullptr, Match::AnyCase },
    { "TabLayout", nullptr, Match::AnyCase },
    { "TileLayout", nullptr, Match::AnyCase },
    { "ChildLayout", nullptr, Match::AnyCase },
    { "RichEdit", nullptr, Match::AnyCase },
    { "DateTime", nullptr, Match::AnyCase },
    { "TreeView", nullptr, Match::AnyCase },
    { "TreeNode", nullptr, Match::AnyCase },
    { "ActiveX", nullptr, Match::AnyCase },
    { "WebBrowser", nullptr, Match::AnyCase },
    { "GifAnim", nullptr, Match::Exact },
};

} // namespace

SkinClassLookup CreateSkinControl(const char* elementName)
{
    SkinClassLookup lookup;
    // `elementName` can reach the strcmp of an Exact row, so it must point to a string and not be
    // null.
    for (const ClassRow& row : kClasses) {
        const bool matches = row.match == Match::Exact ? std::strcmp(row.element, elementName) == 0
                                                       : EqualsIgnoringAsciiCase(row.element, elementName);
        if (!matches)
            continue;
        lookup.known = true;
        // For example "button" matches the Button row and gives `known` with a new control,
        // "Slider" gives `known` with null, and "gifanim" matches no row, so `known` stays false.
        lookup.control = row.factory ? row.factory() : nullptr;
        return lookup;
    }
    return lookup;
}

} // namespace SkinUI
