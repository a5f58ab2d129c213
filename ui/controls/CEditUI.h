#pragma once
// A single-line edit box: painted like a label while idle; while it has the focus a native edit
// window (CEditWnd) covers its text area and does the typing, selection and caret. Every change of
// the native window's text is copied into the control and announced with "textchanged"; Enter
// sends "return".

#include "ui/controls/CLabelUI.h"

namespace SkinUI {

class CEditWnd;

class CEditUI : public CLabelUI {
public:
    // The platform's number-only edit style bit, added to extraStyle by `numberonly`.
    static constexpr uint32_t kNumberOnlyStyle = 0x2000;

    CEditUI();
    // Closes a native window that is still open first: it points back to this control.
    ~CEditUI() override;

    const char* ClassName() const override;
    void* FindInterface(const char* name) override;
    uint32_t BehaviourFlags() const override;
    HWND NativeWindow() const override;
    void SetText(const char* text) override;
    void SetPos(const CUIRect& rect, bool invalidate = true) override;
    void Move(int32_t dx, int32_t dy, bool invalidate = true) override;
    void SetVisible(bool visible = true) override;
    void SetAncestorsVisible(bool visible) override;
    void SetEnabled(bool enabled = true) override;
    void HandleEvent(UIEvent& event) override;
    void SetAttribute(const char* name, const char* value) override;
    CUISize MeasureSize(CUISize available) override;
    void PaintStateImage(HDC surface) override;
    void PaintText(HDC surface) override;

    void SetReadOnly(bool readOnly = true);
    bool IsReadOnly() const { return m_readOnly; }
    // Takes effect when the native window is next created.
    void SetNumberOnly(bool numberOnly = true);
    bool IsNumberOnly() const { return (m_extraStyle & kNumberOnlyStyle) != 0; }
    void SetPasswordMode(bool password = true);
    bool IsPasswordMode() const { return m_passwordMode; }
    void SetPasswordChar(char ch);
    char GetPasswordChar() const { return m_passwordChar; }
    void SetSelectAllOnFocus(bool selectAll = true) { m_selectAllOnFocus = selectAll; }
    bool IsSelectAllOnFocus() const { return m_selectAllOnFocus; }
    void SetMaxChars(int32_t maxChars);
    int32_t GetMaxChars() const { return m_maxChars; }
    // FFFFFFFF lets the native window paint its own background; a colour below FF000000 is blended
    // over the window's own image behind the native window.
    void SetNativeBkColor(uint32_t color) { m_nativeBkColor = color; }
    uint32_t GetNativeBkColor() const { return m_nativeBkColor; }
    uint32_t GetExtraStyle() const { return m_extraStyle; }
    void SetNormalImage(const char* image);
    const CUIString& GetNormalImage() const { return m_normalImage.imageString; }
    void SetHotImage(const char* image);
    const CUIString& GetHotImage() const { return m_hotImage.imageString; }
    void SetFocusedImage(const char* image);
    const CUIString& GetFocusedImage() const { return m_focusedImage.imageString; }
    void SetDisabledImage(const char* image);
    const CUIString& GetDisabledImage() const { return m_disabledImage.imageString; }

    uint32_t GetEditState() const { return m_editState; }
    // The text as the idle edit box shows it: the text, or one password character per character.
    CUIString GetShownText() const;

private:
    friend class CEditWnd;

    void SetStateImage(UIDrawInfo& record, const char* image)
    {
        if (SetImageRecord(record, image))
            Invalidate();
    }
    void OpenNativeWindow();
    // Hidden with an open native window: the focus leaves, which closes the native window.
    void CloseWhenHidden();

    CEditWnd* m_nativeWindow = nullptr; // while it exists; it deletes itself
    int32_t m_maxChars = 255;
    bool m_readOnly = false;
    bool m_passwordMode = false;
    bool m_selectAllOnFocus = false; // select everything on opening; clicks are not forwarded
    char m_passwordChar = '*';
    uint32_t m_editState = 0;        // StateFocused, StateDisabled, StateHot of CButtonUI.h
    uint32_t m_nativeBkColor = 0xFFFFFFFF;
    uint32_t m_extraStyle = 0;       // added to the native window's style
    UIDrawInfo m_normalImage;
    UIDrawInfo m_hotImage;
    UIDrawInfo m_focusedImage;
    UIDrawInfo m_disabledImage;
};

} // namespace SkinUI
