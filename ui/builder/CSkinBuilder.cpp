// The skin builder.
//
//   value readers          numbers, pairs, rectangles, colours, booleans of skin attributes
//   Create, Build          loading, the window-level definitions, the Window attributes
//   BuildChildren          one control per element, Include

#include "CSkinBuilder.h"

#include "ui/builder/SkinControlClasses.h"
#include "ui/controls/CContainerUI.h"
#include "ui/controls/CControlUI.h"
#include "ui/controls/IContainerUI.h"
#include "ui/manager/CUIManager.h"
#include "ui/platform/WideResourceName.h"
#include "ui/skin/SkinResources.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace SkinUI {

namespace {

// --- value readers ---

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Element and attribute names are ASCII (the markup allows nothing else in a name).
bool EqualsNoCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (LowerAscii(*a) != LowerAscii(*b))
            return false;
    }
    return *a == *b;
}

bool IsTrue(const char* value) { return EqualsNoCase(value, "true"); }

int ReadDecimal(const char* value) { return static_cast<int>(std::strtol(value, nullptr, 10)); }

// Decimal numbers separated by one arbitrary character, each after optional whitespace. Numbers
// that are missing read as 0.
void ReadNumbers(const char* value, int* numbers, int count)
{
    const char* p = value;
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        numbers[i] = static_cast<int>(std::strtol(p, &end, 10));
        p = end;
        if (*p == '\0') {
            for (int rest = i + 1; rest < count; ++rest)
                numbers[rest] = 0;
            return;
        }
        ++p; // the separator
    }
}

CUIRect ReadRect(const char* value)
{
    int n[4];
    ReadNumbers(value, n, 4);
    return CUIRect(n[0], n[1], n[2], n[3]);
}

// One leading '#' is skipped; then up to eight hexadecimal digits AARRGGBB.
uint32_t ReadColor(const char* value)
{
    const char* p = (*value == '#') ? value + 1 : value;
    uint32_t color = 0;
    for (int digits = 0; digits < 8; ++digits, ++p) {
        const char c = LowerAscii(*p);
        uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else
            break;
        color = (color << 4) | digit;
    }
    return color;
}

uint8_t ReadByte(const char* value) { return static_cast<uint8_t>(ReadDecimal(value)); }

// The value of the first attribute whose name matches `name` without regard to case, or null.
const char* FindAttributeNoCase(const CSkinNode& node, const char* name)
{
    for (int i = 0; i < node.AttributeCount(); ++i) {
        if (EqualsNoCase(node.AttributeName(i), name))
            return node.AttributeValue(i);
    }
    return nullptr;
}

bool IsNumericResource(const char* name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

// The bytes of a program resource, or null.
const uint8_t* FindProgramResource(const char* name, const char* type, size_t& size)
{
    if (type == nullptr)
        return nullptr;
    HINSTANCE module = SkinResources::Process().GetResourceInstance();
    const WideResourceName wideName(name);
    const WideResourceName wideType(type);
    HRSRC resource = ::FindResourceW(module, wideName.Get(), wideType.Get());
    if (resource == nullptr)
        return nullptr;
    HGLOBAL loaded = ::LoadResource(module, resource);
    size = ::SizeofResource(module, resource);
    const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    return (bytes != nullptr && size > 0) ? static_cast<const uint8_t*>(bytes) : nullptr;
}

} // namespace

// --- Create, Build ---

CControlUI* CSkinBuilder::Create(const char* skin, const char* type, IDialogBuilderCallback* callback,
                                 CUIManager* manager, CControlUI* parent)
{
    if (skin == nullptr)
        return nullptr;
    if (IsNumericResource(skin)) {
        size_t size = 0;
        const uint8_t* bytes = FindProgramResource(skin, type, size);
        if (bytes == nullptr || !m_markup.LoadFromBuffer(bytes, size, SkinTextEncoding::Utf8))
            return nullptr;
        m_callback = callback;
        if (IsNumericResource(type)) {
            m_resourceType = type;
        } else {
            m_resourceTypeName = type;
            m_resourceType = m_resourceTypeName.GetData();
        }
    } else if (skin[0] == '<') {
        if (!m_markup.LoadFromString(skin))
            return nullptr;
    } else if (!m_markup.LoadFromFile(skin, SkinTextEncoding::Utf8)) {
        return nullptr;
    }
    return Build(callback, manager, parent);
}

CControlUI* CSkinBuilder::Build(IDialogBuilderCallback* callback, CUIManager* manager, CControlUI* parent)
{
    m_callback = callback;
    const CSkinNode root = m_markup.Root();
    if (!root.IsValid())
        return nullptr;
    if (manager != nullptr) {
        RegisterResources(root, *manager);
        if (EqualsNoCase(root.Name(), "Window") && manager->GetHostWindow() != nullptr)
            ApplyWindowAttributes(root, *manager);
    }
    const bool outermost = m_budget == &m_ownBudget;
    if (outermost)
        m_ownBudget = BuildBudget {};
    IContainerUI* container = parent != nullptr ? static_cast<IContainerUI*>(parent->FindInterface("IContainer")) : nullptr;
    const int childrenBefore = container != nullptr ? container->GetChildCount() : 0;
    CControlUI* first = BuildChildren(root, parent, manager);
    if (outermost && m_ownBudget.exceeded != nullptr) {
        Discard(first, parent, childrenBefore);
        return nullptr;
    }
    return first;
}

const char* CSkinBuilder::GetLastError() const
{
    return m_ownBudget.exceeded != nullptr ? m_ownBudget.exceeded : m_markup.GetLastError();
}

void CSkinBuilder::Discard(CControlUI* first, CControlUI* parent, int childrenBefore)
{
    if (parent == nullptr) {
        delete first; // the only control of the build that anything holds
        return;
    }
    auto* container = static_cast<IContainerUI*>(parent->FindInterface("IContainer"));
    if (container == nullptr)
        return;
    // The build appended what it made; a container that does not own its children lets them go
    // without freeing them.
    auto* owner = static_cast<CContainerUI*>(parent->FindInterface("Container"));
    const bool freeRemoved = owner != nullptr && !owner->OwnsChildren();
    while (container->GetChildCount() > childrenBefore) {
        const int last = container->GetChildCount() - 1;
        CControlUI* child = container->GetChildAt(last);
        if (!container->RemoveAt(last))
            break;
        if (freeRemoved)
            delete child;
    }
}

void CSkinBuilder::RegisterResources(const CSkinNode& root, CUIManager& manager)
{
    for (CSkinNode node = root.FirstChild(); node.IsValid(); node = node.NextSibling()) {
        const char* element = node.Name();
        if (EqualsNoCase(element, "Image")) {
            const char* name = FindAttributeNoCase(node, "name");
            const char* type = FindAttributeNoCase(node, "restype");
            const char* mask = FindAttributeNoCase(node, "mask");
            const char* shared = FindAttributeNoCase(node, "shared");
            // An image's `shared` value only asks for a kept copy: skin images always go to the
            // window's own table.
            if (name != nullptr)
                manager.AddImage(name, type, mask ? ReadColor(mask) : 0, shared != nullptr && IsTrue(shared),
                                 Sharing::Window);
        } else if (EqualsNoCase(element, "Font")) {
            const char* id = FindAttributeNoCase(node, "id");
            const char* name = FindAttributeNoCase(node, "name");
            const char* size = FindAttributeNoCase(node, "size");
            const auto flag = [&node](const char* attribute) {
                const char* value = FindAttributeNoCase(node, attribute);
                return value != nullptr && IsTrue(value);
            };
            const int fontId = id ? ReadDecimal(id) : -1;
            const int fontSize = size ? ReadDecimal(size) : 12;
            const Sharing sharing = flag("shared") ? Sharing::Shared : Sharing::Window;
            if (fontId >= 0 && name != nullptr) {
                manager.AddFont(fontId, name, fontSize, flag("bold"), flag("underline"), flag("italic"), sharing);
                if (flag("default"))
                    manager.SetDefaultFont(name, fontSize, flag("bold"), flag("underline"), flag("italic"), sharing);
            }
        } else if (EqualsNoCase(element, "Default")) {
            const char* name = FindAttributeNoCase(node, "name");
            const char* value = FindAttributeNoCase(node, "value");
            const char* shared = FindAttributeNoCase(node, "shared");
            if (name != nullptr)
                manager.AddClassDefaults(name, value ? value : "",
                                         (shared != nullptr && IsTrue(shared)) ? Sharing::Shared : Sharing::Window);
        } else if (EqualsNoCase(element, "MultiLanguage")) {
            const char* id = FindAttributeNoCase(node, "id");
            const char* value = FindAttributeNoCase(node, "value");
            const int textId = id ? ReadDecimal(id) : -1;
            if (textId >= 0 && value != nullptr)
                CUIManager::AddMultiLanguageString(textId, value);
        }
    }
}

void CSkinBuilder::ApplyWindowAttributes(const CSkinNode& root, CUIManager& manager)
{
    for (int i = 0; i < root.AttributeCount(); ++i) {
        const char* name = root.AttributeName(i);
        const char* value = root.AttributeValue(i);
        int pair[2];
        if (EqualsNoCase(name, "size")) {
            ReadNumbers(value, pair, 2);
            manager.SetInitialSize(pair[0], pair[1]);
        } else if (EqualsNoCase(name, "sizebox")) {
            manager.SetSizeBox(ReadRect(value));
        } else if (EqualsNoCase(name, "caption")) {
            manager.SetCaptionRect(ReadRect(value));
        } else if (EqualsNoCase(name, "roundcorner")) {
            ReadNumbers(value, pair, 2);
            manager.SetRoundCorner(pair[0], pair[1]);
        } else if (EqualsNoCase(name, "mininfo")) {
            ReadNumbers(value, pair, 2);
            manager.SetMinInfo(pair[0], pair[1]);
        } else if (EqualsNoCase(name, "maxinfo")) {
            ReadNumbers(value, pair, 2);
            manager.SetMaxInfo(pair[0], pair[1]);
        } else if (EqualsNoCase(name, "showdirty")) {
            manager.SetShowDirty(IsTrue(value));
        } else if (EqualsNoCase(name, "opacity")) {
            manager.SetOpacity(ReadByte(value));
        } else if (std::strcmp(name, "layeredopacity") == 0) { // these two only in lower case
            manager.SetLayeredOpacity(ReadByte(value));
        } else if (std::strcmp(name, "layeredimage") == 0) {
            manager.SetLayered(true);
            manager.SetLayeredImage(value);
        } else if (EqualsNoCase(name, "disabledfontcolor")) {
            manager.SetDefaultDisabledFontColor(ReadColor(value));
        } else if (EqualsNoCase(name, "defaultfontcolor")) {
            manager.SetDefaultFontColor(ReadColor(value));
        } else if (EqualsNoCase(name, "linkfontcolor")) {
            manager.SetDefaultLinkFontColor(ReadColor(value));
        } else if (EqualsNoCase(name, "linkhoverfontcolor")) {
            manager.SetDefaultLinkHoverFontColor(ReadColor(value));
        } else if (EqualsNoCase(name, "selectedcolor")) {
            manager.SetDefaultSelectedColor(ReadColor(value));
        } else {
            manager.AddWindowAttribute(name, value);
        }
    }
}

// --- BuildChildren ---

CControlUI* CSkinBuilder::BuildChildren(const CSkinNode& node, CControlUI* parent, CUIManager* manager)
{
    IContainerUI* container = nullptr;
    CControlUI* first = nullptr;
    for (CSkinNode child = node.FirstChild(); child.IsValid() && m_budget->exceeded == nullptr;
         child = child.NextSibling()) {
        const char* element = child.Name();
        // The window-level definitions count only directly under the root, where Build takes them.
        if (EqualsNoCase(element, "Image") || EqualsNoCase(element, "Font") || EqualsNoCase(element, "Default") ||
            EqualsNoCase(element, "MultiLanguage"))
            continue;
        // An Include without attributes is an element like any other (the callback may know it).
        if (EqualsNoCase(element, "Include") && child.HasAttributes()) {
            BuildInclude(child, parent, manager);
            continue;
        }
        // Tree nodes are attached through their tree view, which this build does not have.
        if (EqualsNoCase(element, "TreeNode"))
            continue;

        const SkinClassLookup lookup = CreateSkinControl(element);
        CControlUI* control = lookup.control;
        if (!lookup.known && m_callback != nullptr)
            control = m_callback->CreateControl(element);
        if (control == nullptr)
            continue;
        if (++m_budget->controls > kMaxControls) {
            delete control;
            m_budget->exceeded = kMsgTooManyControls;
            break;
        }

        // Children first: they are added to the new control before it joins its own parent and
        // before its own attributes are applied.
        if (child.HasChildren())
            BuildChildren(child, control, manager);

        // A parent that already belongs to a window's tree registers a child with its manager the
        // moment it is added: there the control joins it only once its attributes (its name above
        // all) are set, and keeps the manager and parent that joining gives it.
        const bool parentAttached = parent != nullptr && parent->GetManager() != nullptr;
        if (parent != nullptr) {
            if (container == nullptr)
                container = static_cast<IContainerUI*>(parent->FindInterface("IContainer"));
            if (container == nullptr) {
                delete control; // nothing else holds it
                return nullptr;
            }
            if (!parentAttached && !container->Add(control)) {
                delete control;
                continue;
            }
        }

        ApplyAttributes(child, *control, manager);
        if (parentAttached) {
            if (!container->Add(control)) {
                delete control;
                continue;
            }
        } else if (manager != nullptr) {
            // The real manager and parent links are set when the caller attaches the finished tree.
            control->SetManager(nullptr, nullptr, false);
        }

        if (first == nullptr) {
            first = control;
        } else if (parent == nullptr) {
            // Without a parent only the first control is handed back; a later one would be
            // reachable by nobody.
            delete control;
        }
    }
    return first;
}

void CSkinBuilder::ApplyAttributes(const CSkinNode& node, CControlUI& control, CUIManager* manager)
{
    // With the manager set, attribute setters reach the window's fonts and images.
    if (manager != nullptr) {
        control.SetManager(manager, nullptr, false);
        if (const char* defaults = manager->GetClassDefaults(node.Name()))
            control.ApplyAttributeText(defaults);
    }
    // Own attributes come after the class defaults, so they win.
    for (int i = 0; i < node.AttributeCount(); ++i)
        control.SetAttribute(node.AttributeName(i), node.AttributeValue(i));
}

void CSkinBuilder::BuildInclude(const CSkinNode& node, CControlUI* parent, CUIManager* manager)
{
    constexpr int kValueSize = 500; // at most 499 bytes of each value are read
    char count[kValueSize] = {};
    char source[kValueSize] = {};
    const int repeat = node.CopyAttribute("count", count, kValueSize - 1) ? ReadDecimal(count) : 1;
    if (!node.CopyAttribute("source", source, kValueSize - 1) || repeat <= 0)
        return;
    if (m_includeDepth >= kMaxIncludeDepth)
        return;
    for (int i = 0; i < repeat && m_budget->exceeded == nullptr; ++i) {
        if (++m_budget->includes > kMaxIncludes) {
            m_budget->exceeded = kMsgTooManyIncludes;
            break;
        }
        // Each repetition reads and parses the source anew; the included controls are attached
        // to `parent` by the nested build, so what it returns is not needed.
        CSkinBuilder nested;
        nested.m_includeDepth = m_includeDepth + 1;
        nested.m_budget = m_budget;
        CControlUI* included = (m_resourceType != nullptr)
            ? nested.Create(MAKEINTRESOURCEA(ReadDecimal(source)), m_resourceType, m_callback, manager, parent)
            : nested.Create(source, nullptr, m_callback, manager, parent);
        // Without a parent the included controls are attached to nothing: nobody else holds them.
        if (parent == nullptr)
            delete included;
    }
}

} // namespace SkinUI
