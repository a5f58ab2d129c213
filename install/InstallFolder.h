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

// The folder a command line's /D= names: slashes written as backslashes (a slash is never part
// of a double-byte character), then the folder rule.
std::string FolderFromCommandLine(const std::string& given);

// The folder offered before the user chooses: an earlier installation's "InstallLocation" (read
// in the 32-bit registry view, where the earlier installers wrote it) with the folder rule
// applied, else the 32-bit program-files folder and a backslash.
std::string DefaultInstallFolder(const PackageInfo& info, InstallPlatform& platform);
