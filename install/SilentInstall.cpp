/*
 * Settles folder and role in `info`, then hands it to RunInstallJob with a logging wrapper around
 * the platform. The drive check and the client path both read the folder, so it is set first, and
 * a missing drive ends the run before the job starts. Both ways out log a result line with the
 * exit code they return.
 */
#include "SilentInstall.h"

#include "install/InstallFolder.h"
#include "install/LoggingInstallPlatform.h"

#include <algorithm>
#include <cstdio>

int RunSilentInstall(const InstallerOptions& options, PackageInfo& info, InstallPlatform& platform, InstallLog& log)
{
    LogStart(log, info, platform.OwnExecutablePath(), true);
    info.installFolder =
        options.folder.empty() ? DefaultInstallFolder(info, platform) : FolderFromCommandLine(options.folder);
    info.mainPoint = options.mainPoint;
    log.AnsiLine("folder: ", info.installFolder);
    log.Line(std::string("role: ") + (info.mainPoint ? "main" : "secondary"));
    if (!DriveIsPresent(info.installFolder)) {
        log.AnsiLine("failure: ", DriveMissingMessage(info.installFolder));
        log.Line("result: the folder's drive is missing, exit code " + std::to_string(kExitNotWritten));
        return kExitNotWritten;
    }

    // The client's path as the registration steps form it ("%s%s\\" and "%s%s.exe"), to tell its
    // start from the server's.
    LoggingInstallPlatform::Launches launches;
    // Plain joining, so the folder must end in a backslash: "D:\Apps\", "Shop" and "Till" give
    // "D:\Apps\Shop\Till.exe".
    launches.clientProgram = info.installFolder + info.productName + "\\" + info.clientName + ".exe";
    launches.client = options.launchClient;
    // The defaults differ: the server may start unless the switches forbid all starts, the client
    // only when asked for.
    launches.server = !options.launchNothing;
    LoggingInstallPlatform silent(platform, log, LoggingInstallPlatform::Mode::Silent, launches);

    info.installing = true;
    const InstallOutcome outcome = RunInstallJob(info, silent);
    const int code = ExitCodeFor(outcome);
    log.Line(std::string("result: ") + OutcomeName(outcome) + ", exit code " + std::to_string(code));
    return code;
}
