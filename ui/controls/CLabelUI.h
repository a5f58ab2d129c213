#pragma once
// A control that paints its text: a font, colours, a text style, a text padding, an optional
// rich-text mode and optional GDI+ text effects. The base of the text control, the button, the
// progress bar and the edit box.
//
//   CLabelUI.cpp         properties, attributes, events, measuring, the plain text path
//   CLabelUIEffects.cpp  the effect path (glow, outline, shadow, gradients) through GDI+

#include "ui/controls/CControlUI.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace SkinUI {

// Two floating-point shifts along x and y (the effect path's shadow offset).
struct UIFloatOffset {
    float x = 0.0f;
    float y = 0.0f;
};

class CLabelUI : public CControlUI {
public:
    CLabelUI();
    ~CLabelUI() override;

    const char* ClassName() const override;
    void* FindInterface(const char* name) override;
    void SetText(const char* text) override;
    void HandleEvent(UIEvent& event) override;
    void SetAttribute(const char* name, const char* value) override;
    CUISize MeasureSize(CUISize available) override;
    void PaintText(HDC surface) override;

    // Setters store and invalidate.
    void SetFont(int32_t index);
    int32_t GetFont() const { return m_font; }
    void SetTextColor(uint32_t color);
    uint32_t GetTextColor() const { return m_textColor; }
    void SetDisabledTextColor(uint32_t color);
    uint32_t GetDisabledTextColor() const { return m_disabledTextColor; }
    void SetTextStyle(UINT style);
    UINT GetTextStyle() const { return m_textStyle; }
    void SetTextPadding(const CUIRect& padding);
    // In pixels at the window's density (the skin's value at the base density).
    CUIRect GetTextPadding() const { return Density().Scale(m_textPadding); }
    void SetShowHtml(bool show = true); // invalidates only when changed
    bool IsShowHtml() const { return m_showHtml; }

    // --- the effect path ---
    void SetEffectEnabled(bool enabled = true);
    bool IsEffectEnabled() const { return m_effectEnabled; }
    void SetLuminousEnabled(bool enabled = true);
    bool IsLuminousEnabled() const { return m_luminousEnabled; }
    void SetStrokeEnabled(bool enabled = true);
    bool IsStrokeEnabled() const { return m_strokeEnabled; }
    void SetShadowEnabled(bool enabled = true);
    bool IsShadowEnabled() const { return m_shadowEnabled; }
    void SetLuminousFuzzy(float fuzzy);
    float GetLuminousFuzzy() const { return m_luminousFuzzy; }
    void SetGradientLength(int32_t length);
    int32_t GetGradientLength() const { return m_gradientLength; }
    void SetGradientAngle(int32_t angle);
    int32_t GetGradientAngle() const { return m_gradientAngle; }
    void SetTextColor1(uint32_t color);
    uint32_t GetTextColor1() const { return m_textColor1; }
    void SetShadowColorA(uint32_t color);
    uint32_t GetShadowColorA() const { return m_shadowColorA; }
    void SetShadowColorB(uint32_t color);
    uint32_t GetShadowColorB() const { return m_shadowColorB; }
    void SetStrokeColor(uint32_t color);
    uint32_t GetStrokeColor() const { return m_strokeColor; }
    // A shadow `distance` pixels away in the direction `angle` (degrees, -180 to 180; others are
    // ignored).
    void SetShadowOffset(int32_t distance, int32_t angle);
    UIFloatOffset GetShadowOffset() const { return m_shadowOffset; }
    // The text as the effect path draws it (empty while effects are off).
    const std::wstring& GetWideText() const { return m_wideText; }

protected:
    // Text colours of 0 take the manager's defaults the first time the text is painted; the
    // replacement is kept.
    void DefaultTextColors();
    // m_itemRect less m_textPadding.
    CUIRect TextRect() const;
    // The fixed size when a height is fixed; else the fixed width and one line of the label's font
    // plus `extraHeight` (each kind of label adds its own margin).
    CUISize MeasureOneLine(CUISize available, int32_t extraHeight);
    // Draws the text through GDI+; false when GDI+ could not be used.
    bool PaintEffectText(HDC surface);

    int32_t m_font = -1;               // index in the manager's font table; -1 the default font
    uint32_t m_textColor = 0;          // 0: the manager's default, taken at the first paint
    uint32_t m_disabledTextColor = 0;  // 0: the manager's default, taken at the first paint
    UINT m_textStyle = DT_VCENTER;
    CUIRect m_textPadding;
    bool m_showHtml = false;

    bool m_effectEnabled = false;
    bool m_luminousEnabled = false;
    bool m_strokeEnabled = false;
    bool m_shadowEnabled = false;
    float m_luminousFuzzy = 3.0f;      // glow blur factor
    int32_t m_gradientLength = 0;      // 0: the text area's height
    int32_t m_gradientAngle = 0;       // horizontal component of the gradients' direction
    uint32_t m_textColor1 = 0xFFFFFFFF;   // second shadow colour; FFFFFFFF none
    uint32_t m_shadowColorA = 0xFF000000; // first shadow colour
    uint32_t m_shadowColorB = 0xFFFFFFFF; // second text colour; FFFFFFFF none
    uint32_t m_strokeColor = 0;        // 0: no outline
    UIFloatOffset m_shadowOffset;
    std::wstring m_wideText;           // the text in wide characters while effects are on

private:
    void RebuildWideText();
    static ULONG_PTR StartGdiPlus();
    static void StopGdiPlus(ULONG_PTR token);

    // Taken on the first effect paint, so that labels without effects (all of the installer's)
    // never load GDI+: loading and starting it is a large part of a window's first show under Wine.
    // Given back with the label.
    ULONG_PTR m_gdiplusToken = 0; // 0 until an effect paints, or when GDI+ is not available
    bool m_gdiplusTried = false;  // the one start-up attempt was made
};

} // namespace SkinUI
