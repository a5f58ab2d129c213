#include "InstallFolder.h"

#include "common/TextEncoding.h"

namespace {

// The folder was read into a 512-byte buffer: with the backslash and the terminating zero it
// keeps at most 510 bytes, cut at a whole character.
constexpr size_t kMaxFolderBytes = 510;

std::string Bounded(const std::string& folder)
{
    size_t end = 0;
    for (size_t i = 0; i < folder.size();) {
        const size_t next = i + text::CharLength(folder, i);
        if (next > kMaxFolderBytes)
            break;
        end = i = next;
    }
    return folder.substr(0, end);
}

} // namespace

std::string ApplyFolderRule(const std::string& folder)
{
    if (folder.empty() || folder.back() == '\\' || folder.size() == 1 || folder[folder.size() - 2] == ':')
        return folder;
    return folder + "\\";
}

std::string DefaultInstallFolder(const PackageInfo& info, InstallPlatform& platform)
{
    const std::string earlier = platform.ReadInstallLocation(info.uninstallKey.c_str());
    if (!earlier.empty())
        return ApplyFolderRule(Bounded(earlier));
    return Bounded(platform.FolderPath(SpecialFolder::ProgramFiles)) + "\\";
}
