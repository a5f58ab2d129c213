/*
 * Draws a piece of text in one of three ways: with effects, as rich text or as plain text. Skin
 * attributes arrive as strings in SetAttribute, which parses them and mostly passes them to the
 * setters; these store the value and request a repaint. PaintText later reads the stored fields,
 * fills in missing colours from the manager and picks the way of drawing. For effects a UTF-16
 * copy of the text is held beside the GBK text and is refreshed only while effects are on.
 */
#include "CLabelUI.h"

#include "common/TextEncoding.h"
#include "ui/controls/AttributeValues.h"
#include "ui/manager/CUIManager.h"
#include "ui/render/RichTextDrawing.h"
#include "ui/render/TextDrawing.h"

#include <cstdlib>
#include <cstring>

namespace SkinUI {

namespace {

bool Contains(const char* value, const char* word) { return std::strstr(value, word) != nullptr; }

} // namespace

CLabelUI::CLabelUI() = default;

CLabelUI::~CLabelUI() { StopGdiPlus(m_gdiplusToken); }

const char* CLabelUI::ClassName() const { return "LabelUI"; }

void* CLabelUI::FindInterface(const char* name)
{
    if (std::strcmp(name, "Label") == 0)
        return this;
    return CControlUI::FindInterface(name);
}

// The wide copy follows the text only while effects are on; SetEffectEnabled rebuilds it when they
// are switched on later.
void CLabelUI::SetText(const char* text)
{
    CControlUI::SetText(text);
    if (m_effectEnabled)
        RebuildWideText();
}

void CLabelUI::RebuildWideText()
{
    // The text is GBK whatever the system's code page, so it is read as code page 936.
    m_wideText = text::WideText(std::string_view(m_text.GetData(), size_t(m_text.GetLength())));
}

// Focus events end here: they set the flag and are not passed to CControlUI.
void CLabelUI::HandleEvent(UIEvent& event)
{
    if (event.type == EventSetFocus) {
        m_focused = true;
        return;
    }
    if (event.type == EventKillFocus) {
        m_focused = false;
        return;
    }
    CControlUI::HandleEvent(event);
}

// Names not matched here go on to CControlUI, so a name handled in this chain hides a base
// attribute of the same name.
void CLabelUI::SetAttribute(const char* name, const char* value)
{
    if (std::strcmp(name, "align") == 0) {
        // Substring tests in this order, so "centerright" ends up right-aligned; words such as
        // "wrap" or "top" match none of them and change nothing.
        if (Contains(value, "left"))
            m_textStyle &= ~(DT_CENTER | DT_RIGHT | DT_SINGLELINE);
        if (Contains(value, "center")) {
            m_textStyle &= ~DT_RIGHT;
            m_textStyle |= DT_CENTER;
        }
        if (Contains(value, "right")) {
            m_textStyle &= ~(DT_CENTER | DT_SINGLELINE);
            m_textStyle |= DT_RIGHT;
        }
    } else if (std::strcmp(name, "valign") == 0) {
        // DT_TOP is zero: top alignment is simply the absence of the other two bits.
        if (Contains(value, "top")) {
            m_textStyle &= ~(DT_VCENTER | DT_BOTTOM);
            m_textStyle |= DT_SINGLELINE;
        }
        // DT_VCENTER and DT_BOTTOM work only together with DT_SINGLELINE, so both branches add it.
        if (Contains(value, "vcenter")) {
            m_textStyle &= ~DT_BOTTOM;
            m_textStyle |= DT_VCENTER | DT_SINGLELINE;
        }
        if (Contains(value, "bottom")) {
            m_textStyle &= ~DT_VCENTER;
            m_textStyle |= DT_BOTTOM | DT_SINGLELINE;
        }
    } else if (std::strcmp(name, "endellipsis") == 0) {
        if (ParseBool(value))
            m_textStyle |= DT_END_ELLIPSIS;
        else
            m_textStyle &= ~DT_END_ELLIPSIS;
    } else if (std::strcmp(name, "font") == 0) {
        SetFont(ParseInt(value));
    } else if (std::strcmp(name, "textcolor") == 0) {
        SetTextColor(ParseColor(value));
    } else if (std::strcmp(name, "disabledtextcolor") == 0) {
        SetDisabledTextColor(ParseColor(value));
    } else if (std::strcmp(name, "textpadding") == 0) {
        SetTextPadding(ParseRect(value));
    } else if (std::strcmp(name, "showhtml") == 0) {
        SetShowHtml(ParseBool(value));
    } else if (std::strcmp(name, "enabledeffect") == 0) {
        SetEffectEnabled(ParseBool(value));
    } else if (std::strcmp(name, "enabledluminous") == 0) {
        SetLuminousEnabled(ParseBool(value));
    } else if (std::strcmp(name, "luminousfuzzy") == 0) {
        const double fuzzy = std::strtod(value, nullptr);
        // strtod gives 0 for a value that is not a number. Such a value, like zero or a negative
        // one, leaves the current setting unchanged.
        if (fuzzy >= 0.0001)
            SetLuminousFuzzy(float(fuzzy));
    } else if (std::strcmp(name, "gradientangle") == 0) {
        SetGradientAngle(ParseInt(value));
    } else if (std::strcmp(name, "enabledstroke") == 0) {
        SetStrokeEnabled(ParseBool(value));
    } else if (std::strcmp(name, "enabledshadow") == 0) {
        SetShadowEnabled(ParseBool(value));
    } else if (std::strcmp(name, "gradientlength") == 0) {
        SetGradientLength(ParseInt(value));
    } else if (std::strcmp(name, "shadowoffset") == 0) {
        // The first number of the pair is the distance, the second the angle in degrees.
        const CUISize pair = ParseSizePair(value);
        SetShadowOffset(pair.cx, pair.cy);
    } else if (std::strcmp(name, "textcolor1") == 0) {
        SetTextColor1(ParseColor(value));
    } else if (std::strcmp(name, "textshadowcolora") == 0) {
        SetShadowColorA(ParseColor(value));
    } else if (std::strcmp(name, "textshadowcolorb") == 0) {
        SetShadowColorB(ParseColor(value));
    } else if (std::strcmp(name, "strokecolor") == 0) {
        SetStrokeColor(ParseColor(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

// A fixed height leaves the measuring to CControlUI. Otherwise the height is that of the font plus
// the scaled extra: a font 16 high and an extra that scales to 6 give 22. Without a manager or a
// known font only the extra remains. The width is the fixed width, so the text's own length plays
// no part.
CUISize CLabelUI::MeasureOneLine(CUISize available, int32_t extraHeight)
{
    if (m_fixedSize.cy != 0)
        return CControlUI::MeasureSize(available);
    int32_t height = 0;
    if (m_manager) {
        if (UIFontInfo* info = m_manager->GetFontInfo(m_font))
            height = info->metrics.tmHeight;
    }
    return CUISize(GetFixedWidth(), height + Density().Scale(extraHeight));
}

CUISize CLabelUI::MeasureSize(CUISize available) { return MeasureOneLine(available, 4); }

// A colour of 0 means "not set". The manager's default is written into the field, so once a
// non-zero default has been taken over, a later change of that default no longer reaches this
// label.
void CLabelUI::DefaultTextColors()
{
    if (!m_manager)
        return;
    if (m_textColor == 0)
        m_textColor = m_manager->GetDefaultFontColor();
    if (m_disabledTextColor == 0)
        m_disabledTextColor = m_manager->GetDefaultDisabledFontColor();
}

CUIRect CLabelUI::TextRect() const
{
    CUIRect rect = m_itemRect;
    const CUIRect padding = GetTextPadding();
    rect.left += padding.left;
    rect.top += padding.top;
    rect.right -= padding.right;
    rect.bottom -= padding.bottom;
    return rect;
}

// Effect drawing goes first, and if PaintEffectText returns false the text is still drawn in the
// ordinary way below. The empty check comes after it, so PaintEffectText has to cope with an empty
// text.
void CLabelUI::PaintText(HDC surface)
{
    DefaultTextColors();
    if (m_effectEnabled && PaintEffectText(surface))
        return;
    if (m_text.IsEmpty())
        return;
    CUIRect rect = TextRect();
    const uint32_t color = IsEnabled() ? m_textColor : m_disabledTextColor;
    // A plain label is always drawn on one line.
    const UINT style = m_textStyle | DT_SINGLELINE;
    if (m_showHtml) {
        int links = 0;
        DrawRichText(surface, m_manager, rect, m_text.GetData(), color, nullptr, nullptr, links, style);
    } else {
        DrawPlainText(surface, m_manager, rect, m_text.GetData(), color, m_font, style);
    }
}

// This setter and the similar ones below repaint even when the value is unchanged; SetShowHtml is
// the one that returns early.
void CLabelUI::SetFont(int32_t index)
{
    m_font = index;
    Invalidate();
}

void CLabelUI::SetTextColor(uint32_t color)
{
    m_textColor = color;
    Invalidate();
}

void CLabelUI::SetDisabledTextColor(uint32_t color)
{
    m_disabledTextColor = color;
    Invalidate();
}

void CLabelUI::SetTextStyle(UINT style)
{
    m_textStyle = style;
    Invalidate();
}

void CLabelUI::SetTextPadding(const CUIRect& padding)
{
    m_textPadding = padding;
    Invalidate();
}

void CLabelUI::SetShowHtml(bool show)
{
    if (m_showHtml == show)
        return;
    m_showHtml = show;
    Invalidate();
}

void CLabelUI::SetEffectEnabled(bool enabled)
{
    m_effectEnabled = enabled;
    // The text may have changed while effects were off, which leaves the wide copy outdated, so it
    // is rebuilt at each switching on.
    if (enabled)
        RebuildWideText();
    Invalidate();
}

void CLabelUI::SetLuminousEnabled(bool enabled)
{
    m_luminousEnabled = enabled;
    Invalidate();
}

void CLabelUI::SetStrokeEnabled(bool enabled)
{
    m_strokeEnabled = enabled;
    Invalidate();
}

void CLabelUI::SetShadowEnabled(bool enabled)
{
    m_shadowEnabled = enabled;
    Invalidate();
}

// Takes the value as given; the lower bound of 0.0001 is applied only in SetAttribute.
void CLabelUI::SetLuminousFuzzy(float fuzzy)
{
    m_luminousFuzzy = fuzzy;
    Invalidate();
}

void CLabelUI::SetGradientLength(int32_t length)
{
    m_gradientLength = length;
    Invalidate();
}

void CLabelUI::SetGradientAngle(int32_t angle)
{
    m_gradientAngle = angle;
    Invalidate();
}

void CLabelUI::SetTextColor1(uint32_t color)
{
    m_textColor1 = color;
    Invalidate();
}

void CLabelUI::SetShadowColorA(uint32_t color)
{
    m_shadowColorA = color;
    Invalidate();
}

void CLabelUI::SetShadowColorB(uint32_t color)
{
    m_shadowColorB = color;
    Invalidate();
}

void CLabelUI::SetStrokeColor(uint32_t color)
{
    m_strokeColor = color;
    Invalidate();
}

// The angle only chooses the sign of each axis; the distance is not split by sine and cosine. With
// distance 3, an angle of 45 gives (-3, -3), 135 gives (-3, 3), -45 gives (3, -3) and -135 gives
// (3, 3). Two angles clear an axis: -90 gives (3, 0) and -180 gives (0, 3).
void CLabelUI::SetShadowOffset(int32_t distance, int32_t angle)
{
    // An angle outside -180 to 180 keeps the previous offset and causes no repaint.
    if (angle < -180 || angle > 180)
        return;
    // The shift is relative to the text: a shadow set after layout lands as close to the text as
    // one set while the skin loads.
    const float d = float(distance);
    m_shadowOffset.x = angle >= 0 ? -d : (angle > -180 ? d : 0.0f);
    m_shadowOffset.y = (angle > -90 && angle <= 90) ? -d : (angle == -90 ? 0.0f : d);
    Invalidate();
}

} // namespace SkinUI
