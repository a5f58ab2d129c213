/*
 * Answers a screen reader's questions about a window's listed controls through one COM object.
 * AnswerGetObject hands the object to the platform; later calls name a child by number, where 0 is
 * the window's client area and 1 upwards are the listed controls. ControlOf turns a number into a
 * control and ChildIdOf does the reverse, both by looking the names up in the manager at each
 * call, so no control pointer is kept between calls. Once Disconnect has cleared the manager,
 * neither of them reaches a control any more.
 */
#include "CAccessibleControls.h"

#include "ui/controls/CControlUI.h"
#include "ui/manager/CUIManager.h"
#include "ui/platform/SystemLibrary.h"

namespace SkinUI {

namespace {

// The framework's texts are GBK bytes; what the platform reads aloud is UTF-16.
constexpr UINT kTextCodePage = 936;

// Gives a new BSTR that the receiver must free, or null when the text is empty, cannot be
// converted or memory runs out.
BSTR WideString(const CUIString& text)
{
    const int length = text.GetLength();
    if (length == 0)
        return nullptr;
    // The first call only measures and the second fills: two double-byte characters are 4 bytes in
    // and 2 wide characters out. The length is passed without a terminator, which
    // SysAllocStringLen adds itself.
    const int wide = ::MultiByteToWideChar(kTextCodePage, 0, text.GetData(), length, nullptr, 0);
    if (wide <= 0)
        return nullptr;
    BSTR result = ::SysAllocStringLen(nullptr, static_cast<UINT>(wide));
    if (result)
        ::MultiByteToWideChar(kTextCodePage, 0, text.GetData(), length, result, wide);
    return result;
}

// Having no text is not an error: the caller gets S_FALSE and a null string.
HRESULT AnswerText(const CUIString& text, BSTR* out)
{
    if (!out)
        return E_INVALIDARG;
    *out = WideString(text);
    return *out ? S_OK : S_FALSE;
}

// The type is tested first because lVal has a meaning only in a VT_I4 variant.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

using LresultFromObjectFn = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);

LresultFromObjectFn FindLresultFromObject()
{
    // Loaded when a screen reader first asks, from the system folder like every later DLL.
    static const LresultFromObjectFn function = [] {
        // The library is never freed, so the function pointer stays valid until exit. A failed
        // load is remembered as null too and is not tried again.
        HMODULE library = LoadSystemLibrary("oleacc.dll");
        return library ? reinterpret_cast<LresultFromObjectFn>(
                             reinterpret_cast<void*>(::GetProcAddress(library, "LresultFromObject")))
                       : nullptr;
    }();
    return function;
}

} // namespace

// The object starts with one reference, which belongs to its creator. The entries hold bare
// pointers to their strings, and the manager is not owned, so the strings must outlive the object
// and Disconnect must come before the manager goes.
CAccessibleControls::CAccessibleControls(HWND window, CUIManager& manager, std::vector<Entry> controls)
    : m_window(window), m_manager(&manager), m_entries(std::move(controls))
{
}

bool CAccessibleControls::AnswerGetObject(WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // OBJID_CLIENT is a negative 32-bit number. The cast drops the upper half of a 64-bit lParam,
    // so 0x00000000FFFFFFFC also compares as -4.
    if (static_cast<LONG>(lParam) != OBJID_CLIENT || !m_manager)
        return false;
    const LresultFromObjectFn lresultFromObject = FindLresultFromObject();
    if (!lresultFromObject)
        return false;
    // The platform takes its own references here, and the creator's stays with the creator.
    // Whatever comes back, an error code included, becomes the window's answer.
    result = lresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(this));
    return true;
}

CControlUI* CAccessibleControls::ControlOf(const VARIANT& child, bool* self) const
{
    // Written before any return, so a caller can tell the object itself from a bad id although
    // both give null.
    if (self)
        *self = IsSelf(child);
    // A control that comes back non-null therefore proves a connected manager, a VT_I4 child and
    // an id in range; callers rely on this when they index m_entries or use m_manager.
    if (!m_manager || child.vt != VT_I4 || child.lVal < 1 || child.lVal > static_cast<long>(m_entries.size()))
        return nullptr;
    return m_manager->FindControl(m_entries[static_cast<size_t>(child.lVal - 1)].control);
}

long CAccessibleControls::ChildIdOf(const CControlUI* control) const
{
    // Without the null test, a listed control that no longer exists would be looked up as null and
    // match a null argument.
    if (!control || !m_manager)
        return CHILDID_SELF;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_manager->FindControl(m_entries[i].control) == control)
            return static_cast<long>(i + 1);
    return CHILDID_SELF;
}

// --- IUnknown ---

HRESULT CAccessibleControls::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    // Each of these interfaces extends the one before, so a single pointer serves all three, and
    // the object keeps one COM identity.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
        *object = static_cast<IAccessible*>(this);
        // The pointer handed out carries its own reference, which the receiver must release.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CAccessibleControls::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_references)); }

ULONG CAccessibleControls::Release()
{
    const LONG left = ::InterlockedDecrement(&m_references);
    if (left == 0)
        delete this;
    // The count comes from the local copy, because the object may be deleted by now.
    return static_cast<ULONG>(left);
}

// --- IDispatch ---

HRESULT CAccessibleControls::GetTypeInfoCount(UINT* count)
{
    if (count)
        *count = 0;
    return S_OK;
}
HRESULT CAccessibleControls::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}
HRESULT CAccessibleControls::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT CAccessibleControls::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

// --- IAccessible ---

HRESULT CAccessibleControls::get_accParent(IDispatch** parent)
{
    if (!parent)
        return E_INVALIDARG;
    *parent = nullptr;
    return S_FALSE; // the window's own object stands above; the platform supplies it
}

HRESULT CAccessibleControls::get_accChildCount(long* count)
{
    if (!count)
        return E_INVALIDARG;
    // Tells the client that the window behind the object is gone, rather than that it has no
    // children.
    if (!m_manager)
        return CO_E_OBJNOTCONNECTED;
    *count = static_cast<long>(m_entries.size());
    return S_OK;
}

HRESULT CAccessibleControls::get_accChild(VARIANT, IDispatch** dispatch)
{
    // The controls are simple children, described through this object and their ids.
    if (!dispatch)
        return E_INVALIDARG;
    *dispatch = nullptr;
    return S_FALSE;
}

// For a control the spoken name from the entry comes first, then its text, then its tooltip; for
// the object itself it is the window's caption, cut at 255 characters.
HRESULT CAccessibleControls::get_accName(VARIANT child, BSTR* name)
{
    if (!m_manager)
        return CO_E_OBJNOTCONNECTED;
    bool self = false;
    CControlUI* control = ControlOf(child, &self);
    if (self) {
        wchar_t caption[256] = {};
        ::GetWindowTextW(m_window, caption, 256);
        if (!name)
            return E_INVALIDARG;
        *name = ::SysAllocString(caption);
        return S_OK;
    }
    if (!control)
        return E_INVALIDARG;
    const char* spoken = m_entries[static_cast<size_t>(child.lVal - 1)].spoken;
    if (spoken && *spoken)
        return AnswerText(CUIString(spoken), name);
    CUIString text = control->GetText();
    // What an edit box holds is its value, which get_accValue reports, so its name comes from the
    // tooltip.
    if (text.IsEmpty() || control->FindInterface("Edit"))
        text = control->GetToolTip();
    // Rich-text markup is not read aloud: only the text between the tags.
    CUIString plain;
    // The brackets and what they enclose are dropped: <b>Open</b> gives Open. One flag serves both
    // kinds, so either closing bracket ends a tag.
    bool inTag = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char ch = text.GetData()[i];
        if (ch == '<' || ch == '{')
            inTag = true;
        else if (ch == '>' || ch == '}')
            inTag = false;
        else if (!inTag)
            plain += ch;
    }
    return AnswerText(plain, name);
}

// Only an edit box has a value; another listed control answers that there is no such member, while
// the object itself or a bad id is an invalid argument.
HRESULT CAccessibleControls::get_accValue(VARIANT child, BSTR* value)
{
    CControlUI* control = ControlOf(child);
    if (!control || !control->FindInterface("Edit"))
        return control ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
    return AnswerText(control->GetText(), value);
}

HRESULT CAccessibleControls::get_accDescription(VARIANT, BSTR* description)
{
    // The out value is cleared even though the call fails, so the caller is not left with an unset
    // pointer to free.
    if (description)
        *description = nullptr;
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CAccessibleControls::get_accRole(VARIANT child, VARIANT* role)
{
    if (!role)
        return E_INVALIDARG;
    bool self = false;
    CControlUI* control = ControlOf(child, &self);
    if (!self && !control)
        return E_INVALIDARG;
    role->vt = VT_I4;
    if (self)
        role->lVal = ROLE_SYSTEM_CLIENT;
    else if (control->FindInterface("Edit"))
        role->lVal = ROLE_SYSTEM_TEXT;
    else if (control->FindInterface("Text"))
        role->lVal = ROLE_SYSTEM_LINK;
    else
        role->lVal = ROLE_SYSTEM_PUSHBUTTON;
    return S_OK;
}

HRESULT CAccessibleControls::get_accState(VARIANT child, VARIANT* state)
{
    if (!state)
        return E_INVALIDARG;
    bool self = false;
    CControlUI* control = ControlOf(child, &self);
    if (!self && !control)
        return E_INVALIDARG;
    state->vt = VT_I4;
    state->lVal = 0;
    if (self)
        return S_OK;
    // Bits add up: a visible, enabled control with the focus reports focusable and focused, a
    // disabled one focusable and unavailable.
    long bits = STATE_SYSTEM_FOCUSABLE;
    if (!control->IsVisible())
        bits |= STATE_SYSTEM_INVISIBLE;
    if (!control->IsEnabled())
        bits |= STATE_SYSTEM_UNAVAILABLE;
    if (m_manager->GetFocus() == control)
        bits |= STATE_SYSTEM_FOCUSED;
    state->lVal = bits;
    return S_OK;
}

HRESULT CAccessibleControls::get_accHelp(VARIANT, BSTR* help)
{
    if (help)
        *help = nullptr;
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CAccessibleControls::get_accHelpTopic(BSTR* file, VARIANT, long* topic)
{
    if (file)
        *file = nullptr;
    if (topic)
        *topic = 0;
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CAccessibleControls::get_accKeyboardShortcut(VARIANT, BSTR* shortcut)
{
    if (shortcut)
        *shortcut = nullptr;
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CAccessibleControls::get_accFocus(VARIANT* child)
{
    if (!child)
        return E_INVALIDARG;
    if (!m_manager)
        return CO_E_OBJNOTCONNECTED;
    child->vt = VT_I4;
    // Gives 0, the object itself, when the focus is on nothing or on a control that is not listed.
    child->lVal = ChildIdOf(m_manager->GetFocus());
    return S_OK;
}

HRESULT CAccessibleControls::get_accSelection(VARIANT* children)
{
    if (children)
        children->vt = VT_EMPTY;
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CAccessibleControls::get_accDefaultAction(VARIANT child, BSTR* action)
{
    if (action)
        *action = nullptr;
    // A valid control has a default action but no text for it, hence S_FALSE; accDoDefaultAction
    // still works on it.
    return ControlOf(child) ? S_FALSE : E_INVALIDARG;
}

HRESULT CAccessibleControls::accSelect(long flags, VARIANT child)
{
    CControlUI* control = ControlOf(child);
    if (!control)
        return E_INVALIDARG;
    // Taking the focus is the one selection supported; other flags given along with it are
    // ignored.
    if (!(flags & SELFLAG_TAKEFOCUS))
        return DISP_E_MEMBERNOTFOUND;
    control->SetFocus();
    return S_OK;
}

HRESULT CAccessibleControls::accLocation(long* left, long* top, long* width, long* height, VARIANT child)
{
    if (!left || !top || !width || !height)
        return E_INVALIDARG;
    bool self = false;
    CControlUI* control = ControlOf(child, &self);
    // The rectangle is in client coordinates until both corners are mapped to the screen. With the
    // client area at (300, 200), a control from (10, 20) to (110, 50) gives left 310, top 220,
    // width 100, height 30.
    RECT area {};
    if (self)
        ::GetClientRect(m_window, &area);
    else if (control)
        area = RECT(control->GetPos());
    else
        return E_INVALIDARG;
    ::MapWindowPoints(m_window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    *left = area.left;
    *top = area.top;
    *width = area.right - area.left;
    *height = area.bottom - area.top;
    return S_OK;
}

HRESULT CAccessibleControls::accNavigate(long, VARIANT, VARIANT* end)
{
    if (end)
        end->vt = VT_EMPTY;
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CAccessibleControls::accHitTest(long left, long top, VARIANT* child)
{
    if (!child)
        return E_INVALIDARG;
    if (!m_manager)
        return CO_E_OBJNOTCONNECTED;
    // The reverse of accLocation: the screen point becomes a client point before the manager looks
    // for a control there.
    POINT point { left, top };
    ::ScreenToClient(m_window, &point);
    child->vt = VT_I4;
    child->lVal = ChildIdOf(m_manager->FindControlAt(point));
    return S_OK;
}

HRESULT CAccessibleControls::accDoDefaultAction(VARIANT child)
{
    CControlUI* control = ControlOf(child);
    if (!control)
        return E_INVALIDARG;
    // Focus moves first; Activate comes last, and the control is not touched after it.
    control->SetFocus();
    control->Activate();
    return S_OK;
}

HRESULT CAccessibleControls::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }
HRESULT CAccessibleControls::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }

} // namespace SkinUI
