#include "InstallJobThread.h"

#include "install/InstallJob.h"
#include "install/LoggingInstallPlatform.h"
#include "install/SilentInstall.h"
#include "install/win32/CommandLineModes.h"
#include "install/win32/Win32InstallPlatform.h"

void InstallJob(PackageInfo* info)
{
    Win32InstallPlatform platform;
    InstallLog* log = WindowedInstallLog();
    if (!log) {
        RunInstallJob(*info, platform);
        return;
    }
    // With /LOG= the window's installs are logged too; on success the process ends inside the job.
    LogStart(*log, *info, platform.OwnExecutablePath(), false);
    log->AnsiLine("folder: ", info->installFolder);
    log->Line(std::string("role: ") + (info->mainPoint ? "main" : "secondary"));
    LoggingInstallPlatform logging(platform, *log, LoggingInstallPlatform::Mode::Windowed);
    const InstallOutcome outcome = RunInstallJob(*info, logging);
    log->Line("result: exit code " + std::to_string(ExitCodeFor(outcome)) + " in silent mode; the window stays open");
}

DWORD WINAPI InstallJobThread(LPVOID parameter)
{
    InstallJob(static_cast<PackageInfo*>(parameter));
    return 0;
}
