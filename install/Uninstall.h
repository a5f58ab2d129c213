#pragma once
// Removing an installation by its install record: exactly the files and folders it lists, the
// shortcuts and the start-menu folder it made and its uninstall entry; everything the product made
// itself stays. Portable behind InstallPlatform; runs on the uninstaller's worker thread (windowed)
// or its main thread (silent).

#include "install/InstallPlatform.h"
#include "install/InstallRecord.h"
#include "package/ProgressSink.h"

#include <string>

enum class UninstallOutcome {
    Removed,
    RemovedWithLeftovers, // some listed files could not be removed (held open, denied): named in `leftover`
    ServerRunning,
    ClientRunning,
    BothRunning,
    Busy,     // another installer or uninstaller of the product runs
    NoRecord, // no readable install record in the product folder
};

// Exit codes of the uninstaller's silent mode.
constexpr int kUninstallRemoved = 0;
constexpr int kUninstallBadCommandLine = 1;
constexpr int kUninstallProgramRunning = 3;
constexpr int kUninstallLeftovers = 5;
constexpr int kUninstallBusy = 7;
constexpr int kUninstallNoRecord = 8;
// The window's mode only: the user closed the confirmation (cancel, the close button, Escape), and
// nothing was removed.
constexpr int kUninstallCancelled = 9;

int UninstallExitCode(UninstallOutcome outcome);

// What the uninstaller found before it changed anything: the record (for the window's texts) and
// the product folder it lies in ("...\<product>\", ending in a backslash).
struct UninstallTarget {
    std::string productFolder;
    InstallRecord record;
};

// Reads the record of the installation in `productFolder` (ending in a backslash). False when
// there is none or it is damaged.
bool FindInstallation(const std::string& productFolder, UninstallTarget& target);

struct UninstallResult {
    UninstallOutcome outcome = UninstallOutcome::Removed;
    std::string leftover; // the first path that could not be removed, when some could not be
    std::string message;  // the text to show the user, in GBK; empty after a clean removal
};

// The whole removal: refuses while the client or the server runs or while another installer or
// uninstaller of the product runs; finishes or undoes an upgrade that was cut short; removes what
// the record lists (the running uninstaller itself excepted: `platform.RemoveUninstallerLater`
// takes it and the product folder, once empty, after this process ends). Progress goes to
// `progress`: one unit per listed file, out of `ProgressTotal(target)`.
UninstallResult RunUninstall(const UninstallTarget& target, InstallPlatform& platform, package::ProgressSink& progress);

int32_t ProgressTotal(const UninstallTarget& target);

// The product's display caption for the uninstaller's window and message boxes (GBK).
std::string UninstallCaption(const InstallRecord& record);
