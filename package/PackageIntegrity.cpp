#include "PackageIntegrity.h"

#include "common/ByteOrder.h"
#include "common/FileSystem.h"
#include "package/ChunkDecompressor.h"
#include "package/InfoBlock.h"
#include "package/PackageLocator.h"
#include "package/PackageReader.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace package {

namespace {

constexpr size_t kFixedFields = 14; // signature, version, length, background sum, chunk count

// Reads until `count` bytes are in or a read returns nothing.
size_t ReadFully(std::FILE* file, uint8_t* buffer, size_t count)
{
    size_t done = 0;
    while (done < count) {
        const size_t got = std::fread(buffer + done, 1, count - done, file);
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// The installer's locator and parsed info block; false when the file holds no readable package.
bool ReadInfo(const char* installerPath, long& fileSize, InfoBlock& block)
{
    files::ScopedFile file = files::OpenAnsi(installerPath, "rb");
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return false;
    fileSize = std::ftell(file.get());
    uint8_t locatorBytes[kLocatorSize] = {};
    if (fileSize <= 0 || std::fseek(file.get(), kLocatorOffset, SEEK_SET) != 0 ||
        ReadFully(file.get(), locatorBytes, kLocatorSize) != kLocatorSize)
        return false;
    const PackageLocator locator = PackageLocator::Parse(locatorBytes);
    if (locator.infoOffset < 0 || locator.infoOffset > fileSize || std::fseek(file.get(), locator.infoOffset, SEEK_SET) != 0)
        return false;
    uint8_t info[kInfoBlockReadSize] = {};
    const size_t got = ReadFully(file.get(), info, sizeof info);
    return InfoBlock::Parse(info, got, InfoParseDepth::Everything, block);
}

// The background bitmap's bytes, or false when they are not all in the file.
bool ReadBackground(const char* installerPath, const InfoBlock& block, long fileSize, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (block.backgroundSize <= 0)
        return true;
    if (block.backgroundOffset < 0 || block.backgroundOffset > fileSize ||
        block.backgroundSize > fileSize - block.backgroundOffset)
        return false;
    files::ScopedFile file = files::OpenAnsi(installerPath, "rb");
    if (!file || std::fseek(file.get(), block.backgroundOffset, SEEK_SET) != 0)
        return false;
    bytes.resize(static_cast<size_t>(block.backgroundSize));
    return ReadFully(file.get(), bytes.data(), bytes.size()) == bytes.size();
}

std::string Hex(uint32_t value)
{
    char text[12];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

} // namespace

uint32_t Crc32(const uint8_t* data, size_t size)
{
    uLong crc = ::crc32(0L, Z_NULL, 0);
    // zlib takes at most a uInt at a time.
    while (size > 0) {
        const uInt step = static_cast<uInt>(std::min<size_t>(size, UINT_MAX));
        crc = ::crc32(crc, data, step);
        data += step;
        size -= step;
    }
    return static_cast<uint32_t>(crc);
}

std::vector<uint8_t> IntegrityRecord::Serialize() const
{
    const size_t size = SerializedSize(chunkCrcs.size());
    std::vector<uint8_t> out(size);
    uint8_t* p = out.data();
    std::memcpy(p, kIntegritySignature, 4);
    bytes::WriteBE16(p + 4, kIntegrityVersion);
    bytes::WriteBE16(p + 6, static_cast<uint16_t>(size));
    bytes::WriteBE32(p + 8, backgroundCrc);
    bytes::WriteBE16(p + 12, static_cast<uint16_t>(chunkCrcs.size()));
    for (size_t i = 0; i < chunkCrcs.size(); ++i)
        bytes::WriteBE32(p + kFixedFields + 4 * i, chunkCrcs[i]);
    bytes::WriteBE32(p + size - 4, Crc32(p, size - 4));
    return out;
}

IntegrityState IntegrityRecord::Parse(const uint8_t* data, size_t length, size_t chunkCount, IntegrityRecord& out)
{
    if (length < sizeof kIntegritySignature || std::memcmp(data, kIntegritySignature, sizeof kIntegritySignature) != 0)
        return IntegrityState::Absent;
    if (length < 8)
        return IntegrityState::Damaged;
    if (bytes::ReadBE16(data + 4) != kIntegrityVersion)
        return IntegrityState::NewerVersion;
    const size_t size = bytes::ReadBE16(data + 6);
    if (size < SerializedSize(0) || size > length || size != SerializedSize(bytes::ReadBE16(data + 12)) ||
        bytes::ReadBE16(data + 12) != chunkCount || bytes::ReadBE32(data + size - 4) != Crc32(data, size - 4))
        return IntegrityState::Damaged;
    IntegrityRecord record;
    record.backgroundCrc = bytes::ReadBE32(data + 8);
    record.chunkCrcs.resize(chunkCount);
    for (size_t i = 0; i < chunkCount; ++i)
        record.chunkCrcs[i] = bytes::ReadBE32(data + kFixedFields + 4 * i);
    out = std::move(record);
    return IntegrityState::Present;
}

IntegrityState ReadIntegrity(const InfoBlock& block, IntegrityRecord& out)
{
    return IntegrityRecord::Parse(block.trailing.data(), block.trailing.size(), block.chunkSizes.size(), out);
}

IntegrityState ReadIntegrityRecord(const char* installerPath, IntegrityRecord& out)
{
    long fileSize = 0;
    InfoBlock block;
    if (!ReadInfo(installerPath, fileSize, block))
        return IntegrityState::Absent;
    return ReadIntegrity(block, out);
}

bool VerifyInstallerFile(const char* installerPath, std::vector<std::string>& lines)
{
    long fileSize = 0;
    InfoBlock block;
    if (!ReadInfo(installerPath, fileSize, block)) {
        lines.push_back("no readable package: the locator or the info block is damaged");
        return false;
    }
    int32_t count = 0, total = 0, flags = 0;
    const PayloadChunkList chunks = LoadPayloadChunksFrom(installerPath, count, total, flags);
    if (!chunks) {
        lines.push_back("the chunks cannot be loaded: the package is cut short or its chunk table is damaged");
        return false;
    }
    bool ok = true;
    IntegrityRecord record;
    const IntegrityState state = ReadIntegrity(block, record);
    switch (state) {
    case IntegrityState::Absent:
        lines.push_back("no integrity sums (written by an older mkinstaller): only decoding is checked");
        break;
    case IntegrityState::NewerVersion:
        lines.push_back("integrity sums of a newer version: only decoding is checked");
        break;
    case IntegrityState::Damaged:
        lines.push_back("integrity sums damaged");
        ok = false;
        break;
    case IntegrityState::Present: {
        std::vector<uint8_t> background;
        if (!ReadBackground(installerPath, block, fileSize, background)) {
            lines.push_back("background cut short");
            ok = false;
        } else if (Crc32(background.data(), background.size()) != record.backgroundCrc) {
            lines.push_back("background: CRC-32 mismatch");
            ok = false;
        } else {
            lines.push_back("background: " + std::to_string(background.size()) + " bytes, CRC-32 " +
                            Hex(record.backgroundCrc) + " ok");
        }
        break;
    }
    }
    int64_t unpacked = 0;
    for (int32_t i = 0; i < count; ++i) {
        const PayloadChunk& chunk = *chunks[static_cast<size_t>(i)];
        std::string line = "chunk " + std::to_string(i + 1) + " of " + std::to_string(count) + ": " +
                           std::to_string(chunk.size) + " bytes";
        bool chunkOk = true;
        if (state == IntegrityState::Present) {
            const uint32_t crc = Crc32(chunk.data.get(), static_cast<size_t>(chunk.size));
            chunkOk = crc == record.chunkCrcs[static_cast<size_t>(i)];
            line += chunkOk ? ", CRC-32 " + Hex(crc) + " ok" : ", CRC-32 mismatch";
        }
        if (chunkOk) {
            chunkOk = DecompressChunk(chunk.data.get(), chunk.size) != nullptr;
            line += chunkOk ? ", decodes" : ", does not decode";
            unpacked += ChunkUnpackedSize(chunk.data.get(), chunk.size);
        }
        lines.push_back(line);
        ok = ok && chunkOk;
    }
    // The total only sizes the progress run; a wrong one is worth a note, not a refusal.
    if (ok && unpacked != total)
        lines.push_back("note: the locator's unpacked total " + std::to_string(total) + " differs from the chunks' " +
                        std::to_string(unpacked));
    return ok;
}

} // namespace package
