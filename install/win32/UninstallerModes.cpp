/*
 * Decides at start-up whether this run removes a product, and carries that out.
 * RunUninstallerModes tries the clean-up switch first, then looks for a package in the program and
 * a record beside it, and only then parses the switches. From there a run ends in a usage or error
 * text, in the caller's window or in a silent RunUninstall, and `exitCode` is set whenever the
 * answer is true.
 */
#include "UninstallerModes.h"

#include "common/FileSystem.h"
#include "common/OutputFile.h"
#include "install/InstallerCommandLine.h"
#include "install/LoggingInstallPlatform.h"
#include "install/UninstallMessages.h"
#include "install/win32/ShellCalls.h"
#include "install/win32/Win32InstallPlatform.h"
#include "package/PackageFile.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char kUninstallerUsage[] =
    "Usage: Uninstaller.exe [/S] [/LOG=file] [/?]\n"
    "\n"
    "  /S          uninstall silently: no window, no message box; the exit code tells the result\n"
    "  /LOG=file   append a log of the removal (UTF-8), also with the window\n"
    "  /?          this text\n"
    "\n"
    "Removes what the installation wrote (its install record) and keeps the files the product\n"
    "made itself.\n"
    "Exit codes: 0 removed, 1 bad command line, 3 client or server running, 5 some files could\n"
    "not be removed, 7 another installer or uninstaller of the product is running, 8 no install\n"
    "record, 9 cancelled.\n";

namespace {

constexpr char kCleanupSwitch[] = "/CLEANUP=";

// "/CLEANUP=<process id> /D=<folder>", as RemoveUninstallerLater writes it.
bool RunCleanup(const std::string& arguments)
{
    // Only a line that begins with the switch counts, so the same text further along, in a
    // folder's name say, does not start a clean-up.
    if (arguments.compare(0, std::strlen(kCleanupSwitch), kCleanupSwitch) != 0)
        return false;
    const size_t folderAt = arguments.find(" /D=");
    // Still answered as handled: a clean-up line without its folder removes nothing, and must not
    // go on to open the installer.
    if (folderAt == std::string::npos)
        return true;
    const unsigned long processId =
        std::strtoul(arguments.substr(std::strlen(kCleanupSwitch), folderAt).c_str(), nullptr, 10);
    // The folder is all that follows " /D=", spaces included, so it has to come last. In
    // "/CLEANUP=1234 /D=C:\Shop" the match is at 13 and the folder starts at 17.
    RemoveUninstallerAfter(processId, arguments.substr(folderAt + 4));
    return true;
}

// The folder of a program's path, ending in a backslash.
std::string FolderOf(const std::string& own)
{
    // The backslash is kept because FindInstallation expects it and the record's name is appended
    // directly: "C:\Shop\Uninstaller.exe" gives "C:\Shop\".
    const size_t slash = own.find_last_of('\\');
    return slash == std::string::npos ? std::string() : own.substr(0, slash + 1);
}

// The wording for the log's result line, which is written in English and apart from the GBK texts
// for the user.
const char* OutcomeName(UninstallOutcome outcome)
{
    switch (outcome) {
    case UninstallOutcome::Removed: return "removed";
    case UninstallOutcome::RemovedWithLeftovers: return "removed, some files could not be";
    case UninstallOutcome::ServerRunning: return "the server is running";
    case UninstallOutcome::ClientRunning: return "the client is running";
    case UninstallOutcome::BothRunning: return "the client and the server are running";
    case UninstallOutcome::Busy: return "another installer or uninstaller of the product is running";
    case UninstallOutcome::NoRecord: return "no install record";
    }
    return "unknown";
}

} // namespace

bool RunUninstallerModes(int& exitCode, const UninstallerWindow& window)
{
    const std::string arguments = ArgumentsOf(OwnCommandLine());
    // Has to come before the record is looked for: the copy in the temporary folder has none
    // beside it and would be taken for the installer.
    if (RunCleanup(arguments)) {
        exitCode = 0;
        return true;
    }
    // An installer carries its package; the uninstaller is the same program without one.
    const std::string own = files::OwnExecutablePath();
    if (own.empty() || package::PackageFile::Open(own.c_str()))
        return false;
    const std::string folder = FolderOf(own);
    UninstallTarget target;
    const bool found = FindInstallation(folder, target);
    // A record that exists but cannot be read keeps the run here, to end below with exit code 8;
    // only a missing one hands over to the installer.
    if (!found && files::PathKindOf((folder + kInstallRecordName).c_str()) == files::PathKind::Missing)
        return false; // neither: the installer reports its damaged package as before

    InstallerOptions options;
    std::string error;
    const bool understood = ParseInstallerCommandLine(arguments, options, error);
    // The parser is shared with the installer and accepts its switches too. Any option of these
    // that differs from the value tested here makes the line a bad one.
    const bool installerOnly = !options.folder.empty() || !options.mainPoint || options.launchClient ||
                               options.launchNothing;
    InstallLog log;
    if (!options.logPath.empty())
        log.Open(options.logPath);
    // Set only for a line that parsed, so that the parser's own error is not overwritten.
    if (understood && installerOnly)
        error = "a switch of the installer";
    const bool bad = !understood || installerOnly;
    // Answered before the missing record is reported, so /? and a bad line give 0 and 1 even
    // beside a damaged record.
    if (bad || options.showUsage) {
        if (bad)
            log.AnsiLine("bad command line: ", error);
        if (!options.silent) {
            const std::string text = bad ? error + "\n\n" + kUninstallerUsage : std::string(kUninstallerUsage);
            ShowMessageBox(nullptr, text.c_str(), "Uninstall", MB_OK);
        }
        exitCode = bad ? kUninstallBadCommandLine : kUninstallRemoved;
        return true;
    }
    log.AnsiLine(options.silent ? "start: silent uninstall by " : "start: uninstall with the window by ", own);
    if (!found) {
        log.Line("result: no readable install record, exit code " + std::to_string(kUninstallNoRecord));
        if (!options.silent) {
            char message[2048];
            std::snprintf(message, sizeof message, messages::kMsgUninstallNoRecord, folder.c_str());
            ShowMessageBox(nullptr, message, "Uninstall", MB_OK | MB_ICONWARNING);
        }
        exitCode = kUninstallNoRecord;
        return true;
    }
    log.AnsiLine("product: ", target.record.product);
    log.AnsiLine("folder: ", target.productFolder);
    if (!options.silent) {
        // The window does the removal itself and its return value becomes the exit code; it gets
        // null for the log unless one is open.
        exitCode = window(target, log.IsOpen() ? &log : nullptr);
        return true;
    }
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // The removal's notes go to the log; nothing shows progress.
    Win32InstallPlatform real;
    // RunUninstall is given this wrapper, not `real`. It is declared after the platform it refers
    // to, and so is destroyed before it.
    LoggingInstallPlatform platform(real, log, LoggingInstallPlatform::Mode::Silent);
    package::NoProgress progress;
    const UninstallResult result = RunUninstall(target, platform, progress);
    // With no box to show, the exit code and the log carry the outcome; `result.message` is not
    // used here.
    exitCode = UninstallExitCode(result.outcome);
    log.Line(std::string("result: ") + OutcomeName(result.outcome) + ", exit code " + std::to_string(exitCode));
    return true;
}
