#include "PackageIntegrity.h"

#include "common/ByteOrder.h"
#include "package/ChunkDecompressor.h"
#include "package/InfoBlock.h"
#include "package/PackageFile.h"
#include "package/PackageReader.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace package {

namespace {

constexpr size_t kFixedFields = 14; // signature, version, length, background sum, chunk count

// The installer's parsed info block; false when the file holds no readable package.
bool ReadInfo(const char* installerPath, InfoBlock& block)
{
    PackageFile::Head head;
    if (!PackageFile::ReadHead(installerPath, InfoParseDepth::Everything, head))
        return false;
    block = std::move(head.block);
    return true;
}

// The background bitmap's bytes, or false when they are not all in the file.
bool ReadBackground(const char* installerPath, const InfoBlock& block, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (block.backgroundSize <= 0)
        return true;
    const std::unique_ptr<uint8_t[]> read = PackageFile::ReadBytes(installerPath, block.backgroundOffset, block.backgroundSize);
    if (!read)
        return false;
    bytes.assign(read.get(), read.get() + block.backgroundSize);
    return true;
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
    InfoBlock block;
    if (!ReadInfo(installerPath, block))
        return IntegrityState::Absent;
    return ReadIntegrity(block, out);
}

bool VerifyInstallerFile(const char* installerPath, std::vector<std::string>& lines)
{
    InfoBlock block;
    if (!ReadInfo(installerPath, block)) {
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
        if (!ReadBackground(installerPath, block, background)) {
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
