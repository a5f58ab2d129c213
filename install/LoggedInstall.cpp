/*
 * Turns install outcomes into log texts and exit codes, and runs the window's install job with a
 * log. RunLoggedInstallJob writes the header through LogStart, then the folder and role, and hands
 * RunInstallJob a logging wrapper around the platform, so the job's own events follow the header
 * in the same log. An outcome that comes back goes through both mapping functions into one closing
 * line.
 */
#include "LoggedInstall.h"

#include "install/LoggingInstallPlatform.h"

const char* OutcomeName(InstallOutcome outcome)
{
    switch (outcome) {
    case InstallOutcome::Installed: return "installed";
    case InstallOutcome::ServerRunning: return "the server is running";
    case InstallOutcome::ClientRunning: return "the client is running";
    case InstallOutcome::BothRunning: return "the client and the server are running";
    case InstallOutcome::DiskTooSmall: return "not enough free space";
    case InstallOutcome::Damaged: return "damaged installer";
    case InstallOutcome::Undecodable: return "damaged installer (a chunk does not decode)";
    case InstallOutcome::Failed: return "files or folders could not be written";
    case InstallOutcome::FileInUse: return "a file is in use by another program";
    case InstallOutcome::DiskFilled: return "the disk filled up while unpacking";
    case InstallOutcome::Busy: return "another installer or uninstaller of the product is running";
    }
    // Reached only by a value that no case names; without a default label, compilers that check
    // enum switches can report a missing case.
    return "unknown";
}

// Several outcomes share a code: ServerRunning, ClientRunning and BothRunning all give 3, and only
// OutcomeName tells them apart.
int ExitCodeFor(InstallOutcome outcome)
{
    switch (outcome) {
    case InstallOutcome::Installed: return kExitInstalled;
    case InstallOutcome::ServerRunning:
    case InstallOutcome::ClientRunning:
    case InstallOutcome::BothRunning: return kExitProgramRunning;
    case InstallOutcome::DiskTooSmall: return kExitDiskTooSmall;
    case InstallOutcome::Damaged:
    case InstallOutcome::Undecodable: return kExitDamaged;
    case InstallOutcome::Failed: return kExitNotWritten;
    case InstallOutcome::FileInUse: return kExitFileInUse;
    case InstallOutcome::DiskFilled: return kExitDiskTooSmall;
    case InstallOutcome::Busy: return kExitBusy;
    }
    // An outcome without a case counts as 5, never 0, so it cannot pass for a success.
    return kExitNotWritten;
}

void LogStart(InstallLog& log, const PackageInfo& info, const std::string& installerPath, bool silent)
{
    log.AnsiLine(silent ? "start: silent install by " : "start: install with the window by ", installerPath);
    log.AnsiLine("display name: ", info.displayName);
    log.AnsiLine("product: ", info.productName);
    log.AnsiLine("client: ", info.clientName);
    log.AnsiLine("server: ", info.serverName);
    log.AnsiLine("publisher: ", info.publisher);
    log.AnsiLine("licence: ", info.url);
    log.AnsiLine("version: ", info.version);
}

InstallOutcome RunLoggedInstallJob(PackageInfo& info, InstallPlatform& platform, InstallLog& log)
{
    LogStart(log, info, platform.OwnExecutablePath(), false);
    log.AnsiLine("folder: ", info.installFolder);
    log.Line(std::string("role: ") + (info.mainPoint ? "main" : "secondary"));
    LoggingInstallPlatform logging(platform, log, LoggingInstallPlatform::Mode::Windowed);
    // On success the process ends inside the job, after the platform has logged the result.
    const InstallOutcome outcome = RunInstallJob(info, logging);
    // The code is only quoted here, not returned to the system: FileInUse logs "a file is in use
    // by another program (exit code 6 in silent mode)".
    if (outcome != InstallOutcome::Installed)
        log.Line(std::string("result: ") + OutcomeName(outcome) + " (exit code " + std::to_string(ExitCodeFor(outcome)) +
                 " in silent mode); the window stays open");
    return outcome;
}

