/*
 * Keeps the program's skin location, a folder or a ZIP archive, and reads files from it by name,
 * besides resources built into the module. The ZIP name decides the route: when empty, files come
 * from the folder, otherwise from the archive. That archive is either held open between reads or
 * opened for each one. Set the folder before a ZIP file that stays open, because its path is
 * joined at that moment.
 */
#include "SkinResources.h"

#include "common/FileSystem.h"
#include "common/TextEncoding.h"
#include "ui/platform/WideResourceName.h"
#include "ui/skin/ZipReader.h"

#include <cstdlib>

namespace SkinUI {

namespace {

bool ReadZipEntry(const ZipReader& zip, const char* name, std::vector<uint8_t>& bytes)
{
    const int index = zip.FindEntry(name);
    if (index < 0 || zip.GetEntrySize(index) == 0)
        return false;
    // The buffer is resized before extraction, so its contents count only when the result is true.
    bytes.resize(zip.GetEntrySize(index));
    return zip.Extract(index, bytes.data(), bytes.size());
}

} // namespace

bool ReadWholeAnsiFile(const char* path, std::vector<uint8_t>& bytes)
{
    files::ScopedFile file = files::OpenAnsi(path, "rb");
    // An empty file counts as a failure, just as an empty ZIP entry does.
    return file && files::ReadAll(file.get(), bytes) && !bytes.empty();
}

SkinResources::SkinResources() = default;
SkinResources::~SkinResources() = default;

SkinResources& SkinResources::Process()
{
    static SkinResources* resources = new SkinResources; // lives until exit, never torn down
    return *resources;
}

void SkinResources::SetResourcePath(const char* path)
{
    m_resourcePath = path;
    // An empty path stays empty, so names remain relative; a lone backslash would point at the
    // root of the drive.
    if (m_resourcePath.IsEmpty())
        return;
    // The last character, stepping by whole characters so that a trail byte 0x5C is not a backslash.
    const char* last = m_resourcePath.GetData();
    for (const char* p = last; *p != '\0'; p += text::CharLength(p))
        last = p;
    // "skin" becomes "skin\", while "skin/" is kept as it is. A final double-byte character has
    // length 2 and so gets a backslash whatever its trail byte.
    if (text::CharLength(last) != 1 || (*last != '\\' && *last != '/'))
        m_resourcePath += '\\';
}

void SkinResources::SetZipBuffer(const uint8_t* buffer, size_t size)
{
    if (m_zipName == kMemoryZipName)
        return; // a second buffer is ignored
    if (m_keepZipOpen)
        m_zip.reset();
    m_zipName = kMemoryZipName;
    if (m_keepZipOpen)
        m_zip = ZipReader::OpenMemory(buffer, size);
}

void SkinResources::SetZipFile(const char* name, bool keepOpen)
{
    if (m_zipName == name && m_keepZipOpen == keepOpen)
        return;
    // Dropping the old reader first means that a failed open leaves none, and ReadSkinFile then
    // fails instead of reading the previous archive.
    m_zip.reset();
    m_zipName = name;
    m_keepZipOpen = keepOpen;
    if (keepOpen)
        m_zip = ZipReader::OpenFile((m_resourcePath + name).GetData());
}

bool SkinResources::ReadSkinFile(const char* name, std::vector<uint8_t>& bytes) const
{
    if (m_zipName.IsEmpty())
        return ReadWholeAnsiFile((m_resourcePath + name).GetData(), bytes);
    if (m_keepZipOpen)
        return m_zip && ReadZipEntry(*m_zip, name, bytes);
    // The archive is opened for this read and closed when the function returns.
    std::unique_ptr<ZipReader> zip = ZipReader::OpenFile((m_resourcePath + m_zipName.GetData()).GetData());
    return zip && ReadZipEntry(*zip, name, bytes);
}

bool SkinResources::ReadProgramResource(const char* name, const char* type, std::vector<uint8_t>& bytes) const
{
    HINSTANCE module = GetResourceInstance();
    // A number travels in the name pointer's low word, as the platform expects.
    const bool numeric = name[0] >= '0' && name[0] <= '9';
    // The leading digit alone decides: "101" becomes resource number 101, and "12ab" becomes 12
    // because atoi stops at the first non-digit.
    const WideResourceName id(numeric ? MAKEINTRESOURCEA(static_cast<WORD>(std::atoi(name))) : name);
    const WideResourceName wideType(type);
    HRSRC resource = ::FindResourceW(module, id.Get(), wideType.Get());
    if (!resource)
        return false;
    const DWORD size = ::SizeofResource(module, resource);
    HGLOBAL loaded = ::LoadResource(module, resource);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data || size == 0)
        return false;
    // The locked data belongs to the module and is not freed here; the caller gets its own copy.
    bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return true;
}

} // namespace SkinUI
