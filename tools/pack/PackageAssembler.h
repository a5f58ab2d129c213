#pragma once

#include "package/PackageLayout.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pack {

// Everything an installer file is made of, texts already in GBK.
struct PackageParts {
    std::vector<uint8_t> stub;       // the installer executable; at least 89 bytes
    std::vector<uint8_t> background; // a BMP file image, or empty
    std::vector<std::vector<uint8_t>> chunks; // stored chunks, in order
    std::string texts[package::kInfoTextCount]; // in the info block's order
    int32_t totalUnpacked = 0;
    int32_t postInstallFlags = 0;
    // Record a CRC-32 of the background and of every chunk after the info block's fields, so that
    // the installer can refuse a damaged download before it writes anything. Off only for tests
    // that need a package as older writers made it.
    bool integritySums = true;
};

// Smallest stub that can hold the locator at offset 80.
constexpr size_t kMinStubSize = package::kLocatorOffset + package::kLocatorSize;

// Writes the installer: the stub with the locator at offset 80, the background, the chunks, the
// info block (with the integrity sums), a copy of the locator and two zero bytes. False with a
// message when the parts do not fit the format (info block and its sums over 1024 bytes, too many
// chunks, file of 2 GiB or more, a text over 65535 bytes) or the file cannot be written.
bool WritePackage(std::FILE* out, const PackageParts& parts, std::string& error);

} // namespace pack
