/*
 * Stores what drawing needs, such as fonts, images and colours, in one block for the window and
 * one shared by the process. Lookups of fonts, images and class defaults try the window's block
 * before the shared one, and font lookups for drawing end at a default font. Fonts are kept with
 * their unscaled size, so SetDpi can remake them from the original figure after it has changed the
 * scale. Metrics are measured as soon as a paint context exists, otherwise when a font record is
 * first asked for. Language strings are kept only in the shared block, while window attributes and
 * option groups belong to the manager itself.
 */
#include "CUIManager.h"

#include "common/TextEncoding.h"
#include "ui/manager/LanguageTokens.h"
#include "ui/platform/ScopedGdi.h"
#include "ui/render/FontDefaults.h"
#include "ui/render/ImageLoader.h"
#include "ui/render/ScaledImage.h"

#include <algorithm>
#include <memory>
#include <string>
#include <cstdlib>
#include <cstring>

namespace SkinUI {

namespace {

// Face names hold at most 31 bytes and their terminator.
constexpr int kFaceNameLength = LF_FACESIZE - 1;
// Added to the weight of the default GUI font, not used in place of it: a weight of 400 gives
// 1100, which the limit below brings back to 1000.
constexpr LONG kBoldWeightAdded = 700;
constexpr LONG kMaxWeight = 1000; // the largest weight the platform documents

// The tables are keyed by text, so a number is stored and looked up in the same decimal form: 12
// is always "12".
CUIString Key(int id)
{
    CUIString key;
    key.Format("%d", id);
    return key;
}

// A font from the default GUI font description with the given face, size and style. The face is
// GBK and reaches the platform as UTF-16, so a face such as 宋体 is found under any ANSI code page.
HFONT CreateSkinFont(const char* faceName, int size, bool bold, bool underline, bool italic)
{
    LOGFONTW description {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
    const CUIString face(faceName ? faceName : "", kFaceNameLength); // never half a character
    const std::wstring wideFace = text::WideText(face.GetData());
    // At most 31 UTF-16 units are copied, which leaves room for the terminator. The terminator has
    // to be written because the field still holds the default GUI font's name, whose tail would
    // otherwise follow a shorter face name.
    const size_t faceUnits = std::min<size_t>(wideFace.size(), LF_FACESIZE - 1);
    std::memcpy(description.lfFaceName, wideFace.data(), faceUnits * sizeof(wchar_t));
    description.lfFaceName[faceUnits] = L'\0';
    description.lfCharSet = DEFAULT_CHARSET;
    // A negative height asks for the character height, a positive one for the cell height with its
    // internal leading. The size arrives here already scaled.
    description.lfHeight = -size;
    description.lfQuality = kSmoothedQuality;
    if (bold)
        description.lfWeight = std::min(description.lfWeight + kBoldWeightAdded, kMaxWeight);
    if (underline)
        description.lfUnderline = TRUE;
    if (italic)
        description.lfItalic = TRUE;
    return ::CreateFontIndirectW(&description);
}

// A height of 0 marks metrics not measured yet. Code that puts a new font into an existing record
// must clear the metrics, or the old font's figures would stay in use.
bool MetricsMissing(const UIFontInfo& info) { return info.metrics.tmHeight == 0; }

} // namespace

// Frees the handle together with its record, so an HFONT handed out earlier is dead once its entry
// is replaced or removed. The default fonts lie outside the tables, which is why SetDefaultFont
// deletes its old handle itself.
void ReleaseFontRecord::operator()(UIFontInfo* info) const
{
    if (info->font)
        ::DeleteObject(info->font);
    delete info;
}

void ReleaseImageRecord::operator()(UIImageInfo* image) const { ReleaseImage(image); }

// Fills in the metrics through the paint context or a temporary one. With no font or no context
// they stay at 0, so the next request for the record tries again.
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
    // Declared after the scratch context and so destroyed before it: the font is selected out
    // while the context still exists.
    ScopedSelection select(dc, info.font);
    ::GetTextMetricsW(dc, &info.metrics);
}

HFONT CUIManager::AddFont(int id, const char* faceName, int size, bool bold, bool underline, bool italic, Sharing sharing)
{
    HFONT font = CreateSkinFont(faceName, m_dpi.Scale(size), bold, underline, italic);
    if (!font)
        return nullptr;
    auto* info = new UIFontInfo;
    info->font = font;
    info->name.Assign(faceName, kFaceNameLength);
    // The size as asked for, not the scaled one. RemakeFont scales it afresh, so rounding does not
    // add up over several density changes, and FindFont compares against it.
    info->size = size;
    info->bold = bold;
    info->underline = underline;
    info->italic = italic;
    if (m_paintDC)
        MeasureFont(*info);

    // A font under the same number is replaced and released.
    return Target(sharing).fonts.Set(Key(id), info) ? font : nullptr;
}

void CUIManager::SetDefaultFont(const char* faceName, int size, bool bold, bool underline, bool italic, Sharing sharing)
{
    HFONT font = CreateSkinFont(faceName, m_dpi.Scale(size), bold, underline, italic);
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
    // Drops the figures of the replaced font. Without a paint context they stay empty until
    // GetDefaultFontInfo measures them.
    target.metrics = TEXTMETRICW {};
    if (m_paintDC)
        MeasureFont(target);
}

// A negative number asks for the default font directly, and an unknown one ends there too. The
// result is null only when the record found holds no font.
HFONT CUIManager::GetFont(int id)
{
    if (id >= 0) {
        if (UIFontInfo* info = FindWindowThenShared(m_resources.fonts, SharedResources().fonts, Key(id)))
            return info->font;
    }
    return GetDefaultFontInfo()->font;
}

UIFontInfo* CUIManager::GetFontInfo(int id)
{
    UIFontInfo* info = id >= 0 ? FindWindowThenShared(m_resources.fonts, SharedResources().fonts, Key(id)) : nullptr;
    if (!info)
        return GetDefaultFontInfo();
    if (MetricsMissing(*info))
        MeasureFont(*info);
    return info;
}

// Finds the record by comparing handles, in the window's table and then the shared one. A handle
// that RemakeFont has since replaced matches nothing there and gets the default font's record.
UIFontInfo* CUIManager::GetFontInfo(HFONT font)
{
    for (const auto* table : { &m_resources.fonts, &SharedResources().fonts }) {
        if (UIFontInfo* info = table->FindIf([font](const UIFontInfo& candidate) { return candidate.font == font; })) {
            if (MetricsMissing(*info))
                MeasureFont(*info);
            return info;
        }
    }
    return GetDefaultFontInfo();
}

// The face name decides which default applies: while the window's is empty, the shared one is
// used. The pointer is never null, but its font may be if no default was set.
UIFontInfo* CUIManager::GetDefaultFontInfo()
{
    UIFontInfo& info = m_resources.defaultFont.name.IsEmpty() ? SharedResources().defaultFont : m_resources.defaultFont;
    if (MetricsMissing(info))
        MeasureFont(info);
    return &info;
}

// Matches the description a font was added with, so a font of size 12 drawn at one and a half
// times the density is still found as 12, not 18. The default fonts are not searched and nothing
// is created: null means no such entry.
HFONT CUIManager::FindFont(const char* faceName, int size, bool bold, bool underline, bool italic)
{
    for (const auto* table : { &m_resources.fonts, &SharedResources().fonts }) {
        const UIFontInfo* info = table->FindIf([&](const UIFontInfo& candidate) {
            return candidate.name == faceName && candidate.size == size && candidate.bold == bold &&
                   candidate.underline == underline && candidate.italic == italic;
        });
        if (info)
            return info->font;
    }
    return nullptr;
}

// The default font is not in the table and stays, so GetFont still has something to return
// afterwards.
void CUIManager::RemoveAllFonts(Sharing sharing)
{
    (sharing == Sharing::Shared ? SharedResources() : m_resources).fonts.RemoveAll();
}

UIImageInfo* CUIManager::AddImage(const char* name, const char* resourceType, uint32_t mask, bool keepCopy, Sharing sharing)
{
    if (!name || !*name)
        return nullptr;
    const bool typed = resourceType && *resourceType;
    UIImageInfo* image = nullptr;
    if (typed) {
        // A typed resource is named by its number, so a name that does not begin with a digit is
        // refused before loading.
        if (name[0] < '0' || name[0] > '9')
            return nullptr;
        CUIString number;
        // Only the leading digits count and the number is cut to 16 bits: "007" loads resource 7,
        // and "70000" would load 4464. The table entry keeps the name as it was given.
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
    // Must be set before LoadDensityVariant, which loads the variant with the mask it reads from
    // this record.
    image->mask = mask;
    if (!typed)
        LoadDensityVariant(name, *image);
    // A second copy of the pixels at four bytes each: a picture of 100 by 50 takes 20000 bytes.
    // Nothing is copied when the loader gave no pixels.
    if (keepCopy && image->pixels) {
        const size_t size = size_t(image->width) * size_t(image->height) * 4;
        image->adjustCopy = new uint8_t[size];
        std::memcpy(image->adjustCopy, image->pixels, size);
    }

    // An image under the same name is replaced and released.
    return Target(sharing).images.Set(name, image) ? image : nullptr;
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
    return Target(sharing).images.Insert(name, image) ? image : nullptr;
}

UIImageInfo* CUIManager::GetImage(const char* name)
{
    return name ? FindWindowThenShared(m_resources.images, SharedResources().images, name) : nullptr;
}

// An image found in either block is returned as it stands, and the type, mask and copy flag then
// have no effect. They count only when it has to be loaded, and it then goes into the window's
// block.
UIImageInfo* CUIManager::GetOrLoadImage(const char* name, const char* resourceType, uint32_t mask, bool keepCopy)
{
    if (UIImageInfo* image = GetImage(name))
        return image;
    if (!AddImage(name, resourceType, mask, keepCopy, Sharing::Window))
        return nullptr;
    return Target(Sharing::Window).images.Find(name);
}

void CUIManager::RemoveAllImages(Sharing sharing)
{
    (sharing == Sharing::Shared ? SharedResources() : m_resources).images.RemoveAll();
}

// The new font is made before the old one is deleted, so a failure leaves the record usable.
// Handles taken from it earlier become invalid on success, and callers must ask again.
void CUIManager::RemakeFont(UIFontInfo& info)
{
    HFONT font = CreateSkinFont(info.name.GetData(), m_dpi.Scale(info.size), info.bold, info.underline, info.italic);
    if (!font)
        return; // the old size is better than no text
    if (info.font)
        ::DeleteObject(info.font);
    info.font = font;
    info.metrics = TEXTMETRICW {};
    if (m_paintDC)
        MeasureFont(info);
}

// Tries a picture made for the current density. At a scale of one and a half, a base picture of 20
// by 10 accepts only a variant of exactly 30 by 15. A missing or unsuitable variant leaves the
// image unchanged.
void CUIManager::LoadDensityVariant(const char* name, UIImageInfo& image)
{
    const CUIString variantName = DensityVariantName(name, m_dpi);
    if (variantName.IsEmpty())
        return;
    UIImageInfo* variant = LoadImageFile(variantName.GetData(), nullptr, image.mask);
    if (!variant)
        return;
    // Only a picture of the scaled size stands in for the base one: one of another size would
    // stretch, and then the base picture resampled to the exact size looks better.
    if (variant->width == m_dpi.Scale(image.width) && variant->height == m_dpi.Scale(image.height)) {
        SetScaledImage(image, variant->bitmap, variant->width, variant->height, m_dpi.Dpi(), true);
        variant->bitmap = nullptr; // now the image's
    }
    // Runs in both cases: after a match the record no longer holds the bitmap, and otherwise the
    // bitmap is released with it.
    ReleaseImage(variant);
}

void CUIManager::SetDpi(int dpi)
{
    const DpiScale scale(dpi);
    if (scale == m_dpi)
        return;
    // Set before anything is remade, because RemakeFont, SetDefaultFont and LoadDensityVariant all
    // read the scale from this member.
    m_dpi = scale;
    // The window's own fonts follow it; the shared ones belong to every window of the process.
    for (int i = 0; i < m_resources.fonts.GetSize(); ++i) {
        if (UIFontInfo* info = m_resources.fonts.Find(m_resources.fonts.GetAt(i), false))
            RemakeFont(*info);
    }
    if (!m_resources.defaultFont.name.IsEmpty()) {
        RemakeFont(m_resources.defaultFont);
    } else if (!scale.IsIdentity()) {
        // The shared default font is made at the base density: the window takes its own copy at
        // its density.
        const UIFontInfo& shared = SharedResources().defaultFont;
        SetDefaultFont(shared.name.GetData(), shared.size, shared.bold, shared.underline, shared.italic);
    }
    // Pictures keep the copy of the density they were last drawn at until they are drawn at this
    // one; a larger entry of the skin for this density replaces it at once.
    for (const auto* table : { &m_resources.images, &SharedResources().images }) {
        for (int i = 0; i < table->GetSize(); ++i) {
            const char* name = table->GetAt(i);
            UIImageInfo* image = name ? table->Find(name, false) : nullptr;
            // Only pictures loaded by file name can have a variant, since its name is derived from
            // theirs. Typed resources and entries without pixels are passed over.
            if (image && image->resourceType.IsEmpty() && image->pixels)
                LoadDensityVariant(name, *image);
        }
    }
    // New font heights can change the size of controls, so the whole tree is placed again. That
    // happens inside HandlePaint, and the invalidation after this is what brings the paint about.
    RequestRootLayout();
    Invalidate();
}

void CUIManager::AddClassDefaults(const char* elementName, const char* attributes, Sharing sharing)
{
    if (!elementName || !*elementName)
        return;
    Target(sharing).classDefaults.Set(elementName, new CUIString(attributes));
}

// The text belongs to the table entry: the pointer holds until the element's defaults are replaced
// or removed.
const char* CUIManager::GetClassDefaults(const char* elementName)
{
    if (!elementName)
        return nullptr;
    const CUIString* list = FindWindowThenShared(m_resources.classDefaults, SharedResources().classDefaults, elementName);
    return list ? list->GetData() : nullptr;
}

void CUIManager::RemoveAllClassDefaults(Sharing sharing)
{
    (sharing == Sharing::Shared ? SharedResources() : m_resources).classDefaults.RemoveAll();
}

void CUIManager::AddWindowAttribute(const char* name, const char* value)
{
    if (!name || !*name || !value || !*value || m_windowAttributes.Find(name))
        return; // the first value stays
    m_windowAttributes.Insert(name, new CUIString(value));
}

// Null means that no value was stored, which includes one given as empty, since AddWindowAttribute
// does not keep those.
const char* CUIManager::GetWindowAttribute(const char* name)
{
    const CUIString* value = name ? m_windowAttributes.Find(name) : nullptr;
    return value ? value->GetData() : nullptr;
}

void CUIManager::RemoveAllWindowAttributes()
{
    m_windowAttributes.RemoveAll();
}

// Returns false for a control that is already a member, so no control is listed twice. The group
// comes into being with its first member.
bool CUIManager::AddOptionGroup(const char* group, CControlUI* control)
{
    if (!group || !*group || !control)
        return false;
    CUIPtrArray* members = m_optionGroups.Find(group);
    if (members) {
        if (members->Find(control) >= 0)
            return false;
        return members->Add(control);
    }
    members = new CUIPtrArray(6);
    members->Add(control);
    return m_optionGroups.Insert(group, members);
}

CUIPtrArray* CUIManager::GetOptionGroup(const char* group)
{
    return group ? m_optionGroups.Find(group) : nullptr;
}

void CUIManager::RemoveOptionGroup(const char* group, CControlUI* control)
{
    CUIPtrArray* members = GetOptionGroup(group);
    if (!members)
        return;
    const int index = members->Find(control);
    if (index >= 0)
        members->Remove(index);
    // An emptied group is dropped, so a pointer from GetOptionGroup must not be kept across this
    // call.
    if (members->IsEmpty())
        m_optionGroups.Remove(group);
}

void CUIManager::RemoveAllOptionGroups()
{
    m_optionGroups.RemoveAll();
}

void CUIManager::AddMultiLanguageString(int id, const char* text)
{
    SharedResources().multiLanguage.Set(Key(id), new CUIString(text));
}

const char* CUIManager::GetMultiLanguageString(int id)
{
    const CUIString* text = SharedResources().multiLanguage.Find(Key(id));
    return text ? text->GetData() : nullptr;
}

// The qualification is needed: the member of the same name hides the free function inside the
// class.
void CUIManager::ExpandLanguageTokens(CUIString& text) { SkinUI::ExpandLanguageTokens(text, SharedResources().multiLanguage.Raw()); }

// The member pointer picks the colour, so the five setters below share one rule for both blocks.
void CUIManager::SetColor(uint32_t UIResourceBlock::*field, uint32_t color, Sharing sharing)
{
    if (sharing == Sharing::Shared) {
        UIResourceBlock& shared = SharedResources();
        // A window that never chose its own colour follows the shared one.
        if (m_resources.*field == shared.*field)
            m_resources.*field = color;
        // Written after the comparison, which needs the old shared value. With both black, a new
        // shared blue turns both blue; a window set to red keeps its red.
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
