/*
 * Builds test installers in layers: a record stream goes through MakeChunk, the chunks through
 * SimpleParts, and the parts through WritePackageFile onto disk. Failures to encode or to write a
 * package are recorded as test failures on the spot, while WriteBytes reports its own only through
 * the return value.
 */
#include "PackageFiles.h"

#include "common/NativeFiles.h"

#include <gtest/gtest.h>

namespace testutil {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

bool WriteBytes(const std::string& nativePath, const std::vector<uint8_t>& bytes)
{
    files::ScopedFile file = files::OpenNative(nativePath, "wb");
    // An empty vector's data() may be null, so fwrite is skipped; opening with "wb" has already
    // left an empty file.
    return file && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size());
}

std::vector<uint8_t> ReadBytes(const std::string& nativePath)
{
    // A file that cannot be opened gives the same empty result as an empty file.
    std::vector<uint8_t> bytes;
    files::ScopedFile file = files::OpenNative(nativePath, "rb");
    if (file)
        files::ReadAll(file.get(), bytes);
    return bytes;
}

std::vector<uint8_t> MakeChunk(const std::vector<uint8_t>& stream, const pack::LzmaSettings& settings)
{
    std::vector<uint8_t> chunk;
    EXPECT_TRUE(pack::EncodeChunk(stream.data(), stream.size(), settings, chunk));
    return chunk;
}

pack::PackageParts SimpleParts(std::vector<std::vector<uint8_t>> chunks)
{
    pack::PackageParts parts;
    parts.stub.assign(2048, 0);
    parts.stub[0] = 'M';
    parts.stub[1] = 'Z';
    parts.chunks = std::move(chunks);
    const char* texts[] = { "Display", "Product", "ProductServer", "Client", "Publisher", "http://licence/", "1.0" };
    // The list above must hold at least kInfoTextCount entries, as the loop reads that many from
    // it.
    for (int i = 0; i < package::kInfoTextCount; ++i)
        parts.texts[i] = texts[i];
    parts.totalUnpacked = 0;
    parts.postInstallFlags = 3;
    return parts;
}

bool WritePackageFile(const std::string& nativePath, const pack::PackageParts& parts)
{
    files::ScopedFile file = files::OpenNative(nativePath, "wb");
    if (!file) {
        ADD_FAILURE() << "cannot create " << nativePath;
        return false;
    }
    std::string error;
    const bool ok = pack::WritePackage(file.get(), parts, error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

} // namespace testutil
