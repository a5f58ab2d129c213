#include "CUIManager.h"

#include "ui/manager/LanguageTokens.h"
#include "ui/platform/ScopedGdi.h"
#include "ui/render/ImageLoader.h"

#include <algorithm>
#include <memory>
#include <cstdlib>
#include <cstring>

namespace SkinUI {

namespace {

// Face names hold at most 31 bytes and their terminator.
constexpr int kFaceNameLength = LF_FACESIZE - 1;
constexpr LONG kBoldWeightAdded = 700;
constexpr LONG kMaxWeight = 1000; // the largest weight the platform documents

CUIString Key(int id)
{
    CUIString key;
    key.Format("%d", id);
    return key;
}

// A font from the default GUI font description with the given face, size and style.
HFONT CreateSkinFont(const char* faceName, int size, bool bold, bool underline, bool italic)
{
    LOGFONTA description {};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
    const CUIString face(faceName ? faceName : "", kFaceNameLength); // never half a character
    std::memcpy(description.lfFaceName, face.GetData(), static_cast<size_t>(face.GetLength()) + 1);
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfHeight = -size;
    if (bold)
        description.lfWeight = std::min(description.lfWeight + kBoldWeightAdded, kMaxWeight);
    if (underline)
        description.lfUnderline = TRUE;
    if (italic)
        description.lfItalic = TRUE;
    return ::CreateFontIndirectA(&description);
}

void DeleteFontRecord(UIFontInfo* info)
{
    if (info->font)
        ::DeleteObject(info->font);
    delete info;
}

bool MetricsMissing(const UIFontInfo& info) { return info.metrics.tmHeight == 0; }

template <typename Visit>
void ForEachValue(CUIStringMap& map, Visit visit)
{
    for (int i = 0; i < map.GetSize(); ++i) {
        if (const char* key = map.GetAt(i))
            visit(map.Find(key, false));
    }
}

} // namespace

void CUIManager::MeasureFont(UIFontInfo& info)
{
    if (!info.font)
        return;
    // Without a window yet, a context made for the measurement.
    std::unique_ptr<ScopedMemoryDC> scratch;
    if (!m_paintDC)
        scratch = std::make_unique<ScopedMemoryDC>();
    HDC dc = m_paintDC ? m_paintDC : scratch->Get();
    if (!dc)
        return;
    ScopedSelection select(dc, info.font);
    ::GetTextMetricsA(dc, &info.metrics);
}

HFONT CUIManager::AddFont(int id, const char* faceName, int size, bool bold, bool underline, bool italic, Sharing sharing)
{
    HFONT font = CreateSkinFont(faceName, size, bold, underline, italic);
    if (!font)
        return nullptr;
    auto* info = new UIFontInfo;
    info->font = font;
    info->name.Assign(faceName, kFaceNameLength);
    info->size = size;
    info->bold = bold;
    info->underline = underline;
    info->italic = italic;
    if (m_paintDC)
        MeasureFont(*info);

    const CUIString key = Key(id);
    CUIStringMap& table = Target(sharing).fonts;
    if (auto* old = static_cast<UIFontInfo*>(table.Find(key))) {
        DeleteFontRecord(old);
        table.Remove(key);
    }
    if (!table.Insert(key, info)) {
        DeleteFontRecord(info);
        return nullptr;
    }
    return font;
}

void CUIManager::SetDefaultFont(const char* faceName, int size, bool bold, bool underline, bool italic, Sharing sharing)
{
    HFONT font = CreateSkinFont(faceName, size, bold, underline, italic);
    if (!font)
        return;
    UIFontInfo& target = sharing == Sharing::Shared ? SharedResources().defaultFont : m_resources.defaultFont;
    if (target.font)
        ::DeleteObject(target.font);
    target.font = font;
    target.name.Assign(faceName, kFaceNameLength);
    target.size = size;
    target.bold = bold;
    target.underline = underline;
    target.italic = italic;
    target.metrics = TEXTMETRICA {};
    if (m_paintDC)
        MeasureFont(target);
}

HFONT CUIManager::GetFont(int id)
{
    if (id >= 0) {
        const CUIString key = Key(id);
        if (auto* info = static_cast<UIFontInfo*>(m_resources.fonts.Find(key)))
            return info->font;
        if (auto* info = static_cast<UIFontInfo*>(SharedResources().fonts.Find(key)))
            return info->font;
    }
    return GetDefaultFontInfo()->font;
}

UIFontInfo* CUIManager::GetFontInfo(int id)
{
    UIFontInfo* info = nullptr;
    if (id >= 0) {
        const CUIString key = Key(id);
        info = static_cast<UIFontInfo*>(m_resources.fonts.Find(key));
        if (!info)
            info = static_cast<UIFontInfo*>(SharedResources().fonts.Find(key));
    }
    if (!info)
        return GetDefaultFontInfo();
    if (MetricsMissing(*info))
        MeasureFont(*info);
    return info;
}

UIFontInfo* CUIManager::GetFontInfo(HFONT font)
{
    for (CUIStringMap* table : { &m_resources.fonts, &SharedResources().fonts }) {
        for (int i = 0; i < table->GetSize(); ++i) {
            auto* info = static_cast<UIFontInfo*>(table->Find(table->GetAt(i), false));
            if (info && info->font == font) {
                if (MetricsMissing(*info))
                    MeasureFont(*info);
                return info;
            }
        }
    }
    return GetDefaultFontInfo();
}

UIFontInfo* CUIManager::GetDefaultFontInfo()
{
    UIFontInfo& info = m_resources.defaultFont.name.IsEmpty() ? SharedResources().defaultFont : m_resources.defaultFont;
    if (MetricsMissing(info))
        MeasureFont(info);
    return &info;
}

HFONT CUIManager::FindFont(const char* faceName, int size, bool bold, bool underline, bool italic)
{
    for (CUIStringMap* table : { &m_resources.fonts, &SharedResources().fonts }) {
        for (int i = 0; i < table->GetSize(); ++i) {
            auto* info = static_cast<UIFontInfo*>(table->Find(table->GetAt(i), false));
            if (info && info->name == faceName && info->size == size && info->bold == bold &&
                info->underline == underline && info->italic == italic)
                return info->font;
        }
    }
    return nullptr;
}

void CUIManager::RemoveAllFonts(Sharing sharing)
{
    CUIStringMap& table = (sharing == Sharing::Shared ? SharedResources() : m_resources).fonts;
    ForEachValue(table, [](void* value) { DeleteFontRecord(static_cast<UIFontInfo*>(value)); });
    table.RemoveAll();
}

UIImageInfo* CUIManager::AddImage(const char* name, const char* resourceType, uint32_t mask, bool keepCopy, Sharing sharing)
{
    if (!name || !*name)
        return nullptr;
    const bool typed = resourceType && *resourceType;
    UIImageInfo* image = nullptr;
    if (typed) {
        if (name[0] < '0' || name[0] > '9')
            return nullptr;
        CUIString number;
        number.Format("%u", static_cast<unsigned>(static_cast<uint16_t>(std::strtoul(name, nullptr, 10))));
        image = LoadImageFile(number.GetData(), resourceType, mask);
    } else {
        image = LoadImageFile(name, nullptr, mask);
    }
    if (!image)
        return nullptr;
    image->keepCopy = keepCopy;
    if (typed)
        image->resourceType = resourceType;
    image->mask = mask;
    if (keepCopy && image->pixels) {
        const size_t size = size_t(image->width) * size_t(image->height) * 4;
        image->adjustCopy = new uint8_t[size];
        std::memcpy(image->adjustCopy, image->pixels, size);
    }

    CUIStringMap& table = Target(sharing).images;
    if (auto* old = static_cast<UIImageInfo*>(table.Find(name))) {
        ReleaseImage(old);
        table.Remove(name);
    }
    if (!table.Insert(name, image)) {
        ReleaseImage(image);
        return nullptr;
    }
    return image;
}

UIImageInfo* CUIManager::AddImage(const char* name, HBITMAP bitmap, int width, int height, bool alpha, Sharing sharing)
{
    if (!name || !*name || !bitmap || width <= 0 || height <= 0)
        return nullptr;
    auto* image = new UIImageInfo;
    image->bitmap = bitmap;
    image->width = width;
    image->height = height;
    image->alpha = alpha;
    if (!Target(sharing).images.Insert(name, image)) {
        ReleaseImage(image);
        return nullptr;
    }
    return image;
}

UIImageInfo* CUIManager::GetImage(const char* name)
{
    if (!name)
        return nullptr;
    if (auto* image = static_cast<UIImageInfo*>(m_resources.images.Find(name)))
        return image;
    return static_cast<UIImageInfo*>(SharedResources().images.Find(name));
}

UIImageInfo* CUIManager::GetOrLoadImage(const char* name, const char* resourceType, uint32_t mask, bool keepCopy)
{
    if (UIImageInfo* image = GetImage(name))
        return image;
    if (!AddImage(name, resourceType, mask, keepCopy, Sharing::Window))
        return nullptr;
    return static_cast<UIImageInfo*>(Target(Sharing::Window).images.Find(name));
}

void CUIManager::RemoveAllImages(Sharing sharing)
{
    CUIStringMap& table = (sharing == Sharing::Shared ? SharedResources() : m_resources).images;
    ForEachValue(table, [](void* value) { ReleaseImage(static_cast<UIImageInfo*>(value)); });
    table.RemoveAll();
}

void CUIManager::AddClassDefaults(const char* elementName, const char* attributes, Sharing sharing)
{
    if (!elementName || !*elementName)
        return;
    CUIStringMap& table = Target(sharing).classDefaults;
    delete static_cast<CUIString*>(table.Set(elementName, new CUIString(attributes)));
}

const char* CUIManager::GetClassDefaults(const char* elementName)
{
    if (!elementName)
        return nullptr;
    auto* list = static_cast<CUIString*>(m_resources.classDefaults.Find(elementName));
    if (!list)
        list = static_cast<CUIString*>(SharedResources().classDefaults.Find(elementName));
    return list ? list->GetData() : nullptr;
}

void CUIManager::RemoveAllClassDefaults(Sharing sharing)
{
    CUIStringMap& table = (sharing == Sharing::Shared ? SharedResources() : m_resources).classDefaults;
    ForEachValue(table, [](void* value) { delete static_cast<CUIString*>(value); });
    table.RemoveAll();
}

void CUIManager::AddWindowAttribute(const char* name, const char* value)
{
    if (!name || !*name || !value || !*value || m_windowAttributes.Find(name))
        return; // the first value stays
    auto* copy = new CUIString(value);
    if (!m_windowAttributes.Insert(name, copy))
        delete copy;
}

const char* CUIManager::GetWindowAttribute(const char* name)
{
    auto* value = name ? static_cast<CUIString*>(m_windowAttributes.Find(name)) : nullptr;
    return value ? value->GetData() : nullptr;
}

void CUIManager::RemoveAllWindowAttributes()
{
    ForEachValue(m_windowAttributes, [](void* value) { delete static_cast<CUIString*>(value); });
    m_windowAttributes.Resize(CUIStringMap::kDefaultBuckets);
}

bool CUIManager::AddOptionGroup(const char* group, CControlUI* control)
{
    if (!group || !*group || !control)
        return false;
    auto* members = static_cast<CUIPtrArray*>(m_optionGroups.Find(group));
    if (members) {
        if (members->Find(control) >= 0)
            return false;
        return members->Add(control);
    }
    members = new CUIPtrArray(6);
    members->Add(control);
    m_optionGroups.Insert(group, members);
    return true;
}

CUIPtrArray* CUIManager::GetOptionGroup(const char* group)
{
    return group ? static_cast<CUIPtrArray*>(m_optionGroups.Find(group)) : nullptr;
}

void CUIManager::RemoveOptionGroup(const char* group, CControlUI* control)
{
    CUIPtrArray* members = GetOptionGroup(group);
    if (!members)
        return;
    const int index = members->Find(control);
    if (index >= 0)
        members->Remove(index);
    if (members->IsEmpty()) {
        delete members;
        m_optionGroups.Remove(group);
    }
}

void CUIManager::RemoveAllOptionGroups()
{
    ForEachValue(m_optionGroups, [](void* value) { delete static_cast<CUIPtrArray*>(value); });
    m_optionGroups.RemoveAll();
}

void CUIManager::AddMultiLanguageString(int id, const char* text)
{
    CUIStringMap& table = SharedResources().multiLanguage;
    delete static_cast<CUIString*>(table.Set(Key(id), new CUIString(text)));
}

const char* CUIManager::GetMultiLanguageString(int id)
{
    auto* text = static_cast<CUIString*>(SharedResources().multiLanguage.Find(Key(id)));
    return text ? text->GetData() : nullptr;
}

void CUIManager::ExpandLanguageTokens(CUIString& text) { SkinUI::ExpandLanguageTokens(text, SharedResources().multiLanguage); }

void CUIManager::SetColor(uint32_t UIResourceBlock::*field, uint32_t color, Sharing sharing)
{
    if (sharing == Sharing::Shared) {
        UIResourceBlock& shared = SharedResources();
        // A window that never chose its own colour follows the shared one.
        if (m_resources.*field == shared.*field)
            m_resources.*field = color;
        shared.*field = color;
    } else {
        m_resources.*field = color;
    }
}

void CUIManager::SetDefaultDisabledFontColor(uint32_t color, Sharing s) { SetColor(&UIResourceBlock::disabledColor, color, s); }
void CUIManager::SetDefaultFontColor(uint32_t color, Sharing s) { SetColor(&UIResourceBlock::fontColor, color, s); }
void CUIManager::SetDefaultLinkFontColor(uint32_t color, Sharing s) { SetColor(&UIResourceBlock::linkColor, color, s); }
void CUIManager::SetDefaultLinkHoverFontColor(uint32_t color, Sharing s) { SetColor(&UIResourceBlock::linkHoverColor, color, s); }
void CUIManager::SetDefaultSelectedColor(uint32_t color, Sharing s) { SetColor(&UIResourceBlock::selectedColor, color, s); }

} // namespace SkinUI
