#include "InstallJobThread.h"

#include "install/InstallJob.h"
#include "install/win32/Win32InstallPlatform.h"

void InstallJob(PackageInfo* info)
{
    Win32InstallPlatform platform;
    RunInstallJob(*info, platform);
}

DWORD WINAPI InstallJobThread(LPVOID parameter)
{
    InstallJob(static_cast<PackageInfo*>(parameter));
    return 0;
}
