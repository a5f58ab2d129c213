/*
 * Writes packages into a scratch folder, alters chosen bytes and checks what two independent
 * readers make of the result. ReadPackageInfo fills a record with texts and background, while
 * LoadPayloadChunksFrom returns the chunks with their count, total and flags. Both start from the
 * big-endian info offset at byte 80 of the file, but they need different parts of the block, so
 * one may fail where the other succeeds. A test writes its package before patching it, because
 * Patch and InfoOffset work on the file on disk.
 */
#include "package/PackageReader.h"

#include "common/ByteOrder.h"
#include "common/NativeFiles.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>

using testutil::Bytes;
using testutil::ReadBytes;
using testutil::WriteBytes;

namespace {

// A package on disk and what the two readers make of it.
class PackageReaderTest : public ::testing::Test {
protected:
    // The writer and the byte helpers use this path and the readers the ANSI one, so both must go
    // on naming the same file.
    std::string PackagePath() const { return m_folder.NativeChild("setup.exe"); }
    std::string AnsiPackagePath() const { return m_folder.Ansi() + "setup.exe"; }

    pack::PackageParts TypicalParts()
    {
        // The chunks are 20 and 21 bytes long, so sizes or contents that change places are
        // noticed.
        pack::PackageParts parts = testutil::SimpleParts({ Bytes("0123456789chunk-zero"), Bytes("chunk-one-is-longer..") });
        parts.background = Bytes("BM" + std::string(3000, 'b'));
        // In hex this is 0x0C02033A, four different bytes, so a wrong byte order cannot go
        // unnoticed.
        parts.totalUnpacked = 201458490;
        parts.postInstallFlags = 3;
        return parts;
    }

    PayloadChunkList Load()
    {
        // Each call reads the file again and stores count, total and flags in the members, which
        // the tests check after the returned list.
        return LoadPayloadChunksFrom(AnsiPackagePath().c_str(), m_count, m_total, m_flags);
    }

    // The readers' view after patching the file's bytes.
    void Patch(size_t offset, std::vector<uint8_t> replacement)
    {
        // The file is rewritten whole at its old length. A failed ASSERT in here leaves only this
        // helper and not the calling test.
        std::vector<uint8_t> bytes = ReadBytes(PackagePath());
        ASSERT_LE(offset + replacement.size(), bytes.size());
        std::memcpy(bytes.data() + offset, replacement.data(), replacement.size());
        ASSERT_TRUE(WriteBytes(PackagePath(), bytes));
    }

    // Read anew from the file at each call, so after a patch of the locator it returns the patched
    // value. The temporary vector lives until the end of the full expression, long enough for the
    // read.
    uint32_t InfoOffset() { return bytes::ReadBE32(ReadBytes(PackagePath()).data() + 80); }

    testutil::ScratchFolder m_folder;
    // GoogleTest makes a new fixture for each test, so no values carry over from one test to
    // another.
    int32_t m_count = -1;
    int32_t m_total = -1;
    int32_t m_flags = -1;
};

std::vector<uint8_t> BE32(uint32_t value)
{
    std::vector<uint8_t> out(4);
    bytes::WriteBE32(out.data(), value);
    return out;
}

// The record's initial state, as the owner sets it before reading.
void ExpectUntouched(const PackageInfo& info)
{
    EXPECT_EQ(info.displayName, "");
    EXPECT_EQ(info.productName, "");
    EXPECT_EQ(info.uninstallKey, "");
    EXPECT_EQ(info.url, "");
    EXPECT_EQ(info.background, nullptr);
    EXPECT_EQ(info.backgroundSize, 0);
}

} // namespace

TEST_F(PackageReaderTest, typical_package_gives_its_texts_background_and_chunks)
{
    ASSERT_TRUE(testutil::WritePackageFile(PackagePath(), TypicalParts()));
    PackageInfo info;
    ReadPackageInfo(info, AnsiPackagePath().c_str());
    EXPECT_EQ(info.displayName, "Display");
    EXPECT_EQ(info.productName, "Product");
    EXPECT_EQ(info.serverName, "ProductServer");
    EXPECT_EQ(info.clientName, "Client");
    EXPECT_EQ(info.publisher, "Publisher");
    EXPECT_EQ(info.url, "http://licence/");
    EXPECT_EQ(info.uninstallKey, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Product");
    // The two letters "BM" and 3000 filler bytes.
    ASSERT_EQ(info.backgroundSize, 3002);
    ASSERT_NE(info.background, nullptr);
    EXPECT_EQ(std::memcmp(info.background.get(), "BMbbb", 5), 0);
    // The lowest and highest signed 64-bit values, which a lost half or a wrong sign would change.
    EXPECT_EQ(info.spare1, static_cast<int64_t>(0x8000000000000000ull));
    EXPECT_EQ(info.spare2, 0x7FFFFFFFFFFFFFFFll);
    EXPECT_FALSE(info.installing);

    PayloadChunkList chunks = Load();
    ASSERT_NE(chunks, nullptr);
    EXPECT_EQ(m_count, 2);
    EXPECT_EQ(m_total, 201458490);
    EXPECT_EQ(m_flags, 3 | package::kFlagIntegritySums); // the writer marks its sums beside the two bits
    // The size is asserted first, since comparing 20 bytes of a shorter chunk would read past its
    // buffer.
    ASSERT_EQ(chunks[0]->size, 20);
    EXPECT_EQ(std::memcmp(chunks[0]->data.get(), "0123456789chunk-zero", 20), 0);
    ASSERT_EQ(chunks[1]->size, 21);
    EXPECT_EQ(std::memcmp(chunks[1]->data.get(), "chunk-one-is-longer..", 21), 0);
}

TEST_F(PackageReaderTest, bytes_after_the_info_block_change_nothing)
{
    ASSERT_TRUE(testutil::WritePackageFile(PackagePath(), TypicalParts()));
    std::vector<uint8_t> bytes = ReadBytes(PackagePath());
    // More bytes than a whole info block can have, so a reader that looked for the block from the
    // file's end would miss it.
    bytes.insert(bytes.end(), 5000, 0xC5); // a certificate table, as signing appends it
    ASSERT_TRUE(WriteBytes(PackagePath(), bytes));
    PackageInfo info;
    ReadPackageInfo(info, AnsiPackagePath().c_str());
    EXPECT_EQ(info.productName, "Product");
    EXPECT_NE(Load(), nullptr);
}

TEST_F(PackageReaderTest, post_install_flags_byte_is_signed)
{
    pack::PackageParts parts = TypicalParts();
    // All eight bits are set already, so the flag the writer adds for its sums changes nothing.
    // Read as a signed byte, 0xFF is -1 and not 255.
    parts.postInstallFlags = 0xFF;
    ASSERT_TRUE(testutil::WritePackageFile(PackagePath(), parts));
    ASSERT_NE(Load(), nullptr);
    EXPECT_EQ(m_flags, -1);
}

TEST_F(PackageReaderTest, locator_with_the_top_bit_set_means_no_package)
{
    ASSERT_TRUE(testutil::WritePackageFile(PackagePath(), TypicalParts()));
    // With the top bit set the offset is negative as a signed 32-bit number. The other bits stay
    // right, so a reader that merely masked the bit off would still find the package.
    Patch(80, BE32(InfoOffset() | 0x80000000u));
    PackageInfo info;
    ReadPackageInfo(info, AnsiPackagePath().c_str());
    ExpectUntouched(info);
    EXPECT_EQ(Load(), nullptr);
}

TEST_F(PackageReaderTest, info_offset_at_the_file_size_reads_nothing_and_is_damaged)
{
    ASSERT_TRUE(testutil::WritePackageFile(PackagePath(), TypicalParts()));
    // The first offset at which not even one byte can be read.
    Patch(80, BE32(uint32_t(ReadBytes(PackagePath()).size())));
    PackageInfo info;
    ReadPackageInfo(info, AnsiPackagePath().c_str());
    ExpectUntouched(info);
    EXPECT_EQ(Load(), nullptr);
}

TEST_F(PackageReaderTest, small_file_has_no_texts_but_its_chunks_still_load)
{
    pack::PackageParts parts = TypicalParts();
    // 100 bytes still hold the nine locator bytes at 80 to 88; a much shorter stub would have no
    // room for them.
    parts.stub.assign(100, 0);
    parts.background.clear();
    ASSERT_TRUE(testutil::WritePackageFile(PackagePath(), parts));
    // Guards the premise of the test: if the helper's parts grew past 1024 bytes, the case would
    // no longer be that of a small file.
    ASSERT_LE(ReadBytes(PackagePath()).size(), 1024u);
    PackageInfo info;
    ReadPackageInfo(info, AnsiPackagePath().c_str());
    ExpectUntouched(info);
    EXPECT_NE(Load(), nullptr);
}

TEST_F(PackageReaderTest, missing_file_gives_nothing)
{
    // No package has been written, so the path names nothing in the new scratch folder.
    PackageInfo info;
    ReadPackageInfo(info, AnsiPackagePath().c_str());
    ExpectUntouched(info);
    EXPECT_EQ(Load(), nullptr);
}

TEST_F(PackageReaderTest, chunk_table_faults_make_the_package_damaged)
{
    struct Case {
        const char* what;
        // Field 0 is the first chunk's offset, 4 the chunk count, 8 the first chunk's size and 12
        // the second's. The values are written big-endian over the good ones.
        size_t infoField; // offset inside the info block
        uint32_t value;
    } cases[] = {
        { "no chunks", 4, 0 },
        { "negative chunk count", 4, 0xFFFFFFFF },
        { "first chunk at 0", 0, 0 },
        { "first chunk beyond the file", 0, 0x00FFFFFF },
        { "chunk shorter than its header", 8, 8 },
        { "negative chunk size", 8, 0x80000000 },
        { "chunk running past the end of the file", 12, 0x00FFFFFF },
    };
    for (const Case& c : cases) {
        // A new package for each case, so that only one fault is present at a time.
        ASSERT_TRUE(testutil::WritePackageFile(PackagePath(), TypicalParts()));
        Patch(InfoOffset() + c.infoField, BE32(c.value));
        EXPECT_EQ(Load(), nullptr) << c.what;
    }
}

TEST_F(PackageReaderTest, file_ending_inside_a_chunk_is_damaged)
{
    // Only the offsets matter, so the info block may come first; the file then ends inside the
    // second chunk.
    std::vector<uint8_t> bytes(2048, 0);
    // The info block fills bytes 2048 to 3071 and the chunks begin at 3072.
    bytes::WriteBE32(bytes.data() + 80, 2048);
    std::vector<uint8_t> info(1024, 0);
    bytes::WriteBE32(info.data(), 2048 + 1024);
    bytes::WriteBE32(info.data() + 4, 2);
    bytes::WriteBE32(info.data() + 8, 20);
    bytes::WriteBE32(info.data() + 12, 5000);
    bytes.insert(bytes.end(), info.begin(), info.end());
    // The table asks for 20 + 5000 bytes, and this leaves the file exactly one byte short.
    bytes.insert(bytes.end(), 20 + 4999, 0x5A);
    ASSERT_TRUE(WriteBytes(PackagePath(), bytes));
    EXPECT_EQ(Load(), nullptr);

    // The missing byte is the only difference, so the refusal above came from the length and not
    // from the handmade layout.
    bytes.push_back(0x5A);
    ASSERT_TRUE(WriteBytes(PackagePath(), bytes));
    EXPECT_NE(Load(), nullptr);
}

TEST_F(PackageReaderTest, texts_running_past_the_bytes_read_leave_the_record_alone)
{
    pack::PackageParts parts = TypicalParts();
    ASSERT_TRUE(testutil::WritePackageFile(PackagePath(), parts));
    // The publisher's length now claims more than the 1024 bytes read.
    const size_t publisherLength = InfoOffset() + 8 + 4 * 2 + (2 + 7) + (2 + 7) + (2 + 13) + (2 + 6);
    // Big-endian 0x0400 is 1024. The field itself begins 57 bytes into the block, so the text
    // would end well behind the bytes read.
    Patch(publisherLength, { 0x04, 0x00 });
    PackageInfo info;
    ReadPackageInfo(info, AnsiPackagePath().c_str());
    // Four texts before the broken one are intact, yet none of them may appear: the record is
    // filled completely or not at all.
    ExpectUntouched(info);
    // The chunk loader does not need the texts.
    EXPECT_NE(Load(), nullptr);
}

TEST_F(PackageReaderTest, background_cut_short_is_left_out_but_the_texts_are_kept)
{
    // Without the integrity sums, so that the field lies at a fixed distance from the end.
    pack::PackageParts parts = TypicalParts();
    parts.integritySums = false;
    ASSERT_TRUE(testutil::WritePackageFile(PackagePath(), parts));
    std::vector<uint8_t> bytes = ReadBytes(PackagePath());
    // Counted back from the end: two zero bytes, the nine-byte copy of the locator, then the 24
    // bytes of fixed fields, which begin with the background's size.
    const size_t backgroundSizeField = bytes.size() - 2 - 9 - 24;
    // A size equal to the whole file overruns from any offset above 0. The other two are the
    // largest signed value and one that is -16 when read as signed, which could slip past a plain
    // comparison or overflow when the offset is added.
    for (uint32_t size : { uint32_t(bytes.size()), 0x7FFFFFFFu, 0xFFFFFFF0u }) {
        bytes::WriteBE32(bytes.data() + backgroundSizeField, size);
        ASSERT_TRUE(WriteBytes(PackagePath(), bytes));
        PackageInfo info;
        ReadPackageInfo(info, AnsiPackagePath().c_str());
        EXPECT_EQ(info.productName, "Product");
        EXPECT_EQ(info.background, nullptr) << size;
        EXPECT_EQ(info.backgroundSize, 0);
    }
}

TEST_F(PackageReaderTest, largest_chunk_table_of_254_loads)
{
    // 8 + 4 * 254 = 1024, so the table alone fills the block. Even empty texts need their two-byte
    // lengths.
    std::vector<std::vector<uint8_t>> chunks(254, Bytes("123456789"));
    pack::PackageParts parts = testutil::SimpleParts(chunks);
    for (std::string& text : parts.texts)
        text.clear();
    std::string error;
    files::ScopedFile file = files::OpenNative(PackagePath(), "wb");
    // 254 entries fill all 1024 bytes, so the texts no longer fit: the writer refuses.
    EXPECT_FALSE(pack::WritePackage(file.get(), parts, error));
    EXPECT_NE(error.find("info block"), std::string::npos) << error;
    // Closes the file before the same path is written again below.
    file.reset();

    // Written by hand, the table alone still loads.
    std::vector<uint8_t> bytes(2048, 0);
    // The 254 chunks of nine bytes come first, so the info block begins at 2048 + 2286 = 4334.
    bytes::WriteBE32(bytes.data() + 80, 2048 + 254 * 9);
    for (int i = 0; i < 254; ++i)
        bytes.insert(bytes.end(), { 0, 0, 0, 0, 0x60, 0, 0, 1, 0 });
    // The block ends with the chunk table, which is enough because the chunk loader does not read
    // the texts.
    std::vector<uint8_t> info(8 + 4 * 254);
    bytes::WriteBE32(info.data(), 2048);
    bytes::WriteBE32(info.data() + 4, 254);
    for (int i = 0; i < 254; ++i)
        bytes::WriteBE32(info.data() + 8 + 4 * i, 9);
    bytes.insert(bytes.end(), info.begin(), info.end());
    ASSERT_TRUE(WriteBytes(PackagePath(), bytes));
    PayloadChunkList loaded = Load();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(m_count, 254);
    // The last entry occupies the final four bytes of the 1024, where a limit that is one too low
    // would show.
    EXPECT_EQ(loaded[253]->size, 9);
}
