/*
 * Leads from the thread's start parameter to the install job, supplying the real platform and
 * choosing the logged or the plain run.
 */
#include "InstallJobThread.h"

#include "install/InstallJob.h"
#include "install/LoggedInstall.h"
#include "install/win32/CommandLineModes.h"
#include "install/win32/Win32InstallPlatform.h"

void InstallJob(PackageInfo* info)
{
    Win32InstallPlatform platform;
    InstallJob(info, platform);
}

void InstallJob(PackageInfo* info, InstallPlatform& platform)
{
    InstallLog* log = WindowedInstallLog();
    if (!log) {
        RunInstallJob(*info, platform);
        return;
    }
    // With /LOG= the window's installs are logged too.
    RunLoggedInstallJob(*info, platform, *log);
}

DWORD WINAPI InstallJobThread(LPVOID parameter)
{
    // Nothing here copies or frees the PackageInfo: it must outlive the job.
    InstallJob(static_cast<PackageInfo*>(parameter));
    return 0;
}
