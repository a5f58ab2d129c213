/*
 * Writes an installer to a seekable stream in three stages that must come in order: Begin,
 * AddChunk once for each announced chunk, and Finish. Begin puts out the stub with an empty
 * locator and the background; Finish adds the info block, the sums and the locator, then goes back
 * to fill in the stub. Along the way m_offset follows the length written, while chunk sizes and
 * sums are gathered for the info block. m_out is also the writer's state: it is set only between a
 * successful Begin and either Finish or the first failure.
 */
#include "PackageAssembler.h"

#include "common/FileOffset.h"
#include "package/PackageLocator.h"

#include <algorithm>

namespace pack {

namespace {

// The spares of a typical package; nothing reads them.
constexpr int64_t kSpare1 = static_cast<int64_t>(0x8000000000000000ull);
constexpr int64_t kSpare2 = 0x7FFFFFFFFFFFFFFFll;

const char* TooLarge(uint64_t limit)
{
    return limit > package::kMaxPlainOffset ? "the installer would be 4 GiB or larger"
                                            : "the installer would be 2 GiB or larger";
}

bool WriteAll(std::FILE* out, const uint8_t* data, size_t size)
{
    // Empty data counts as written without a call to fwrite, since an empty vector's data pointer
    // may be null.
    return size == 0 || std::fwrite(data, 1, size, out) == size;
}

const char kWriteFailed[] = "the installer could not be written (disk full?)";

} // namespace

// Clearing m_out makes later AddChunk and Finish calls fail until a new Begin; the stream itself
// is not closed. Those later calls report a wrong number of chunks, so the first message is the
// one that names the cause. The result is false so that callers can return it directly.
bool PackageFileWriter::Fail(const std::string& message, std::string& error)
{
    error = message;
    m_out = nullptr;
    return false;
}

// WhenNeeded gets the large limit here, because the form is not settled until Finish, which checks
// the end again against the form it chose.
uint64_t PackageFileWriter::FileLimit() const
{
    // Offsets are signed 32-bit in the plain form, unsigned in the large one.
    return m_large == LargeForm::Never ? package::kMaxPlainOffset : package::kMaxLargeOffset;
}

bool PackageFileWriter::Begin(std::FILE* out, const PackageParts& parts, size_t chunkCount, std::string& error)
{
    m_out = nullptr;
    if (parts.stub.size() < kMinStubSize)
        return Fail("the stub must be at least " + std::to_string(kMinStubSize) + " bytes long", error);
    if (chunkCount == 0 || chunkCount > static_cast<size_t>(package::kMaxChunkCount)) {
        return Fail("a package holds 1 to " + std::to_string(package::kMaxChunkCount) + " chunks, not " +
                        std::to_string(chunkCount),
                    error);
    }
    for (const std::string& text : parts.texts) {
        if (text.size() > 0xFFFF)
            return Fail("a text of " + std::to_string(text.size()) + " bytes is longer than 65535", error);
    }
    m_block = package::InfoBlock {};
    // The casts come before the size is checked. An offset past the limit is refused further down,
    // before a byte is written, and m_offset keeps the full 64-bit value.
    m_block.backgroundOffset = static_cast<int32_t>(parts.stub.size());
    m_block.backgroundSize = static_cast<int32_t>(parts.background.size());
    m_offset = parts.stub.size() + parts.background.size();
    m_block.firstChunkOffset = static_cast<int32_t>(m_offset);
    for (int i = 0; i < package::kInfoTextCount; ++i)
        m_block.texts[i] = parts.texts[i];
    m_block.spare1 = kSpare1;
    m_block.spare2 = kSpare2;
    m_chunkCount = chunkCount;
    m_integritySums = parts.integritySums;
    m_integrityVersion = parts.integrityVersion;
    m_totalUnpacked = parts.totalUnpacked;
    m_postInstallFlags = parts.postInstallFlags;
    m_large = parts.large;
    m_chunkCrcs.clear();
    m_backgroundCrc = package::Crc32(parts.background.data(), parts.background.size());

    // The block's size depends on the number of chunks, not on their sizes: check it now.
    package::InfoBlock sized = m_block;
    // The trial is made on a copy, because m_block.chunkSizes must stay empty: AddChunk and Finish
    // count the chunks by its length.
    sized.chunkSizes.assign(chunkCount, 0);
    if (m_integritySums) {
        package::IntegrityRecord sums;
        sums.version = m_integrityVersion;
        sums.chunkCrcs.assign(chunkCount, 0);
        sized.trailing = sums.Serialize();
    }
    const size_t infoSize = sized.Serialize().size();
    if (infoSize > package::kInfoBlockReadSize) {
        const std::string sumsPart =
            m_integritySums ? " with its integrity sums" : "";
        const std::string detail =
            m_integritySums ? " (" + std::to_string(package::IntegrityRecord::SerializedSize(chunkCount, m_integrityVersion)) +
                                  " of them the sums of " + std::to_string(chunkCount) + " chunks)"
                            : "";
        return Fail("the info block" + sumsPart + " takes " + std::to_string(infoSize) + " bytes" + detail +
                        ", more than the " + std::to_string(package::kInfoBlockReadSize) +
                        " the installer reads: use fewer chunks or shorter texts",
                    error);
    }
    // This is the shortest the file could be, with no chunk bytes at all. Chunks only add to it,
    // so failing here saves the work of making them.
    if (m_offset + infoSize + package::kLocatorSize + 2 > FileLimit())
        return Fail(TooLarge(FileLimit()), error);

    // The stub goes out with an empty locator; Finish fills it in.
    std::vector<uint8_t> stub = parts.stub;
    // Only the copy is cleared; the caller's stub keeps its bytes.
    std::fill(stub.begin() + package::kLocatorOffset, stub.begin() + package::kLocatorOffset + package::kLocatorSize, 0);
    m_signingFields = {};
    // The two header fields are looked up only when a whole-file sum is to be recorded. An offset
    // of 0 means that the field was not found, and then nothing is cleared for it.
    if (m_integritySums && m_integrityVersion >= package::kIntegrityVersion) {
        m_signingFields = package::SigningFields::Find(stub.data(), stub.size());
        if (m_signingFields.checkSumOffset != 0)
            std::fill_n(stub.begin() + m_signingFields.checkSumOffset, package::SigningFields::kCheckSumSize, 0);
        if (m_signingFields.certificateEntryOffset != 0) {
            std::fill_n(stub.begin() + m_signingFields.certificateEntryOffset,
                        package::SigningFields::kCertificateEntrySize, 0);
        }
    }
    m_fileSum = package::FileSum(m_signingFields);
    // The sum is handed the stub as it goes out now, with zeros for the locator. The real locator
    // is known only in Finish, which records its bytes beside the sum.
    m_fileSum.Add(stub.data(), stub.size());
    m_fileSum.Add(parts.background.data(), parts.background.size());
    if (!WriteAll(out, stub.data(), stub.size()) || !WriteAll(out, parts.background.data(), parts.background.size()))
        return Fail(kWriteFailed, error);
    // Set last, so that a Begin that failed at any step leaves the writer closed.
    m_out = out;
    return true;
}

bool PackageFileWriter::AddChunk(const uint8_t* chunk, size_t size, std::string& error)
{
    if (!m_out || m_block.chunkSizes.size() >= m_chunkCount)
        return Fail("more chunks than announced", error);
    // The offset moves before the check and the write. If either fails, the writer is closed, so
    // the advanced value is not used again.
    m_offset += size;
    if (m_offset > FileLimit())
        return Fail(TooLarge(FileLimit()), error);
    if (!WriteAll(m_out, chunk, size))
        return Fail(kWriteFailed, error);
    // Recorded only after the write, so the number of sizes equals the number of chunks in the
    // file. The CRCs are added in the same order and match them by index.
    m_block.chunkSizes.push_back(static_cast<int32_t>(size));
    m_chunkCrcs.push_back(package::Crc32(chunk, size));
    m_fileSum.Add(chunk, size);
    return true;
}

bool PackageFileWriter::Finish(std::string& error)
{
    // An earlier failure ends here too, as m_out is then null.
    if (!m_out || m_block.chunkSizes.size() != m_chunkCount)
        return Fail("fewer chunks than announced", error);
    const bool wholeFileSums = m_integritySums && m_integrityVersion >= package::kIntegrityVersion;
    const uint64_t infoOffset = m_offset;
    // The info block's end is known once the chunks are written: the form is chosen here, and
    // only the locator (written last, at offset 80) says which it is.
    const uint64_t packageEnd = infoOffset + package::kInfoBlockReadSize + package::kLocatorSize + 2;
    const bool large = m_large == LargeForm::Always ||
                       (m_large == LargeForm::WhenNeeded &&
                        (m_totalUnpacked > package::kMaxPlainUnpacked || packageEnd > package::kMaxPlainOffset));
    // The plain form's limit is the tree writer's to enforce (it refuses such a tree before
    // compressing); what is given here is written, so that tests can make packages outside it.
    if (m_totalUnpacked > package::kMaxLargeUnpacked) {
        return Fail("the product's " + std::to_string(m_totalUnpacked) + " bytes of records are more than an installer "
                        "holds (" + std::to_string(package::kMaxLargeUnpacked) + ")",
                    error);
    }
    package::PackageLocator locator;
    // The low 32 bits are kept and the large flag tells how to read them: 3,000,000,000 is stored
    // as -1,294,967,296 and is the same number again when taken as unsigned.
    locator.infoOffset = static_cast<int32_t>(static_cast<uint32_t>(infoOffset));
    locator.totalUnpacked = static_cast<int32_t>(static_cast<uint32_t>(m_totalUnpacked));
    locator.postInstallFlags = m_postInstallFlags | (wholeFileSums ? package::kFlagIntegritySums : 0) |
                               (large ? package::kFlagLargePackage : 0);
    uint8_t locatorBytes[package::kLocatorSize];
    locator.Serialize(locatorBytes);

    m_block.trailing.clear();
    std::vector<uint8_t> info = m_block.Serialize();
    if (m_integritySums) {
        // The sum covers the info block's own fields but not the record after them, because that
        // record holds the sum. Value must therefore be taken after this Add and before the record
        // is serialized.
        m_fileSum.Add(info.data(), info.size());
        package::IntegrityRecord sums;
        sums.version = m_integrityVersion;
        sums.backgroundCrc = m_backgroundCrc;
        sums.chunkCrcs = m_chunkCrcs;
        std::copy(locatorBytes, locatorBytes + sizeof locatorBytes, sums.locator);
        sums.checkSumOffset = m_signingFields.checkSumOffset;
        sums.certificateEntryOffset = m_signingFields.certificateEntryOffset;
        sums.fileCrc = m_fileSum.Value();
        const std::vector<uint8_t> extension = sums.Serialize();
        info.insert(info.end(), extension.begin(), extension.end());
    }
    // AddChunk did not count what follows the chunks, so the end is checked once more, now with
    // the block's real size and the chosen form's limit.
    if (infoOffset + info.size() + package::kLocatorSize + 2 > (large ? package::kMaxLargeOffset : package::kMaxPlainOffset))
        return Fail(TooLarge(large ? package::kMaxLargeOffset : package::kMaxPlainOffset), error);

    static const uint8_t kTrailingZeros[2] = { 0, 0 };
    // The chain stops at the first failure. The stub's locator is written only after everything
    // else, so a run that breaks off earlier leaves it zeroed. The last seek puts the stream back
    // at its end, and the flush brings out write errors still held in the buffer.
    const bool ok = WriteAll(m_out, info.data(), info.size()) && WriteAll(m_out, locatorBytes, sizeof locatorBytes) &&
                    WriteAll(m_out, kTrailingZeros, sizeof kTrailingZeros) &&
                    files::SeekTo(m_out, package::kLocatorOffset) &&
                    WriteAll(m_out, locatorBytes, sizeof locatorBytes) && files::SeekTo(m_out, 0, SEEK_END) &&
                    std::fflush(m_out) == 0;
    m_out = nullptr;
    if (!ok)
        error = kWriteFailed;
    return ok;
}

bool WritePackage(std::FILE* out, const PackageParts& parts, std::string& error)
{
    PackageFileWriter writer;
    // The writer's message is passed on as it is. After a failure the bytes already written stay
    // in the stream, and removing the file is left to the caller.
    if (!writer.Begin(out, parts, parts.chunks.size(), error))
        return false;
    for (const std::vector<uint8_t>& chunk : parts.chunks) {
        if (!writer.AddChunk(chunk.data(), chunk.size(), error))
            return false;
    }
    return writer.Finish(error);
}

} // namespace pack
