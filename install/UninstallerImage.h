#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Our uninstaller is the installer's own program without its package: the executable image up to
// the end of its last section, with the package locator at offset 80 cleared (so that it finds no
// package and knows it is the uninstaller) and the header fields that code signing fills (the
// checksum and the certificate table's entry) cleared, since the certificate stays behind.
// False when `installer` is not a 64-bit Windows executable.
bool UninstallerImage(const std::vector<uint8_t>& installer, std::vector<uint8_t>& uninstaller);

// The bytes the executable image takes, from the installer's first bytes (its headers and section
// table); 0 when they are not those of a 64-bit Windows executable.
size_t UninstallerImageSize(const std::vector<uint8_t>& headers);

// How many of the installer's first bytes UninstallerImageSize needs at most.
inline constexpr size_t kUninstallerHeaderBytes = 4096;
