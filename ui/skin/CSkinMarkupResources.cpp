// Reading a skin file from the program's own resource places.

#include "CSkinMarkup.h"

#include "ui/skin/SkinResources.h"

namespace SkinUI {

bool CSkinMarkup::LoadFromFile(const char* name, SkinTextEncoding encoding)
{
    const SkinResources& resources = SkinResources::Process();
    SkinFileSource source;
    source.resourceFolder = resources.GetResourcePath().GetData();
    source.zipName = resources.GetZipName().GetData();
    source.zipCached = resources.IsZipCached();
    source.openZip = resources.GetOpenZip();
    return LoadFromFile(name, encoding, source);
}

} // namespace SkinUI
