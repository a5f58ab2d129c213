#pragma once

#include "install/InstallPlatform.h"
#include "install/InstallerCheckInBackground.h"
#include "package/ChunkExtractor.h"
#include "package/PackageInfo.h"

#include <cstdint>
#include <string>
#include <vector>

// How a job ended; the user sees only the message (or the installed product), a silent install
// its exit code. Failed is a chunk that could not be unpacked (written), Undecodable one that
// could not be decoded: the window shows the same message for both.
enum class InstallOutcome {
    Installed,
    ServerRunning,
    ClientRunning,
    BothRunning,
    DiskTooSmall,
    Damaged,
    Failed,
    Undecodable,
    FileInUse, // a file is held open by another program: nothing changed
    DiskFilled, // the disk filled up while unpacking: nothing changed
    Busy,      // another installer or uninstaller of the product runs: nothing changed
};

// The extraction's result codes: 0 success, 1 a chunk failed to unpack, 2 a chunk failed to decode.
// Both failures show the same message.
constexpr int kExtractOk = package::kExtractOk;
constexpr int kExtractUnpackFailed = package::kExtractUnpackFailed;
constexpr int kExtractDecodeFailed = package::kExtractDecodeFailed;

// Less free space than this on the target disk refuses the installation.
constexpr int32_t kMinFreeMegabytes = 180;

// The whole installation after the install button: refuse while the client or server runs, check
// the free space, extract every chunk below the product folder, register and end the process; or
// clear `installing`, switch back to the pre-install panel and show why. Runs on the job's thread.
InstallOutcome RunInstallJob(PackageInfo& info, InstallPlatform& platform);

// The root whose free space is asked for: the folder text up to and including its first "\" or
// "/", or all of it without one. False when that does not fit the 1024-byte root buffer.
bool VolumeRoot(const std::string& folder, std::string& root);

// The folders along `folder` (a chosen folder, a trailing backslash allowed), itself included, that
// do not exist yet, the deepest first: what an installation makes on its way to the product
// folder, and what a refused one removes again when they are still empty. GBK-aware.
std::vector<std::string> MissingFolders(const std::string& folder);

// Free bytes as whole megabytes, held in a signed 32-bit count (larger volumes are shown as the
// largest count rather than wrapping round to a small one).
int32_t FreeMegabytes(uint64_t freeBytes);

// The verdict on the file the chunks come from (platform.PackagePath(), which OpenPackage opens:
// package::CheckInstaller, the same as mkinstaller --verify and --extract give), taken before
// anything is written, each finding noted; `check` has been reading the file since the job began.
// False when the package is damaged; a package of another writer without sums passes as the
// format allows. The check reads the texts and the background from the file itself.
bool PayloadMatchesSums(InstallPlatform& platform, InstallerCheckInBackground& check);

// Which programs run: 1 the server (a module path containing one of the server texts), 2 the
// client, 3 both. Each module counts once, the server tests first.
int RunningPrograms(const std::vector<std::vector<std::string>>& processModules, const char* clientText,
                    const std::vector<std::string>& serverTexts);

// The running-program check of the installer and the uninstaller: Installed (nothing in the way)
// when neither the client nor the server runs, else which runs, with the message (GBK) that says so.
InstallOutcome CheckRunningPrograms(const PackageInfo& info, InstallPlatform& platform, std::string& message);

// Megabytes of free space the installation needs: at least 180, or what the package unpacks to
// (the new version is staged beside the earlier one) and a margin, whichever is more.
int32_t NeededMegabytes(int64_t totalUnpacked);
