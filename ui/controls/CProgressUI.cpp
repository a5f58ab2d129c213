#include "CProgressUI.h"

#include "ui/controls/AttributeValues.h"

#include <cstring>

namespace SkinUI {

CProgressUI::CProgressUI()
{
    m_textStyle = DT_CENTER | DT_SINGLELINE;
    SetFixedHeight(12);
}

CProgressUI::~CProgressUI() = default;

const char* CProgressUI::ClassName() const { return "ProgressUI"; }

void* CProgressUI::FindInterface(const char* name)
{
    if (std::strcmp(name, "Progress") == 0)
        return this;
    return CLabelUI::FindInterface(name);
}

void CProgressUI::SetAttribute(const char* name, const char* value)
{
    if (std::strcmp(name, "foreimage") == 0)
        SetProgressImage(value);
    else if (std::strcmp(name, "hor") == 0)
        SetHorizontal(ParseBool(value));
    else if (std::strcmp(name, "min") == 0)
        SetMinValue(ParseInt(value));
    else if (std::strcmp(name, "max") == 0)
        SetMaxValue(ParseInt(value));
    else if (std::strcmp(name, "value") == 0)
        SetValue(ParseInt(value));
    else
        CLabelUI::SetAttribute(name, value);
}

void CProgressUI::SetValue(int32_t value)
{
    m_value = value;
    Invalidate();
}

void CProgressUI::SetMinValue(int32_t value)
{
    m_minValue = value;
    Invalidate();
}

void CProgressUI::SetMaxValue(int32_t value)
{
    m_maxValue = value;
    Invalidate();
}

void CProgressUI::SetHorizontal(bool horizontal)
{
    if (m_horizontal == horizontal)
        return;
    m_horizontal = horizontal;
    Invalidate();
}

void CProgressUI::SetProgressImage(const char* image)
{
    if (m_progressImage.imageString == image && m_progressImage.image)
        return;
    m_progressImage.Clear();
    m_progressImage.imageString = image;
    Invalidate();
}

CUIRect CProgressUI::FilledRect()
{
    // The range and the value are put right here rather than in the setters, so that a caller may
    // set them in any order; the corrected values are kept.
    if (m_maxValue <= m_minValue)
        m_maxValue = m_minValue + 1;
    if (m_value > m_maxValue)
        m_value = m_maxValue;
    if (m_value < m_minValue)
        m_value = m_minValue;
    // 64-bit products: a wide bar with a large range must not overflow into a negative fill.
    const int64_t range = int64_t(m_maxValue) - int64_t(m_minValue);
    const int64_t width = m_itemRect.GetWidth();
    const int64_t height = m_itemRect.GetHeight();
    if (m_horizontal)
        return CUIRect(0, 0, int32_t(width * (int64_t(m_value) - m_minValue) / range), int32_t(height));
    return CUIRect(0, int32_t(height * (int64_t(m_maxValue) - m_value) / range), int32_t(width), int32_t(height));
}

void CProgressUI::PaintStateImage(HDC surface)
{
    const CUIRect filled = FilledRect();
    // Parsed (and loaded) before the destination is written, so that a `dest` of the string
    // itself never wins over the filled part, not even at the first paint.
    if (!PaintImage(nullptr, m_progressImage))
        return;
    m_progressImage.dest = filled;
    // An empty fill draws nothing: an all-zero destination would mean the whole control.
    if (filled.GetWidth() <= 0 || filled.GetHeight() <= 0)
        return;
    PaintImage(surface, m_progressImage);
}

} // namespace SkinUI
