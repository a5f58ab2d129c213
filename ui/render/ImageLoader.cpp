#include "ImageLoader.h"

#include "common/FileSystem.h"
#include "ui/manager/CUIManager.h"
#include "ui/platform/DibSection.h"
#include "ui/render/PixelConversion.h"
#include "ui/skin/ZipReader.h"

#include <stb_image.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace SkinUI {

namespace {

// A whole, non-empty file.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes)
{
    files::ScopedFile file = files::OpenAnsi(path, "rb");
    return file && files::ReadAll(file.get(), bytes) && !bytes.empty();
}

bool ReadResource(const char* image, const char* type, std::vector<uint8_t>& bytes)
{
    HINSTANCE module = CUIManager::GetResourceInstance();
    // A number travels in the name pointer's low word, as the platform expects.
    const bool numeric = image[0] >= '0' && image[0] <= '9';
    LPCSTR name = numeric ? MAKEINTRESOURCEA(static_cast<WORD>(std::atoi(image))) : image;
    HRSRC resource = ::FindResourceA(module, name, type);
    if (!resource)
        return false;
    const DWORD size = ::SizeofResource(module, resource);
    HGLOBAL loaded = ::LoadResource(module, resource);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data || size == 0)
        return false;
    bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return true;
}

bool ReadZipEntry(const ZipReader& zip, const char* image, std::vector<uint8_t>& bytes)
{
    const int index = zip.FindEntry(image);
    if (index < 0 || zip.GetEntrySize(index) == 0)
        return false;
    bytes.resize(zip.GetEntrySize(index));
    return zip.Extract(index, bytes.data(), bytes.size());
}

bool ReadFromSkin(const char* image, std::vector<uint8_t>& bytes)
{
    const CUIString& zipName = CUIManager::GetResourceZipName();
    if (zipName.IsEmpty())
        return ReadWholeFile((CUIManager::GetResourcePath() + image).GetData(), bytes);
    if (CUIManager::IsZipCached()) {
        const ZipReader* zip = CUIManager::GetOpenZip();
        return zip && ReadZipEntry(*zip, image, bytes);
    }
    std::unique_ptr<ZipReader> zip = ZipReader::OpenFile((CUIManager::GetResourcePath() + zipName.GetData()).GetData());
    return zip && ReadZipEntry(*zip, image, bytes);
}

} // namespace

UIImageInfo* LoadImageFile(const char* image, const char* resourceType, uint32_t mask)
{
    if (!image || !*image)
        return nullptr;
    std::vector<uint8_t> bytes;
    const bool found = (resourceType && *resourceType) ? ReadResource(image, resourceType, bytes)
                                                       : ReadFromSkin(image, bytes);
    if (!found && !ReadWholeFile(image, bytes))
        return nullptr;

    int width = 0, height = 0, channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    std::vector<uint8_t>().swap(bytes);
    if (!decoded)
        return nullptr;
    const DibSection dib = CreateDibSection(nullptr, width, height, RowOrder::TopDown);
    if (!dib.bitmap) {
        stbi_image_free(decoded);
        return nullptr;
    }
    auto* info = new UIImageInfo;
    info->bitmap = dib.bitmap;
    info->pixels = dib.pixels;
    info->width = width;
    info->height = height;
    info->alpha = PremultiplyPixels(decoded, size_t(width) * size_t(height), mask, dib.pixels);
    stbi_image_free(decoded);
    return info;
}

void ReleaseImage(UIImageInfo* image)
{
    if (!image)
        return;
    if (image->bitmap)
        ::DeleteObject(image->bitmap);
    delete[] image->adjustCopy;
    delete image;
}

HBITMAP CreateArgbBitmap(HDC surface, int width, int height, uint8_t** pixels)
{
    const DibSection dib = CreateDibSection(surface, width, height, RowOrder::BottomUp);
    if (pixels)
        *pixels = dib.pixels;
    return dib.bitmap;
}

} // namespace SkinUI
