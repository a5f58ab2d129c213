/*
 * Turns skin text into control state. ApplyAttributeText splits a list into pairs and sends each
 * one through the virtual SetAttribute, so a derived class that overrides it sees a pair first and
 * passes on the names it does not handle. SetAttribute parses the value and calls the matching
 * setter; names it does not know go to m_extraAttributes, where GetExtraAttribute finds them. The
 * colour and border setters store their value and ask for a repaint through Invalidate. The image
 * setters share SetImageRecord, which resets a record so that its image is loaded again.
 */
#include "ui/controls/AttributeValues.h"
#include "ui/controls/CControlUI.h"

#include "ui/manager/CUIManager.h"

#include <cstring>

namespace SkinUI {

namespace {

bool Is(const char* name, const char* expected)
{
    return std::strcmp(name, expected) == 0;
}

// Subtracts in 64 bits and clamps, because skin values can lie far enough apart to overflow 32
// bits: 2147483647 minus -1 is 2147483648, which comes back as INT32_MAX.
int32_t Difference(int32_t high, int32_t low)
{
    const int64_t difference = int64_t(high) - low;
    return difference > INT32_MAX ? INT32_MAX : (difference < INT32_MIN ? INT32_MIN : static_cast<int32_t>(difference));
}

// Callback for ForEachAttributePair. `control` must be the CControlUI pointer given to that call,
// since the cast cannot check it.
void ApplyPair(void* control, const char* name, const char* value)
{
    static_cast<CControlUI*>(control)->SetAttribute(name, value);
}

} // namespace

// Names are compared exactly, including case, and the first match wins. Neither `name` nor `value`
// may be null here: both are read without a test.
void CControlUI::SetAttribute(const char* name, const char* value)
{
    if (Is(name, "pos")) {
        // The four numbers are edges, not a size: left 10, top 20, right 110, bottom 50 give the
        // offset (10, 20), the width 100 and the height 30.
        const CUIRect rect = ParseRect(value);
        SetFixedOffset(UIPoint { rect.left, rect.top });
        // A negative difference is ignored by the setters and leaves that size as it was.
        SetFixedWidth(Difference(rect.right, rect.left));
        SetFixedHeight(Difference(rect.bottom, rect.top));
    } else if (Is(name, "padding")) {
        SetPadding(ParseRect(value));
    } else if (Is(name, "bkcolor") || Is(name, "bkcolor1")) {
        SetBkColor(ParseColor(value, ColorLead::SkipBlanks));
    } else if (Is(name, "bkcolor2")) {
        SetBkColor2(ParseColor(value, ColorLead::SkipBlanks));
    } else if (Is(name, "bkcolor3")) {
        SetBkColor3(ParseColor(value, ColorLead::SkipBlanks));
    } else if (Is(name, "bordercolor")) {
        SetBorderColor(ParseColor(value));
    } else if (Is(name, "focusbordercolor")) {
        SetFocusBorderColor(ParseColor(value));
    } else if (Is(name, "colorhsl")) {
        SetColorHSL(ParseBool(value));
    } else if (Is(name, "bordersize")) {
        // The comma alone chooses the overload: "2" sets four equal sides, while a list with
        // commas gives each side its own width.
        if (HasComma(value)) {
            SetBorderSize(ParseRect(value));
        } else {
            SetBorderSize(ParseInt(value));
        }
    } else if (Is(name, "borderstyle")) {
        SetBorderStyle(ParseInt(value));
    } else if (Is(name, "borderround")) {
        SetBorderRound(ParseSizePair(value));
    } else if (Is(name, "bkimage")) {
        SetBkImage(value);
    } else if (Is(name, "width")) {
        SetFixedWidth(ParseInt(value));
    } else if (Is(name, "height")) {
        SetFixedHeight(ParseInt(value));
    } else if (Is(name, "minwidth")) {
        SetMinWidth(ParseInt(value));
    } else if (Is(name, "minheight")) {
        SetMinHeight(ParseInt(value));
    } else if (Is(name, "maxwidth")) {
        SetMaxWidth(ParseInt(value));
    } else if (Is(name, "maxheight")) {
        SetMaxHeight(ParseInt(value));
    } else if (Is(name, "name")) {
        SetName(value);
    } else if (Is(name, "text")) {
        SetText(value);
    } else if (Is(name, "tooltip")) {
        SetToolTip(value);
    } else if (Is(name, "userdata")) {
        SetUserData(value);
    } else if (Is(name, "tag")) {
        SetTag(ParseInt(value));
    } else if (Is(name, "enabled")) {
        SetEnabled(ParseBool(value));
    } else if (Is(name, "mouse")) {
        SetMouseEnabled(ParseBool(value));
    } else if (Is(name, "keyboard")) {
        SetKeyboardEnabled(ParseBool(value));
    } else if (Is(name, "visible")) {
        SetVisible(ParseBool(value));
    } else if (Is(name, "float")) {
        // A list sets the anchors and also turns floating on. A plain boolean only switches
        // floating and leaves the anchors as they were.
        if (HasComma(value)) {
            const UIDoubleQuad quad = ParseDoubleList(value);
            SetFloatAnchors(UIFloatAnchors { quad.values[0], quad.values[1], quad.values[2], quad.values[3] });
            SetFloating(true);
        } else {
            SetFloating(ParseBool(value));
        }
    } else if (Is(name, "shortcut")) {
        // Only the first byte counts. An empty value yields its terminating 0, the same value a
        // control starts with.
        SetShortcut(value[0]);
    } else if (Is(name, "menu")) {
        SetMenuEnabled(ParseBool(value));
    } else if (Is(name, "virtualwnd")) {
        SetVirtualWindow(value);
    } else {
        AddExtraAttribute(name, value);
    }
}

void CControlUI::ApplyAttributeText(const char* list)
{
    ForEachAttributePair(list, ApplyPair, this);
}

void CControlUI::AddExtraAttribute(const char* name, const char* value)
{
    // Empty names and values are dropped, so a non-null result of GetExtraAttribute is a non-empty
    // string.
    if (name == nullptr || value == nullptr || name[0] == '\0' || value[0] == '\0') {
        return;
    }
    // The first value given for a name is kept.
    if (m_extraAttributes.Find(name, false) != nullptr) {
        return;
    }
    // The map holds a bare pointer, so the string belongs to the control from here on. The
    // duplicate test above must stay before this allocation, or a repeated name would create a
    // second string.
    m_extraAttributes.Insert(name, new CUIString(value));
}

// The returned pointer refers to the text inside the stored string, so a caller must not free it
// or keep it beyond the life of that entry.
const char* CControlUI::GetExtraAttribute(const char* name) const
{
    const CUIString* value = static_cast<const CUIString*>(m_extraAttributes.Find(name, false));
    return value != nullptr ? value->GetData() : nullptr;
}

namespace {

// Stores `value` in `field`; true when it changed.
bool Store(uint32_t& field, uint32_t value)
{
    if (field == value) {
        return false;
    }
    field = value;
    return true;
}

} // namespace

// An equal colour causes no repaint, so setting the same value again and again costs only a
// comparison. The other colour setters work the same way.
void CControlUI::SetBkColor(uint32_t color)
{
    if (Store(m_bkColor, color)) {
        Invalidate();
    }
}

void CControlUI::SetBkColor2(uint32_t color)
{
    if (Store(m_bkColor2, color)) {
        Invalidate();
    }
}

void CControlUI::SetBkColor3(uint32_t color)
{
    if (Store(m_bkColor3, color)) {
        Invalidate();
    }
}

void CControlUI::SetBorderColor(uint32_t color)
{
    if (Store(m_borderColor, color)) {
        Invalidate();
    }
}

void CControlUI::SetFocusBorderColor(uint32_t color)
{
    if (Store(m_focusBorderColor, color)) {
        Invalidate();
    }
}

void CControlUI::SetColorHSL(bool adjust)
{
    if (m_colorHSL == adjust) {
        return;
    }
    m_colorHSL = adjust;
    Invalidate();
}

// The widths are kept as skin lengths; PaintBorder scales them by the density. Unlike the colour
// setters, the border setters repaint without comparing first.
void CControlUI::SetBorderSize(int32_t size)
{
    m_borderSize = CUIRect(size, size, size, size);
    Invalidate();
}

void CControlUI::SetBorderSize(const CUIRect& sizes)
{
    m_borderSize = sizes;
    Invalidate();
}

void CControlUI::SetBorderStyle(int32_t style)
{
    m_borderStyle = style;
    Invalidate();
}

void CControlUI::SetBorderRound(CUISize round)
{
    m_borderRound = round;
    Invalidate();
}

bool CControlUI::SetImageRecord(UIDrawInfo& record, const char* image)
{
    if (image == nullptr) {
        image = "";
    }
    // The string alone is not enough to skip the work: a record whose image was never loaded, or
    // failed to load, must pass through again so that setting the same string retries it.
    if (record.imageString == image && record.image != nullptr) {
        return false;
    }
    record.Clear();
    record.imageString = image;
    return true;
}

void CControlUI::SetBkImage(const char* image)
{
    if (!SetImageRecord(m_bkImage, image)) {
        return;
    }
    // With no surface this only parses the record and loads the image, which must happen now
    // because the image's dimensions are read just below.
    PaintImage(nullptr, m_bkImage);
    // A floating control without a size of its own takes its background image's size.
    if (m_floating && m_fixedSize.cx == 0 && m_fixedSize.cy == 0 && m_bkImage.image != nullptr) {
        // A 120 by 40 image gives the fixed size 120 by 40. If either the width or the height is
        // already non-zero, both stay as they are.
        m_fixedSize = CUISize(m_bkImage.image->width, m_bkImage.image->height);
    }
    Invalidate();
}

// Nothing is loaded here, unlike in SetBkImage: no size depends on this image, so it can wait
// until something paints the record.
void CControlUI::SetForeImage(const char* image)
{
    if (SetImageRecord(m_foreImage, image)) {
        Invalidate();
    }
}

} // namespace SkinUI
