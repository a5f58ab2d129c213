#pragma once
// A label that paints its progress image over the part of itself that corresponds to a value between
// a minimum and a maximum: from the left, or from the bottom when vertical.

#include "ui/controls/CLabelUI.h"

namespace SkinUI {

class CProgressUI : public CLabelUI {
public:
    CProgressUI();
    ~CProgressUI() override;

    const char* ClassName() const override;
    void* FindInterface(const char* name) override;
    void SetAttribute(const char* name, const char* value) override;
    void PaintStateImage(HDC surface) override;

    // Store and invalidate, unchecked: the range is put right at the next paint.
    void SetValue(int32_t value);
    int32_t GetValue() const { return m_value; }
    void SetMinValue(int32_t value);
    int32_t GetMinValue() const { return m_minValue; }
    void SetMaxValue(int32_t value);
    int32_t GetMaxValue() const { return m_maxValue; }
    void SetHorizontal(bool horizontal = true);
    bool IsHorizontal() const { return m_horizontal; }
    void SetProgressImage(const char* image);
    const CUIString& GetProgressImage() const { return m_progressImage.imageString; }

    // The filled part for the current values, relative to the control's top-left corner. Puts the
    // range and the value right first, as painting does.
    CUIRect FilledRect();

private:
    bool m_horizontal = true;
    int32_t m_maxValue = 100;
    int32_t m_minValue = 0;
    int32_t m_value = 0;
    UIDrawInfo m_progressImage; // the `foreimage` attribute of this class
};

} // namespace SkinUI
