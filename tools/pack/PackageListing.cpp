#include "PackageListing.h"

#include "common/ByteOrder.h"
#include "common/FileSystem.h"
#include "common/NativeFiles.h"
#include "common/TextEncoding.h"
#include "install/ProgressBar.h"
#include "package/ChunkDecompressor.h"
#include "package/InfoBlock.h"
#include "package/PackageLocator.h"
#include "package/PackageReader.h"
#include "package/RecordUnpacker.h"
#include "tools/pack/TerminalProgress.h"

#include <vector>

namespace pack {

namespace {

// GBK text for the terminal; bytes that do not convert are shown as \xNN.
std::string Shown(const std::string& gbk)
{
    std::string utf8;
    if (text::GbkToUtf8(gbk, utf8))
        return utf8;
    std::string escaped;
    for (unsigned char c : gbk) {
        char hex[8];
        std::snprintf(hex, sizeof hex, c < 0x80 ? "%c" : "\\x%02X", c);
        escaped += hex;
    }
    return escaped;
}

bool ReadAt(std::FILE* file, long offset, uint8_t* buffer, size_t count, size_t& got)
{
    got = 0;
    if (std::fseek(file, offset, SEEK_SET) != 0)
        return false;
    got = std::fread(buffer, 1, count, file);
    return true;
}

// Prints one decoded chunk's records; false when the stream is damaged.
bool ListRecords(const uint8_t* stream, size_t length, std::FILE* out)
{
    size_t pos = 0;
    while (pos < length) {
        const uint8_t type = stream[pos++];
        if (type != static_cast<uint8_t>(RecordType::Directory) && type != static_cast<uint8_t>(RecordType::File)) {
            if (type != static_cast<uint8_t>(RecordType::End))
                std::fprintf(out, "    end (type %d)\n", type);
            return true;
        }
        if (length - pos < 2)
            return false;
        const size_t nameLength = bytes::ReadBE16(stream + pos);
        pos += 2;
        if (length - pos < nameLength)
            return false;
        const std::string name(reinterpret_cast<const char*>(stream + pos), nameLength);
        pos += nameLength;
        if (type == static_cast<uint8_t>(RecordType::Directory)) {
            std::fprintf(out, "    dir  %s/\n", Shown(name).c_str());
            continue;
        }
        if (length - pos < 4)
            return false;
        const uint32_t size = bytes::ReadBE32(stream + pos);
        pos += 4;
        if (length - pos < size)
            return false;
        pos += size;
        std::fprintf(out, "    file %s  %u\n", Shown(name).c_str(), size);
    }
    return false;
}

} // namespace

bool ListInstaller(const std::string& installerPath, std::FILE* out, std::string& error)
{
    files::ScopedFile file = files::OpenNative(installerPath, "rb");
    if (!file) {
        error = "cannot open " + installerPath;
        return false;
    }
    uint8_t locatorBytes[package::kLocatorSize] = {};
    size_t got = 0;
    if (!ReadAt(file.get(), package::kLocatorOffset, locatorBytes, sizeof locatorBytes, got) || got != sizeof locatorBytes) {
        error = installerPath + " is too short to be an installer";
        return false;
    }
    const package::PackageLocator locator = package::PackageLocator::Parse(locatorBytes);
    std::vector<uint8_t> infoBytes(package::kInfoBlockReadSize);
    package::InfoBlock block;
    if (locator.infoOffset < 0 || !ReadAt(file.get(), locator.infoOffset, infoBytes.data(), infoBytes.size(), got) ||
        !package::InfoBlock::Parse(infoBytes.data(), got, package::InfoParseDepth::Everything, block)) {
        error = installerPath + " holds no package, or its info block is damaged";
        return false;
    }
    file.reset();

    using package::InfoText;
    const struct {
        const char* label;
        InfoText text;
    } texts[] = { { "display name", InfoText::DisplayName }, { "product name", InfoText::ProductName },
                  { "server program", InfoText::ServerName }, { "client program", InfoText::ClientName },
                  { "publisher", InfoText::Publisher },       { "licence address", InfoText::LicenceUrl },
                  { "version", InfoText::Version } };
    for (const auto& t : texts)
        std::fprintf(out, "%-16s %s\n", t.label, Shown(block.Text(t.text)).c_str());
    const int flags = locator.postInstallFlags;
    std::fprintf(out, "%-16s %d%s%s\n", "post-install", flags,
                 (flags & package::kFlagServerDesktopShortcut) ? " (server desktop shortcut)" : "",
                 (flags & package::kFlagStartServer) ? " (start server)" : "");
    std::fprintf(out, "%-16s %d bytes\n", "unpacked", locator.totalUnpacked);
    std::fprintf(out, "%-16s %d bytes at %d\n", "background", block.backgroundSize, block.backgroundOffset);
    std::fprintf(out, "%-16s %zu, from offset %d\n", "chunks", block.chunkSizes.size(), block.firstChunkOffset);

    std::string ansiPath;
    int32_t count = 0, total = 0, postFlags = 0;
    PayloadChunkList chunks;
    if (files::NativeToAnsiPath(installerPath, ansiPath))
        chunks = LoadPayloadChunksFrom(ansiPath.c_str(), count, total, postFlags);
    if (!chunks) {
        error = "the chunks of " + installerPath + " are damaged";
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const PayloadChunk& chunk = *chunks[static_cast<size_t>(i)];
        const uint8_t p = chunk.data[4];
        std::fprintf(out, "  chunk %d: %d stored, %d unpacked, lc %d lp %d pb %d, dictionary %u\n", i, chunk.size,
                     ChunkUnpackedSize(chunk.data.get(), chunk.size), p % 9, (p / 9) % 5, p / 45,
                     bytes::ReadLE32(chunk.data.get() + 5));
        std::unique_ptr<uint8_t[]> decoded = DecompressChunk(chunk.data.get(), chunk.size);
        if (!decoded || !ListRecords(decoded.get(), static_cast<size_t>(ChunkUnpackedSize(chunk.data.get(), chunk.size)),
                                     out)) {
            error = "chunk " + std::to_string(i) + " of " + installerPath + " is damaged";
            return false;
        }
    }
    return true;
}

bool ExtractInstaller(const std::string& installerPath, const std::string& folder, bool showProgress,
                      std::string& error)
{
    std::string ansiInstaller, ansiFolder;
    if (!files::NativeToAnsiPath(installerPath, ansiInstaller) || !files::NativeToAnsiPath(folder, ansiFolder)) {
        error = "the paths must be expressible in GBK";
        return false;
    }
    int32_t count = 0, total = 0, flags = 0;
    PayloadChunkList chunks = LoadPayloadChunksFrom(ansiInstaller.c_str(), count, total, flags);
    if (!chunks) {
        error = installerPath + " holds no package, or it is damaged";
        return false;
    }
    if (ansiFolder.empty() || (ansiFolder.back() != '\\' && ansiFolder.back() != '/'))
        ansiFolder += '\\';

    TerminalProgress terminal("unpacking", showProgress);
    TerminalProgressBar bar(terminal);
    ProgressBar* previous = g_progressBar;
    g_progressBar = &bar;
    bar.BeginProgress(total > 0x7FFFFFFF / 3 ? 0 : total * 3);
    bool ok = true;
    for (int32_t i = 0; i < count && ok; ++i) {
        const PayloadChunk& chunk = *chunks[static_cast<size_t>(i)];
        std::unique_ptr<uint8_t[]> decoded = DecompressChunk(chunk.data.get(), chunk.size);
        if (!decoded) {
            error = "chunk " + std::to_string(i) + " cannot be decoded";
            ok = false;
        } else if (UnpackRecords(decoded.get(), static_cast<size_t>(ChunkUnpackedSize(chunk.data.get(), chunk.size)),
                                 ansiFolder.c_str(), true) != kUnpackOk) {
            error = "chunk " + std::to_string(i) + " cannot be unpacked into " + folder;
            ok = false;
        }
    }
    g_progressBar = previous;
    return ok;
}

} // namespace pack
