#include "package/PackageIntegrity.h"

#include "common/ByteOrder.h"
#include "common/NativeFiles.h"
#include "package/InfoBlock.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"
#include "tools/pack/RecordStreamBuilder.h"

#include <gtest/gtest.h>

using package::IntegrityRecord;
using package::IntegrityState;

namespace {

IntegrityRecord SampleRecord(size_t chunks)
{
    IntegrityRecord record;
    record.backgroundCrc = 0xCAFEF00D;
    for (size_t i = 0; i < chunks; ++i)
        record.chunkCrcs.push_back(0x11111111u * uint32_t(i + 1));
    return record;
}

// The bytes a reader sees after the info block's fields: the extension (if any), then the copy of
// the locator and the two zero bytes.
std::vector<uint8_t> Tail(const std::vector<uint8_t>& extension)
{
    std::vector<uint8_t> tail = extension;
    const uint8_t locatorCopy[] = { 0x00, 0x0B, 0x00, 0x00, 0, 0, 0x10, 0, 3, 0, 0 };
    tail.insert(tail.end(), locatorCopy, locatorCopy + sizeof locatorCopy);
    return tail;
}

// Three chunks of different files and a background, written by the real writer.
class IntegrityFileTest : public ::testing::Test {
protected:
    void Write(bool sums)
    {
        std::vector<std::vector<uint8_t>> chunks;
        for (int i = 0; i < 3; ++i) {
            pack::RecordStreamBuilder stream;
            stream.AddDirectory("");
            const std::string content = testutil::NoisyBytes(2000, uint32_t(i + 7));
            stream.AddFile("/f" + std::to_string(i), reinterpret_cast<const uint8_t*>(content.data()), content.size());
            stream.End();
            m_total += int32_t(stream.Bytes().size());
            chunks.push_back(testutil::MakeChunk(stream.Bytes(), { .level = 1 }));
        }
        m_parts = testutil::SimpleParts(chunks);
        m_parts.background = testutil::Bytes("BM" + std::string(60, 'b'));
        m_parts.totalUnpacked = m_total;
        m_parts.integritySums = sums;
        ASSERT_TRUE(testutil::WritePackageFile(m_folder.NativeChild("setup.exe"), m_parts));
        m_bytes = testutil::ReadBytes(m_folder.NativeChild("setup.exe"));
    }

    bool Verify(const std::vector<uint8_t>& bytes, std::vector<std::string>& lines)
    {
        EXPECT_TRUE(testutil::WriteBytes(m_folder.NativeChild("check.exe"), bytes));
        lines.clear();
        return package::VerifyInstallerFile((m_folder.Ansi() + "check.exe").c_str(), lines);
    }

    testutil::ScratchFolder m_folder;
    pack::PackageParts m_parts;
    std::vector<uint8_t> m_bytes;
    int32_t m_total = 0;
};

} // namespace

TEST(PackageIntegrity, crc_is_zlibs)
{
    const std::string text = "123456789";
    EXPECT_EQ(package::Crc32(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0xCBF43926u);
    EXPECT_EQ(package::Crc32(nullptr, 0), 0u);
}

TEST(PackageIntegrity, info_block_with_sums_parses_back_and_readers_of_the_fields_see_no_change)
{
    package::InfoBlock block;
    block.firstChunkOffset = 4096;
    block.chunkSizes = { 100, 200, 300 };
    block.texts[1] = "Product";
    block.backgroundSize = 54;
    block.backgroundOffset = 2048;
    block.trailing = SampleRecord(3).Serialize();
    std::vector<uint8_t> bytes = block.Serialize();
    EXPECT_EQ(bytes.size(), 8 + 12 + 7 * 2 + 7 + 24 + IntegrityRecord::SerializedSize(3));
    bytes = Tail(bytes);

    package::InfoBlock parsed;
    ASSERT_TRUE(package::InfoBlock::Parse(bytes.data(), bytes.size(), package::InfoParseDepth::Everything, parsed));
    IntegrityRecord record;
    ASSERT_EQ(package::ReadIntegrity(parsed, record), IntegrityState::Present);
    EXPECT_EQ(record.backgroundCrc, 0xCAFEF00Du);
    EXPECT_EQ(record.chunkCrcs, SampleRecord(3).chunkCrcs);
    EXPECT_EQ(parsed.chunkSizes, block.chunkSizes);
    EXPECT_EQ(parsed.texts[1], "Product");

    // Without the sums the locator's copy follows the fields: nothing to check.
    block.trailing.clear();
    bytes = Tail(block.Serialize());
    ASSERT_TRUE(package::InfoBlock::Parse(bytes.data(), bytes.size(), package::InfoParseDepth::Everything, parsed));
    EXPECT_EQ(package::ReadIntegrity(parsed, record), IntegrityState::Absent);
}

TEST(PackageIntegrity, every_damage_to_the_extension_is_told_apart)
{
    const std::vector<uint8_t> good = SampleRecord(2).Serialize();
    IntegrityRecord out;
    ASSERT_EQ(IntegrityRecord::Parse(good.data(), good.size(), 2, out), IntegrityState::Present);
    EXPECT_EQ(IntegrityRecord::Parse(good.data(), good.size(), 3, out), IntegrityState::Damaged); // other count

    // Cut short anywhere after the signature: damaged; before it: not an extension.
    for (size_t length = 0; length < good.size(); ++length) {
        const IntegrityState expected = length < 4 ? IntegrityState::Absent : IntegrityState::Damaged;
        EXPECT_EQ(IntegrityRecord::Parse(good.data(), length, 2, out), expected) << length;
    }
    // One flipped bit in every byte: the signature makes it absent, the version a newer one, any
    // other byte fails the extension's own check or its length.
    for (size_t i = 0; i < good.size(); ++i) {
        std::vector<uint8_t> bytes = good;
        bytes[i] ^= 0x04;
        const IntegrityState expected =
            i < 4 ? IntegrityState::Absent : i < 6 ? IntegrityState::NewerVersion : IntegrityState::Damaged;
        EXPECT_EQ(IntegrityRecord::Parse(bytes.data(), bytes.size(), 2, out), expected) << i;
    }
}

TEST(PackageIntegrity, writer_refuses_sums_that_push_the_info_block_past_1024_bytes)
{
    // 120 chunks: 8 + 480 + 74 bytes of texts + 24 fit, and the 498 bytes of sums do not.
    pack::PackageParts parts = testutil::SimpleParts(std::vector<std::vector<uint8_t>>(120, testutil::Bytes("123456789")));
    testutil::ScratchFolder folder;
    {
        files::ScopedFile file = files::OpenNative(folder.NativeChild("a.exe"), "wb");
        std::string error;
        EXPECT_FALSE(pack::WritePackage(file.get(), parts, error));
        EXPECT_NE(error.find("integrity sums"), std::string::npos) << error;
        EXPECT_NE(error.find("more than the 1024"), std::string::npos) << error;
    }
    // The largest count that fits with its sums is written, and its info block reads back whole.
    parts.chunks.resize(112); // 8 + 448 + 74 + 24 + 466 = 1020
    ASSERT_TRUE(testutil::WritePackageFile(folder.NativeChild("b.exe"), parts));
    package::IntegrityRecord record;
    EXPECT_EQ(package::ReadIntegrityRecord((folder.Ansi() + "b.exe").c_str(), record), IntegrityState::Present);
    EXPECT_EQ(record.chunkCrcs.size(), 112u);
    parts.chunks.resize(113);
    files::ScopedFile file = files::OpenNative(folder.NativeChild("c.exe"), "wb");
    std::string error;
    EXPECT_FALSE(pack::WritePackage(file.get(), parts, error));
}

TEST_F(IntegrityFileTest, verify_passes_a_good_package_and_finds_every_flipped_chunk_byte_and_the_background)
{
    Write(true);
    std::vector<std::string> lines;
    ASSERT_TRUE(Verify(m_bytes, lines));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("background: 62 bytes"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[3].rfind("chunk 3 of 3: " + std::to_string(m_parts.chunks[2].size()) + " bytes, CRC-32 ", 0), 0u) << lines[3];

    const size_t background = m_parts.stub.size();
    size_t start = background + m_parts.background.size();
    for (size_t c = 0; c < m_parts.chunks.size(); ++c) {
        const size_t size = m_parts.chunks[c].size();
        for (size_t offset : { size_t(0), size_t(8), size / 2, size - 1 }) {
            std::vector<uint8_t> bytes = m_bytes;
            bytes[start + offset] ^= 0x80;
            EXPECT_FALSE(Verify(bytes, lines)) << c << " " << offset;
            EXPECT_NE(lines[1 + c].find("CRC-32 mismatch"), std::string::npos) << lines[1 + c];
        }
        start += size;
    }
    std::vector<uint8_t> bytes = m_bytes;
    bytes[background + 30] ^= 0x01;
    EXPECT_FALSE(Verify(bytes, lines));
    EXPECT_EQ(lines[0], "background: CRC-32 mismatch");
}

TEST_F(IntegrityFileTest, package_without_sums_is_still_checked_by_decoding)
{
    Write(false);
    std::vector<std::string> lines;
    ASSERT_TRUE(Verify(m_bytes, lines));
    EXPECT_NE(lines[0].find("no integrity sums"), std::string::npos) << lines[0];
    package::IntegrityRecord record;
    EXPECT_EQ(package::ReadIntegrityRecord((m_folder.Ansi() + "check.exe").c_str(), record), IntegrityState::Absent);

    // A file that is no package at all.
    EXPECT_FALSE(Verify(std::vector<uint8_t>(4096, 0), lines));
}
