#include "PackageAssembler.h"

#include "package/InfoBlock.h"
#include "package/PackageIntegrity.h"
#include "package/PackageLocator.h"

namespace pack {

namespace {

// The spares of a typical package; nothing reads them.
constexpr int64_t kSpare1 = static_cast<int64_t>(0x8000000000000000ull);
constexpr int64_t kSpare2 = 0x7FFFFFFFFFFFFFFFll;

bool WriteAll(std::FILE* out, const uint8_t* data, size_t size)
{
    return size == 0 || std::fwrite(data, 1, size, out) == size;
}

} // namespace

bool WritePackage(std::FILE* out, const PackageParts& parts, std::string& error)
{
    if (parts.stub.size() < kMinStubSize) {
        error = "the stub must be at least " + std::to_string(kMinStubSize) + " bytes long";
        return false;
    }
    if (parts.chunks.empty() || parts.chunks.size() > static_cast<size_t>(package::kMaxChunkCount)) {
        error = "a package holds 1 to " + std::to_string(package::kMaxChunkCount) + " chunks, not " +
                std::to_string(parts.chunks.size());
        return false;
    }
    for (const std::string& text : parts.texts) {
        if (text.size() > 0xFFFF) {
            error = "a text of " + std::to_string(text.size()) + " bytes is longer than 65535";
            return false;
        }
    }

    // Offsets are signed 32-bit: the whole file must stay below 2 GiB.
    constexpr uint64_t kFileLimit = 0x7FFFFFFF;
    uint64_t offset = parts.stub.size();
    package::InfoBlock block;
    block.backgroundOffset = static_cast<int32_t>(offset);
    block.backgroundSize = static_cast<int32_t>(parts.background.size());
    offset += parts.background.size();
    block.firstChunkOffset = static_cast<int32_t>(offset);
    for (const std::vector<uint8_t>& chunk : parts.chunks) {
        block.chunkSizes.push_back(static_cast<int32_t>(chunk.size()));
        offset += chunk.size();
        if (offset > kFileLimit)
            break;
    }
    for (int i = 0; i < package::kInfoTextCount; ++i)
        block.texts[i] = parts.texts[i];
    block.spare1 = kSpare1;
    block.spare2 = kSpare2;
    if (parts.integritySums) {
        package::IntegrityRecord sums;
        sums.backgroundCrc = package::Crc32(parts.background.data(), parts.background.size());
        for (const std::vector<uint8_t>& chunk : parts.chunks)
            sums.chunkCrcs.push_back(package::Crc32(chunk.data(), chunk.size()));
        block.trailing = sums.Serialize();
    }
    const std::vector<uint8_t> info = block.Serialize();
    if (parts.integritySums && info.size() > package::kInfoBlockReadSize) {
        const size_t sums = package::IntegrityRecord::SerializedSize(parts.chunks.size());
        error = "the info block with its integrity sums takes " + std::to_string(info.size()) + " bytes (" +
                std::to_string(sums) + " of them the sums of " + std::to_string(parts.chunks.size()) +
                " chunks), more than the " + std::to_string(package::kInfoBlockReadSize) +
                " the installer reads: use fewer chunks or shorter texts";
        return false;
    }
    if (info.size() > package::kInfoBlockReadSize) {
        error = "the info block takes " + std::to_string(info.size()) + " bytes, more than the " +
                std::to_string(package::kInfoBlockReadSize) + " the installer reads: use fewer chunks or shorter texts";
        return false;
    }
    const uint64_t infoOffset = offset;
    if (infoOffset + info.size() + package::kLocatorSize + 2 > kFileLimit) {
        error = "the installer would be 2 GiB or larger";
        return false;
    }

    package::PackageLocator locator;
    locator.infoOffset = static_cast<int32_t>(infoOffset);
    locator.totalUnpacked = parts.totalUnpacked;
    locator.postInstallFlags = parts.postInstallFlags;
    uint8_t locatorBytes[package::kLocatorSize];
    locator.Serialize(locatorBytes);

    std::vector<uint8_t> stub = parts.stub;
    std::copy(locatorBytes, locatorBytes + package::kLocatorSize, stub.begin() + package::kLocatorOffset);
    static const uint8_t kTrailingZeros[2] = { 0, 0 };
    bool ok = WriteAll(out, stub.data(), stub.size()) &&
              WriteAll(out, parts.background.data(), parts.background.size());
    for (const std::vector<uint8_t>& chunk : parts.chunks)
        ok = ok && WriteAll(out, chunk.data(), chunk.size());
    ok = ok && WriteAll(out, info.data(), info.size()) && WriteAll(out, locatorBytes, sizeof locatorBytes) &&
         WriteAll(out, kTrailingZeros, sizeof kTrailingZeros) && std::fflush(out) == 0;
    if (!ok)
        error = "the installer could not be written (disk full?)";
    return ok;
}

} // namespace pack
