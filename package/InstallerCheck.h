#pragma once
// The one verdict on an installer file that the installer, mkinstaller --verify and mkinstaller
// --extract all take before they write anything, so that they refuse the same packages.
//
// A package is refused when the installer could not install it whatever the sums say (no readable
// locator or info block, no product name, a chunk table that does not fit the file, an unpacked
// total outside the progress run's range), and when it carries integrity sums that do not vouch
// for it. A package carries sums when the locator's kFlagIntegritySums says so or the sums'
// signature follows the info block: then they must be there, of a version this reader knows, and
// match. A package with neither mark (another writer's, or one of our writer's before the sums)
// is taken as the format defines it: its chunks are found damaged only while they are unpacked,
// and a background outside the file is only left out.
//
// For sums of version 2 every byte up to the end of the package must be as written (see
// PackageIntegrity.h). After it, only what code signing leaves is accepted: the certificate table
// the header's entry names, ending the file, after at most 7 zero bytes of padding; the header's
// checksum either 0 or the file's true one.

#include "package/PackageIntegrity.h"

#include <string>
#include <vector>

namespace package {

struct InstallerVerdict {
    bool sound = false;
    // The sums the package carries: 0 for none (or sums that cannot be read), else their version.
    uint16_t sumsVersion = 0;
    // One line per finding, plain ASCII, for the install log and the terminal: a line per chunk
    // (its sum matched, did not, or was not checked) and one per fault found.
    std::vector<std::string> lines;
    // The verdict in one line: what was compared, or the first fault.
    std::string summary;
};

// Reads the whole file once; keeps at most 1 MiB of it in memory. Never writes.
InstallerVerdict CheckInstaller(const char* ansiPath);

// mkinstaller --verify: the verdict, then every chunk of a sound package decoded (without keeping
// its output), so that a package without sums is checked as far as it can be. The verdict's lines,
// its summary and a line per decoded chunk go to `lines`; false when either finds a fault.
bool VerifyInstallerFile(const char* ansiPath, std::vector<std::string>& lines);

} // namespace package
