#pragma once

#include "package/FileSum.h"
#include "package/InfoBlock.h"
#include "package/PackageIntegrity.h"
#include "package/PackageLayout.h"
#include "package/SigningFields.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pack {

enum class LargeForm { Never, WhenNeeded, Always };

// Everything an installer file is made of, texts already in GBK.
struct PackageParts {
    std::vector<uint8_t> stub;       // the installer executable; at least 89 bytes
    std::vector<uint8_t> background; // a BMP file image, or empty
    std::vector<std::vector<uint8_t>> chunks; // stored chunks, in order
    std::string texts[package::kInfoTextCount]; // in the info block's order
    uint64_t totalUnpacked = 0;
    int32_t postInstallFlags = 0;
    // Whether the package may take the large form (see package::kFlagLargePackage): never for a
    // stub that does not read it; when needed (a product of 682 MiB or more, an installer of 2 GiB
    // or more) for one that does; always only in tests of the form.
    LargeForm large = LargeForm::Never;
    // Record the integrity sums after the info block's fields (and mark them in the locator), so
    // that the installer can refuse a damaged download before it writes anything. Off only for
    // tests that need a package as older writers made it.
    bool integritySums = true;
    // The sums' version; tests set package::kChunkSumsVersion for a package as the first writers
    // with sums made it (no whole-file sum, no mark in the locator).
    uint16_t integrityVersion = package::kIntegrityVersion;
};

// Smallest stub that can hold the locator at offset 80.
constexpr size_t kMinStubSize = package::kLocatorOffset + package::kLocatorSize;

// Writes an installer front to back while its chunks are still being made: the stub and the
// background first, then each chunk as it comes (so that none has to wait in memory for the
// rest), then the info block with the integrity sums, a copy of the locator and two zero bytes;
// the locator in the stub, which needs the info block's offset, is filled in last. The whole-file
// sum is taken of the bytes as they go out. In a stub that is a Windows program the header's
// checksum and certificate-table entry are cleared: the package makes the stub's checksum wrong
// and its signature (which could not cover the package) void, and signing the installer fills
// both in afresh. Everything
// that does not fit the format (info block and its sums over 1024 bytes, too many chunks, a text
// over 65535 bytes) is refused by Begin, before any chunk is made; a file of 2 GiB or more (4 GiB
// or more when the large form may be used) by AddChunk or Finish, and a total of 4 GiB or more by
// Finish. The file must be seekable.
class PackageFileWriter {
public:
    // `parts.chunks` is ignored: the chunks follow through AddChunk, `chunkCount` of them.
    bool Begin(std::FILE* out, const PackageParts& parts, size_t chunkCount, std::string& error);
    bool AddChunk(const uint8_t* chunk, size_t size, std::string& error);
    bool Finish(std::string& error);

private:
    bool Fail(const std::string& message, std::string& error);
    // The largest file offset the package may reach.
    uint64_t FileLimit() const;

    std::FILE* m_out = nullptr;
    size_t m_chunkCount = 0;
    bool m_integritySums = true;
    uint16_t m_integrityVersion = package::kIntegrityVersion;
    package::SigningFields m_signingFields;
    package::FileSum m_fileSum { package::SigningFields {} };
    uint64_t m_totalUnpacked = 0;
    int32_t m_postInstallFlags = 0;
    LargeForm m_large = LargeForm::Never;
    uint64_t m_offset = 0;
    package::InfoBlock m_block;
    std::vector<uint32_t> m_chunkCrcs;
    uint32_t m_backgroundCrc = 0;
};

// Writes a whole installer whose chunks are all at hand (PackageFileWriter in one go). False with
// a message when the parts do not fit the format or the file cannot be written.
bool WritePackage(std::FILE* out, const PackageParts& parts, std::string& error);

} // namespace pack
