/*
 * Adapts the shared install-folder lookup to callers that know only the uninstall key, using the
 * real Win32 platform.
 */
#include "DefaultFolder.h"

#include "install/InstallFolder.h"
#include "install/win32/Win32InstallPlatform.h"

namespace installer {

std::string DefaultInstallFolder(const std::string& uninstallKey)
{
    Win32InstallPlatform platform;
    PackageInfo info;
    info.uninstallKey = uninstallKey;
    return ::DefaultInstallFolder(info, platform);
}

} // namespace installer
