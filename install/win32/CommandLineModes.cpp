#include "CommandLineModes.h"

#include "install/InstallFolder.h"
#include "install/SilentInstall.h"
#include "install/win32/ShellCalls.h"
#include "install/win32/Win32InstallPlatform.h"
#include "package/PackageReader.h"

#include <windows.h>

namespace {

// Process-wide because the window's install job, on its own thread, writes to the same log the
// entry opened; nothing else touches these after the entry has run.
InstallerOptions g_options;
InstallLog g_log;

} // namespace

const InstallerOptions& CommandLineOptions() { return g_options; }

InstallLog* WindowedInstallLog() { return (g_log.IsOpen() && !g_options.silent) ? &g_log : nullptr; }

bool RunCommandLineModes(int& exitCode)
{
    std::string error;
    bool understood = ParseInstallerCommandLine(ArgumentsOf(OwnCommandLine()), g_options, error);
    // A log that was asked for and cannot be written is refused before anything is installed: a
    // roll-out that counts on its logs must not get an exit code 0 and no log.
    if (!g_options.logPath.empty() && !g_log.Open(g_options.logPath) && understood) {
        understood = false;
        error = "/LOG=" + g_options.logPath + " cannot be written: " + g_log.OpenFailure();
    }
    if (!understood || g_options.showUsage) {
        if (!understood)
            g_log.AnsiLine("bad command line: ", error);
        // A silent run must never wait for someone to close a box.
        if (!g_options.silent) {
            const std::string text = understood ? std::string(kInstallerUsage) : error + "\n\n" + kInstallerUsage;
            ShowMessageBox(nullptr, text.c_str(), "Setup", MB_OK | (understood ? MB_ICONINFORMATION : MB_ICONWARNING));
        }
        exitCode = understood ? kExitInstalled : kExitBadCommandLine;
        return true;
    }
    // A folder the installer could not name in its texts, its record or the uninstall entry is
    // refused like any other folder it cannot write to, with or without the window.
    if (g_options.folderNotInGbk) {
        const std::string message = FolderNotInGbkMessage(g_options.folder);
        g_log.AnsiLine("failure: ", message);
        g_log.Line("result: the folder holds a character GBK cannot hold, exit code " + std::to_string(kExitNotWritten));
        if (!g_options.silent)
            ShowMessageBox(nullptr, message.c_str(), "Setup", MB_OK | MB_ICONWARNING);
        exitCode = kExitNotWritten;
        return true;
    }
    if (!g_options.silent)
        return false;
    // No critical-error box either (a folder on a drive without its medium, say): nobody may be
    // there to close it.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

    Win32InstallPlatform platform;
    PackageInfo info;
    const std::string ownPath = platform.OwnExecutablePath();
    ReadPackageInfo(info, ownPath.c_str());
    exitCode = RunSilentInstall(g_options, info, platform, g_log);
    return true;
}
