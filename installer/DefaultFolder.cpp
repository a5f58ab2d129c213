#include "DefaultFolder.h"

#include "common/TextEncoding.h"
#include "install/win32/Win32InstallPlatform.h"
#include "installer/FolderChoice.h"

namespace installer {

namespace {

// The folder was read into a 512-byte buffer: with a backslash and the terminating zero it keeps
// at most 510 bytes.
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

std::string DefaultInstallFolder(const std::string& uninstallKey)
{
    Win32InstallPlatform platform;
    const std::string earlier = platform.ReadInstallLocation(uninstallKey.c_str());
    if (!earlier.empty())
        return WithFolderRule(Bounded(earlier));
    return Bounded(platform.FolderPath(SpecialFolder::ProgramFiles)) + "\\";
}

} // namespace installer
