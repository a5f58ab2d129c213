#pragma once

#include "install/InstallPlatform.h"
#include "package/PackageInfo.h"

#include <string>

// The folder rule of the path edit: a backslash is appended unless the text already ends with
// one, is a single character, or its second-to-last character is ":" ("D:" becomes "D:\",
// "D:\Apps" becomes "D:\Apps\", "D:x" stays).
std::string ApplyFolderRule(const std::string& folder);

// The folder offered before the user chooses: an earlier installation's "InstallLocation" (read
// in the 32-bit registry view, where the earlier installers wrote it) with the folder rule
// applied, else the 32-bit program-files folder and a backslash.
std::string DefaultInstallFolder(const PackageInfo& info, InstallPlatform& platform);
