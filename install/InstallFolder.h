#pragma once

#include "install/InstallPlatform.h"
#include "package/PackageInfo.h"

#include <string>

// The folder rule: a backslash is appended unless the text already ends with one, is a single
// character, or its second-to-last character is ":" ("D:" becomes "D:\", "D:\Apps" becomes
// "D:\Apps\", "D:x" stays). Whole characters of the ANSI code page count: the trail byte of a
// double-byte character is never taken for "\" or ":".
std::string ApplyFolderRule(const std::string& folder);

// True when the text's last whole character is a backslash.
bool EndsWithBackslash(const std::string& folder);

// Why a folder text cannot be installed into.
enum class FolderProblem {
    None,
    Empty,
    // Not a full folder on a drive: relative to the current folder ("rel", ".\rel", "..\rel"), to
    // the current drive ("\rel") or to a drive's current folder ("D:rel"), or a network or device
    // path ("\\server\share", "\\?\D:\"). Where such a folder lands depends on where the installer
    // was started from, and the uninstall entry would keep the relative text.
    Relative,
    // A name of dots and blanks only ("...", " "), one with a character that names cannot hold
    // (< > : " | ? * or a control character), or a broken double-byte character.
    BadName,
    // Longer than 510 bytes before its final backslash (the 512-byte folder buffer).
    TooLong,
};

// The folder a text names, made absolute and normal as the platform itself would use it, so that
// what is created is what is stored: "/" becomes "\", repeated separators count once, "." and ".."
// are resolved (".." never climbs above the drive), the trailing dots and blanks the platform drops
// from each name are dropped, and it ends in one backslash ("D:" is "D:\"). Whole characters count:
// the trail byte 0x5C of a double-byte character is not a separator. `normal` is set only when the
// answer is None.
FolderProblem NormalFolder(const std::string& text, std::string& normal);

// A short English reason for a refused folder, for the usage box and the log.
const char* FolderProblemText(FolderProblem problem);

// The drive of a normal folder ("D:\"), which the platform must know before anything is installed:
// a drive that is not there (a removed USB disk, a letter never given) would otherwise be reported
// as a disk with no free space.
std::string DriveOf(const std::string& normalFolder);

// True when the normal folder's drive is there (files::IsDirectory of its root).
bool DriveIsPresent(const std::string& normalFolder);

// The message for a folder whose drive is missing: messages::kMsgDriveMissing with the drive.
std::string DriveMissingMessage(const std::string& normalFolder);

// The message for a folder that holds a character GBK cannot hold: messages::kMsgFolderNotInGbk
// with the folder, each such character shown as "?" (the folder may carry kNotInGbk markers).
std::string FolderNotInGbkMessage(const std::string& folder);

// The folder a command line's /D= names, made normal; empty when NormalFolder refuses it (the
// command line's parser has refused such a text already).
std::string FolderFromCommandLine(const std::string& given);

// The folder offered before the user chooses: an earlier installation's "InstallLocation" (read
// in the 32-bit registry view, where the earlier installers wrote it) made normal, else the
// 32-bit program-files folder and a backslash. A stored location that is relative or otherwise
// refused by NormalFolder (an earlier installer stored what it was given) is not offered.
std::string DefaultInstallFolder(const PackageInfo& info, InstallPlatform& platform);
