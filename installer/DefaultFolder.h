#pragma once

#include <string>

namespace installer {

// The folder the path edit offers first: the "InstallLocation" that an earlier installation wrote
// below `uninstallKey` (read in the registry's 32-bit view, where the earlier installers wrote it)
// with the folder rule applied; else the 32-bit program-files folder followed by a backslash. The
// registry text is cut, at a whole character, so that it fits 510 bytes with its backslash.
std::string DefaultInstallFolder(const std::string& uninstallKey);

} // namespace installer
