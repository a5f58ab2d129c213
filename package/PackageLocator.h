#pragma once

#include "package/PackageLayout.h"

#include <cstdint>

namespace package {

// The 9 bytes written at file offset 80 of the executable, pointing at the info block.
struct PackageLocator {
    int32_t infoOffset = 0;    // valid only when not negative and not beyond the file size
    int32_t totalUnpacked = 0; // sum of all chunks' unpacked sizes; sizes the progress run
    int32_t postInstallFlags = 0; // stored as a signed byte

    bool Large() const { return (postInstallFlags & kFlagLargePackage) != 0; }
    // The info offset and the unpacked total as the package means them (see kFlagLargePackage);
    // a negative offset lies outside every file.
    int64_t InfoOffset() const { return StoredValue(infoOffset, Large()); }
    int64_t TotalUnpacked() const { return StoredValue(totalUnpacked, Large()); }

    static PackageLocator Parse(const uint8_t (&bytes)[kLocatorSize]);
    void Serialize(uint8_t (&bytes)[kLocatorSize]) const;
};

} // namespace package
