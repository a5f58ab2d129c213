#include "PackageReader.h"

#include "common/FileSystem.h"
#include "package/InfoBlock.h"
#include "package/PackageLocator.h"

#include <cstdio>
#include <new>

using namespace package;

namespace {

// The installer file opened for reading, closed when this goes out of scope.
class PackageFile {
public:
    explicit PackageFile(const char* path) : m_file(files::OpenAnsi(path, "rb"))
    {
        if (m_file && std::fseek(m_file.get(), 0, SEEK_END) == 0)
            m_size = std::ftell(m_file.get());
    }

    bool IsOpen() const { return m_file != nullptr; }
    // The file size, or -1 when it could not be taken (also for files of 2 GiB and more).
    long Size() const { return m_size; }

    bool Seek(long offset) { return std::fseek(m_file.get(), offset, SEEK_SET) == 0; }

    // Reads until `count` bytes are in or a read returns nothing; returns how many arrived.
    size_t Read(uint8_t* buffer, size_t count)
    {
        size_t done = 0;
        while (done < count) {
            const size_t got = std::fread(buffer + done, 1, count - done, m_file.get());
            if (got == 0)
                break;
            done += got;
        }
        return done;
    }

    bool ReadLocator(PackageLocator& locator)
    {
        uint8_t bytes[kLocatorSize] = {};
        if (!Seek(kLocatorOffset) || Read(bytes, kLocatorSize) != kLocatorSize)
            return false;
        locator = PackageLocator::Parse(bytes);
        return true;
    }

    // The info block, parsed from the up to 1024 bytes at `infoOffset`.
    bool ReadInfoBlock(int32_t infoOffset, InfoParseDepth depth, InfoBlock& block)
    {
        uint8_t bytes[kInfoBlockReadSize] = {};
        if (!Seek(infoOffset))
            return false;
        const size_t got = Read(bytes, sizeof bytes);
        return InfoBlock::Parse(bytes, got, depth, block);
    }

    // `count` bytes from `offset` into a new buffer; null when they are not all in the file.
    std::unique_ptr<uint8_t[]> ReadBlock(long offset, int32_t count)
    {
        if (offset < 0 || count < 0 || offset > m_size || count > m_size - offset || !Seek(offset))
            return nullptr;
        return ReadNext(count);
    }

    // `count` bytes from the current position; null when the file ends sooner.
    std::unique_ptr<uint8_t[]> ReadNext(int32_t count)
    {
        std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[static_cast<size_t>(count)]);
        if (!buffer || Read(buffer.get(), static_cast<size_t>(count)) != static_cast<size_t>(count))
            return nullptr;
        return buffer;
    }

private:
    files::ScopedFile m_file;
    long m_size = -1;
};

bool InfoOffsetIsValid(int32_t infoOffset, long fileSize) { return infoOffset >= 0 && infoOffset <= fileSize; }

} // namespace

void ReadPackageInfo(PackageInfo& info, const char* executablePath)
{
    PackageFile file(executablePath);
    if (!file.IsOpen() || file.Size() <= kMinPackageFileSize)
        return;
    PackageLocator locator;
    if (!file.ReadLocator(locator) || !InfoOffsetIsValid(locator.infoOffset, file.Size()))
        return;
    InfoBlock block;
    if (!file.ReadInfoBlock(locator.infoOffset, InfoParseDepth::Everything, block))
        return;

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
        std::unique_ptr<uint8_t[]> background = file.ReadBlock(block.backgroundOffset, block.backgroundSize);
        if (background) {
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
    PackageFile file(executablePath);
    if (!file.IsOpen() || file.Size() <= 0)
        return nullptr;
    PackageLocator locator;
    if (!file.ReadLocator(locator))
        return nullptr;
    totalUnpacked = locator.totalUnpacked;
    postInstallFlags = locator.postInstallFlags;
    if (!InfoOffsetIsValid(locator.infoOffset, file.Size()))
        return nullptr;

    InfoBlock block;
    if (!file.ReadInfoBlock(locator.infoOffset, InfoParseDepth::ChunkTable, block))
        return nullptr;
    const int32_t count = static_cast<int32_t>(block.chunkSizes.size());
    chunkCount = count;
    if (count < 1 || block.firstChunkOffset <= 0 || block.firstChunkOffset >= file.Size())
        return nullptr;

    // The chunks lie back to back; every one must hold at least its header and end inside the file.
    long end = block.firstChunkOffset;
    for (int32_t size : block.chunkSizes) {
        if (size < kChunkHeaderSize || size > file.Size() - end)
            return nullptr;
        end += size;
    }

    PayloadChunkList chunks(new (std::nothrow) std::unique_ptr<PayloadChunk>[static_cast<size_t>(count)]);
    if (!chunks || !file.Seek(block.firstChunkOffset))
        return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<PayloadChunk> chunk(new (std::nothrow) PayloadChunk);
        if (!chunk)
            return nullptr;
        chunk->size = block.chunkSizes[static_cast<size_t>(i)];
        chunk->data = file.ReadNext(chunk->size);
        if (!chunk->data)
            return nullptr;
        chunks[static_cast<size_t>(i)] = std::move(chunk);
    }
    return chunks;
}
