#include "PackageLocator.h"

#include "common/ByteOrder.h"

namespace package {

// Kept in the program even though nothing reads it: the writer looks for it in the stub.
__attribute__((used)) const char kStubLargePackages[kStubLargePackagesSize] = "PosInstaller package: 4 GiB";

PackageLocator PackageLocator::Parse(const uint8_t (&bytes)[kLocatorSize])
{
    PackageLocator locator;
    locator.infoOffset = static_cast<int32_t>(bytes::ReadBE32(bytes));
    locator.totalUnpacked = static_cast<int32_t>(bytes::ReadBE32(bytes + 4));
    locator.postInstallFlags = static_cast<int8_t>(bytes[8]);
    return locator;
}

void PackageLocator::Serialize(uint8_t (&bytes)[kLocatorSize]) const
{
    bytes::WriteBE32(bytes, static_cast<uint32_t>(infoOffset));
    bytes::WriteBE32(bytes + 4, static_cast<uint32_t>(totalUnpacked));
    bytes[8] = static_cast<uint8_t>(postInstallFlags);
}

} // namespace package
