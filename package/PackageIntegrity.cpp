/*
 * Turns the integrity sums into their stored bytes and back. Serialize and Parse mirror each other
 * field by field and both take their size from SerializedSize, so a change of layout has to reach
 * all three. Parse proves only that the extension agrees with itself and with the chunk count; it
 * compares no sum with the package's own bytes. ReadIntegrity applies it to an info block already
 * parsed, and ReadIntegrityRecord starts from a file path.
 */
#include "PackageIntegrity.h"

#include "common/ByteOrder.h"
#include "package/InfoBlock.h"
#include "package/PackageFile.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace package {

namespace {

constexpr size_t kHeaderFields = 8;  // signature, version, length
constexpr size_t kFixedFields = 14;  // those, the background sum and the chunk count
constexpr size_t kVersion2Fields = kLocatorSize + 12; // locator, two offsets, file sum
constexpr size_t kCheckField = 4;

} // namespace

// Start with 0 and pass each result into the next call: the sum of pieces taken in order equals
// that of the whole run.
uint32_t Crc32Continue(uint32_t crc, const uint8_t* data, size_t size)
{
    uLong value = crc;
    // zlib takes at most a uInt at a time.
    while (size > 0) {
        // A bare cast could cut a size of exactly 4 GiB to 0 where uInt has 32 bits, and the loop
        // would then never advance.
        const uInt step = static_cast<uInt>(std::min<size_t>(size, UINT_MAX));
        value = ::crc32(value, data, step);
        data += step;
        size -= step;
    }
    return static_cast<uint32_t>(value);
}

uint32_t Crc32(const uint8_t* data, size_t size) { return Crc32Continue(0, data, size); }

size_t IntegrityRecord::SerializedSize(size_t chunkCount, uint16_t version)
{
    // Three chunks take 14 + 12 + 21 + 4 = 51 bytes in version 2, and 14 + 12 + 4 = 30 in version
    // 1.
    return kFixedFields + 4 * chunkCount + (version >= kIntegrityVersion ? kVersion2Fields : 0) + kCheckField;
}

std::vector<uint8_t> IntegrityRecord::Serialize() const
{
    const size_t size = SerializedSize(chunkCrcs.size(), version);
    std::vector<uint8_t> out(size);
    uint8_t* p = out.data();
    std::memcpy(p, kIntegritySignature, 4);
    bytes::WriteBE16(p + 4, version);
    bytes::WriteBE16(p + 6, static_cast<uint16_t>(size));
    bytes::WriteBE32(p + 8, backgroundCrc);
    bytes::WriteBE16(p + 12, static_cast<uint16_t>(chunkCrcs.size()));
    uint8_t* field = p + kFixedFields;
    for (uint32_t crc : chunkCrcs) {
        bytes::WriteBE32(field, crc);
        field += 4;
    }
    if (version >= kIntegrityVersion) {
        std::memcpy(field, locator, kLocatorSize);
        bytes::WriteBE32(field + kLocatorSize, checkSumOffset);
        bytes::WriteBE32(field + kLocatorSize + 4, certificateEntryOffset);
        bytes::WriteBE32(field + kLocatorSize + 8, fileCrc);
    }
    // This comes last because the check covers every byte before it, the length and the count
    // included.
    bytes::WriteBE32(p + size - kCheckField, Crc32(p, size - kCheckField));
    return out;
}

// `out` is written only when the result is Present; every other result leaves it as it was.
IntegrityState IntegrityRecord::Parse(const uint8_t* data, size_t length, size_t chunkCount, IntegrityRecord& out)
{
    if (length < sizeof kIntegritySignature || std::memcmp(data, kIntegritySignature, sizeof kIntegritySignature) != 0)
        return IntegrityState::Absent;
    if (length < kHeaderFields)
        return IntegrityState::Damaged;
    const uint16_t version = bytes::ReadBE16(data + 4);
    // The version is judged before the length and the check, since an unknown version may lay out
    // everything after its first eight bytes differently.
    if (version != kChunkSumsVersion && version != kIntegrityVersion)
        return IntegrityState::NewerVersion;
    const size_t size = bytes::ReadBE16(data + 6);
    // The order of these tests keeps the reads in bounds. The minimum, 18 bytes for version 1 and
    // 39 for version 2, ensures that the count at offset 12 and the check field exist, and the
    // limit by `length` keeps the CRC inside the buffer. A version 2 extension with two chunks
    // must state exactly 47.
    if (size < SerializedSize(0, version) || size > length || size != SerializedSize(bytes::ReadBE16(data + 12), version) ||
        bytes::ReadBE16(data + 12) != chunkCount || bytes::ReadBE32(data + size - kCheckField) != Crc32(data, size - kCheckField))
        return IntegrityState::Damaged;
    IntegrityRecord record;
    record.version = version;
    record.backgroundCrc = bytes::ReadBE32(data + 8);
    record.chunkCrcs.resize(chunkCount);
    const uint8_t* field = data + kFixedFields;
    for (uint32_t& crc : record.chunkCrcs) {
        crc = bytes::ReadBE32(field);
        field += 4;
    }
    if (version >= kIntegrityVersion) {
        std::memcpy(record.locator, field, kLocatorSize);
        record.checkSumOffset = bytes::ReadBE32(field + kLocatorSize);
        record.certificateEntryOffset = bytes::ReadBE32(field + kLocatorSize + 4);
        record.fileCrc = bytes::ReadBE32(field + kLocatorSize + 8);
    }
    out = std::move(record);
    return IntegrityState::Present;
}

IntegrityState ReadIntegrity(const InfoBlock& block, IntegrityRecord& out)
{
    return IntegrityRecord::Parse(block.trailing.data(), block.trailing.size(), block.chunkSizes.size(), out);
}

IntegrityState ReadIntegrityRecord(const char* installerPath, IntegrityRecord& out)
{
    PackageFile::Head head;
    if (!PackageFile::ReadHead(installerPath, InfoParseDepth::Everything, head))
        return IntegrityState::Absent;
    return ReadIntegrity(head.block, out);
}

} // namespace package
