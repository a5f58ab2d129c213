#pragma once
// A label that tracks the pointer and the mouse button, paints an image and a text colour for each
// of its normal, hot, pushed, focused and disabled states, can fade between the normal and the hot
// image, shows a hand cursor and sends "click" when it is activated.

#include "ui/controls/CLabelUI.h"

namespace SkinUI {

// Bits of a button's (and an edit box's) state.
constexpr uint32_t StateFocused = 0x01;
constexpr uint32_t StateDisabled = 0x04;
constexpr uint32_t StateHot = 0x08;
constexpr uint32_t StatePushed = 0x10;
constexpr uint32_t StateCaptured = 0x40; // pressed inside and not yet released

// `state` with its focused and disabled bits taken from `control` as it is now.
uint32_t WithFocusAndEnabled(uint32_t state, const CControlUI& control);

class CButtonUI : public CLabelUI {
public:
    // The fade animation's timer and its interval in milliseconds.
    static constexpr UINT kFadeTimerId = 11;
    static constexpr UINT kFadeInterval = 30;

    CButtonUI();
    ~CButtonUI() override;

    const char* ClassName() const override;
    void* FindInterface(const char* name) override;
    uint32_t BehaviourFlags() const override;
    bool Activate() override;
    void SetEnabled(bool enabled = true) override;
    void HandleEvent(UIEvent& event) override;
    void SetAttribute(const char* name, const char* value) override;
    CUISize MeasureSize(CUISize available) override;
    void PaintStateImage(HDC surface) override;
    void PaintText(HDC surface) override;

    // Each does nothing when the string is the stored one and its image is loaded; else clears the
    // record, stores the string and invalidates. The image is loaded when first painted.
    void SetNormalImage(const char* image);
    const CUIString& GetNormalImage() const { return m_normalImage.imageString; }
    void SetHotImage(const char* image);
    const CUIString& GetHotImage() const { return m_hotImage.imageString; }
    void SetPushedImage(const char* image);
    const CUIString& GetPushedImage() const { return m_pushedImage.imageString; }
    void SetFocusedImage(const char* image);
    const CUIString& GetFocusedImage() const { return m_focusedImage.imageString; }
    void SetDisabledImage(const char* image);
    const CUIString& GetDisabledImage() const { return m_disabledImage.imageString; }
    void SetHotForeImage(const char* image);
    const CUIString& GetHotForeImage() const { return m_hotForeImage.imageString; }
    // One image of five equal slices side by side: normal, pushed, hot, focused, disabled.
    void SetFiveStatusImage(const char* image);

    void SetFadeDelta(uint8_t delta);
    uint8_t GetFadeDelta() const { return m_fadeDelta; }
    uint8_t GetFadeAlpha() const { return m_fadeAlpha; }
    // The colour setters only store: the next paint shows the colour.
    void SetHotBkColor(uint32_t color) { m_hotBkColor = color; }
    uint32_t GetHotBkColor() const { return m_hotBkColor; }
    void SetHotTextColor(uint32_t color) { m_hotTextColor = color; }
    uint32_t GetHotTextColor() const { return m_hotTextColor; }
    void SetPushedTextColor(uint32_t color) { m_pushedTextColor = color; }
    uint32_t GetPushedTextColor() const { return m_pushedTextColor; }
    void SetFocusedTextColor(uint32_t color) { m_focusedTextColor = color; }
    uint32_t GetFocusedTextColor() const { return m_focusedTextColor; }
    void SetHandCursor(bool hand) { m_handCursor = hand; }
    bool IsHandCursor() const { return m_handCursor; }

    uint32_t GetButtonState() const { return m_buttonState; }

private:
    void SetStateImage(UIDrawInfo& record, const char* image)
    {
        if (SetImageRecord(record, image))
            Invalidate();
    }
    // The focused and disabled bits follow IsFocused and IsEnabled at each paint.
    void RefreshStateBits();
    void StartFade();
    bool Contains(UIPoint point) const;

    uint32_t m_buttonState = 0;
    uint32_t m_hotBkColor = 0;       // fill while hot when no hot fore image is drawn
    uint32_t m_hotTextColor = 0;     // 0: none
    uint32_t m_pushedTextColor = 0;  // 0: none
    uint32_t m_focusedTextColor = 0; // 0: none
    uint8_t m_fadeAlpha = 255;       // between the normal image (255) and the hot image (0)
    uint8_t m_fadeDelta = 0;         // step per timer tick; 0 no fading
    UIDrawInfo m_normalImage;
    UIDrawInfo m_hotImage;
    UIDrawInfo m_hotForeImage;
    UIDrawInfo m_pushedImage;
    UIDrawInfo m_focusedImage;
    UIDrawInfo m_disabledImage;
    bool m_handCursor = true;
};

} // namespace SkinUI
