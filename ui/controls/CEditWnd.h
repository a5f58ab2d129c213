#pragma once
// The native window of an edit box: a superclass of the platform's "Edit" control, registered as
// "EditWnd", that lives while the edit box has the focus. Messages it does not handle go to the
// platform edit control's own procedure. It is a child of the manager's host window and deletes
// itself when it is destroyed.
//
// It has its own small window procedure rather than the framework's window wrapper, because that
// wrapper lives in a layer above the controls.

#include "ui/core/CUIRect.h"

#include <windows.h>

namespace SkinUI {

class CEditUI;
class CUIManager;

class CEditWnd {
public:
    static constexpr const char* kClassName = "EditWnd";
    static constexpr const char* kSuperClassName = "Edit";
    // The caret timer of edit boxes in layered windows, which draw the caret themselves.
    static constexpr UINT_PTR kCaretTimerId = 20;

    CEditWnd() = default;
    CEditWnd(const CEditWnd&) = delete;
    CEditWnd& operator=(const CEditWnd&) = delete;

    // Creates, fills and focuses the native window over the owner's text area. False when the
    // window could not be created (the object then deletes itself).
    bool Init(CEditUI* owner);
    HWND GetHandle() const { return m_window; }
    // The rectangle the native window takes: the owner's text area, centred vertically to its
    // font's height, clipped by every ancestor; empty when an ancestor is hidden.
    CUIRect CalcNativeRect() const;
    // Destroys the window at once without touching the owner again (the owner is going away).
    void DestroyForOwner();
    // The mask character as the native window takes it: a GBK byte read as code page 936 (a
    // lone lead byte, which is no character, masks with '*').
    static WPARAM WidePasswordChar(char mask);

private:
    ~CEditWnd();
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static bool RegisterWindowClass();
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT CallDefault(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnColor(HDC dc);
    void OnTextChanged();
    // After the native window is gone: the owner forgets it and this object deletes itself.
    void OnFinalMessage(HWND window);
    CUIManager* Manager() const;

    HWND m_window = nullptr;
    CEditUI* m_owner = nullptr;
    HBRUSH m_bkBrush = nullptr;
    HBITMAP m_bkBitmap = nullptr; // the captured image a see-through background brush is made of
    bool m_initialised = false; // the text changes of Init itself are not announced
    bool m_caretShown = false;  // toggled by the caret timer of layered windows
    bool m_closing = false;     // a close was requested; no second one
    bool m_creating = false;    // inside CreateWindowEx: a failed creation is cleaned up by Init
};

} // namespace SkinUI
