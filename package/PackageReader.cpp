/*
 * Copies a package's head into a PackageInfo record, and loads its stored chunks into memory. Both
 * jobs read through PackageFile: ReadPackageInfo takes the head first and the background bytes in
 * a second read, while LoadPayloadChunks finds the program's own path and hands over to
 * LoadPayloadChunksFrom. The chunks come out still compressed, as a complete list or as null.
 */
#include "PackageReader.h"

#include "common/FileSystem.h"
#include "package/PackageFile.h"

#include <cstdio>
#include <new>

using namespace package;

void ReadPackageInfo(PackageInfo& info, const char* executablePath)
{
    PackageFile::Head head;
    // Returning before the first assignment keeps the record unchanged; a file of exactly
    // kMinPackageFileSize bytes is turned down too.
    if (!PackageFile::ReadHead(executablePath, InfoParseDepth::Everything, head) || head.fileSize <= kMinPackageFileSize)
        return;
    const InfoBlock& block = head.block;
    info.displayName = block.Text(InfoText::DisplayName);
    info.productName = block.Text(InfoText::ProductName);
    char uninstallKey[1024];
    std::snprintf(uninstallKey, sizeof uninstallKey, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%s",
                  info.productName.c_str());
    info.uninstallKey = uninstallKey;
    info.serverName = block.Text(InfoText::ServerName);
    info.clientName = block.Text(InfoText::ClientName);
    info.publisher = block.Text(InfoText::Publisher);
    info.url = block.Text(InfoText::LicenceUrl);
    info.version = block.Text(InfoText::Version);
    info.spare1 = block.spare1;
    info.spare2 = block.spare2;

    // An empty or damaged background leaves the skin's own picture in place.
    if (block.backgroundSize > 0) {
        std::unique_ptr<uint8_t[]> background =
            PackageFile::ReadBytes(executablePath, block.BackgroundOffset(head.locator.Large()), block.backgroundSize);
        if (background) {
            // Bytes and size are set together, so the size always describes the picture held.
            info.background = std::move(background);
            info.backgroundSize = block.backgroundSize;
        }
    }
}

PayloadChunkList LoadPayloadChunks(int32_t& chunkCount, int32_t& totalUnpacked, int32_t& postInstallFlags)
{
    const std::string ownPath = files::OwnExecutablePath();
    if (ownPath.empty())
        return nullptr;
    return LoadPayloadChunksFrom(ownPath.c_str(), chunkCount, totalUnpacked, postInstallFlags);
}

PayloadChunkList LoadPayloadChunksFrom(const char* executablePath, int32_t& chunkCount, int32_t& totalUnpacked,
                                       int32_t& postInstallFlags)
{
    const std::unique_ptr<PackageFile> package = PackageFile::Open(executablePath);
    if (!package)
        return nullptr;
    // This is the raw stored field: for a large package it must be read together with the flags,
    // as TotalUnpacked() does.
    totalUnpacked = package->Locator().totalUnpacked;
    postInstallFlags = package->Locator().postInstallFlags;
    const int32_t count = package->ChunkCount();
    chunkCount = count;
    PayloadChunkList chunks(new (std::nothrow) std::unique_ptr<PayloadChunk>[static_cast<size_t>(count)]);
    if (!chunks)
        return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        chunks[static_cast<size_t>(i)] = package->ReadChunk(i);
        // Leaving here destroys the list and frees the chunks already read: if the third of five
        // fails, the first two go.
        if (!chunks[static_cast<size_t>(i)])
            return nullptr;
    }
    return chunks;
}
