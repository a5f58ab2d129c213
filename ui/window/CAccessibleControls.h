#pragma once
// A minimal accessible object for a window's windowless controls, so that a screen reader can name
// them: the window's client area answers WM_GETOBJECT with this object, whose children are the
// controls the window lists, in its order. Each child tells its name (the one the window gives,
// else the control's text without its markup, else its tooltip), its role (an edit box is editable text, a text control a link, anything else a push
// button), its place on the screen and whether it is focused, disabled or hidden, and its default
// action activates it, as Space does.
//
// The object is reference counted and may outlive the window (a screen reader keeps what it
// asked for): the window calls Disconnect when it goes, and every later call fails.

#include "ui/core/CUIString.h"

#include <windows.h>

#include <oleacc.h>

#include <vector>

namespace SkinUI {

class CControlUI;
class CUIManager;

// COM interfaces have no virtual destructor: the object deletes itself in Release, never through
// an interface pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class CAccessibleControls final : public IAccessible {
public:
    // A listed control: its name in the tree, and what it is called aloud (GBK; null or empty for
    // the control's own text).
    struct Entry {
        const char* control;
        const char* spoken;
    };
    CAccessibleControls(HWND window, CUIManager& manager, std::vector<Entry> controls);
    CAccessibleControls(const CAccessibleControls&) = delete;
    CAccessibleControls& operator=(const CAccessibleControls&) = delete;

    // The answer to WM_GETOBJECT for the client area (OBJID_CLIENT); false for any other object,
    // which the window leaves to its default handling.
    bool AnswerGetObject(WPARAM wParam, LPARAM lParam, LRESULT& result);
    void Disconnect() { m_manager = nullptr; }

    // --- IUnknown ---
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // --- IDispatch: not offered ---
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    // --- IAccessible ---
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

private:
    ~CAccessibleControls() = default;
    // The control of a child id (1 to the count); none for the object itself (CHILDID_SELF), an
    // id out of range or a control that is gone. `self` tells the object itself apart.
    CControlUI* ControlOf(const VARIANT& child, bool* self = nullptr) const;
    // Child id of a control, 0 (the object itself) when it is not listed.
    long ChildIdOf(const CControlUI* control) const;

    LONG m_references = 1;
    HWND m_window;
    CUIManager* m_manager;
    std::vector<Entry> m_entries;
};
#pragma GCC diagnostic pop

} // namespace SkinUI
