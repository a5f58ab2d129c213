// A stub's headers and resource directory from untrusted bytes, and icon files: the editor never
// reads outside the bytes, and whatever it writes, it reads back with the same resources.
#include "tools/pack/IconFile.h"
#include "tools/pack/PeImage.h"
#include "tools/pack/ResourceTable.h"
#include "tools/pack/VersionResource.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> file(data, data + size);
    std::vector<pack::IconImage> icon;
    std::string problem;
    if (!pack::ReadIconFile(file, icon, problem) && problem.empty())
        std::abort(); // a refusal always says why

    pack::PeImage image;
    std::string error;
    if (image.Parse(file, error) != pack::PeImage::Kind::WindowsProgram)
        return 0;
    pack::ResourceTable table;
    if (!image.ReadResources(file, table, error))
        return 0;
    table.Entries().push_back({ pack::ResourceKey::Number(pack::kResourceVersion), pack::ResourceKey::Number(1), 0, 0,
                                pack::BuildVersionResource({}) });
    std::vector<uint8_t> edited;
    if (!image.WriteResources(file, table, edited, error))
        return 0;
    pack::PeImage again;
    pack::ResourceTable back;
    if (again.Parse(edited, error) != pack::PeImage::Kind::WindowsProgram || !again.ReadResources(edited, back, error) ||
        back.Entries().size() != table.Entries().size())
        std::abort();
    return 0;
}
