/*
 * Checks the checksums that guard an installer package, from the plain CRC up to whole written
 * files. Records with known values are serialized behind an info block, damaged in controlled ways
 * and parsed again, so that the absent, present, newer and damaged states are told apart. The sums
 * over program headers are compared with slower calculations made here on a complete buffer, while
 * the tested code receives the same bytes in pieces. ProgramStub supplies those headers, and its
 * layout constants give the expected offsets.
 */
#include "package/PackageIntegrity.h"

#include "common/ByteOrder.h"
#include "common/NativeFiles.h"
#include "package/FileSum.h"
#include "package/InfoBlock.h"
#include "package/SigningFields.h"
#include "tests/package/ProgramStub.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>

using package::IntegrityRecord;
using package::IntegrityState;

namespace {

// Builds a record in which each value differs from its neighbours, so a swapped or shifted field
// shows up in a comparison. With three chunks the sums are 0x11111111, 0x22222222 and 0x33333333.
IntegrityRecord SampleRecord(size_t chunks, uint16_t version = package::kIntegrityVersion)
{
    IntegrityRecord record;
    record.version = version;
    record.backgroundCrc = 0xCAFEF00D;
    for (size_t i = 0; i < chunks; ++i)
        record.chunkCrcs.push_back(0x11111111u * uint32_t(i + 1));
    // The older version carries none of these fields. Leaving them at their defaults lets the
    // round-trip test demand equality for both versions, because a freshly parsed older record
    // must show the same defaults.
    if (version >= package::kIntegrityVersion) {
        for (size_t i = 0; i < package::kLocatorSize; ++i)
            record.locator[i] = uint8_t(i + 1);
        // These are the places the fields have in ProgramStub: 0x80 + 24 + 64 = 0xD8 for the
        // checksum and 0x80 + 24 + 112 + 32 = 0x128 for the certificate entry.
        record.checkSumOffset = 0xD8;
        record.certificateEntryOffset = 0x128;
        record.fileCrc = 0x600DF11E;
    }
    return record;
}

// The bytes a reader sees after the info block's fields: the extension (if any), then the copy of
// the locator and the two zero bytes.
std::vector<uint8_t> Tail(const std::vector<uint8_t>& extension)
{
    std::vector<uint8_t> tail = extension;
    // Nine locator bytes and two zeros. The first four must not equal the extension's signature,
    // or a block without sums would no longer read as Absent.
    const uint8_t locatorCopy[] = { 0x00, 0x0B, 0x00, 0x00, 0, 0, 0x10, 0, 3, 0, 0 };
    tail.insert(tail.end(), locatorCopy, locatorCopy + sizeof locatorCopy);
    return tail;
}

// The header checksum computed the plain way, one whole little-endian word at a time with the
// carry added back in after each, as the format's description gives it.
uint32_t WordByWordChecksum(const std::vector<uint8_t>& file, size_t checkSumOffset)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < file.size(); i += 2) {
        // The field is skipped as two whole words, which needs an even offset. At 0xD8 the loop
        // passes over i = 216 and i = 218; an odd offset would leave out the wrong bytes.
        if (i >= checkSumOffset && i < checkSumOffset + 4)
            continue;
        // In a file of odd length the last byte counts as the low half of a word whose high half
        // is zero.
        sum += file[i] | (i + 1 < file.size() ? file[i + 1] << 8 : 0);
        // Folding after each word keeps the sum within 16 bits. For example 0xFFFF + 0x0002 =
        // 0x10001, which folds to 0x0001 + 1 = 2.
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    // The file's length is added after the last fold, so the result may need more than 16 bits.
    return ((sum & 0xFFFF) + (sum >> 16)) + uint32_t(file.size());
}

} // namespace

TEST(PackageIntegrity, crc_is_zlibs_and_carries_on_across_pieces)
{
    const std::string text = "123456789";
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    // 0xCBF43926 is the well-known CRC-32 check value for these nine digits.
    EXPECT_EQ(package::Crc32(data, text.size()), 0xCBF43926u);
    // Continuing from the sum of the first four digits over the other five must equal one pass
    // over all nine; FileSum's results in pieces are compared with such a single pass.
    EXPECT_EQ(package::Crc32Continue(package::Crc32(data, 4), data + 4, 5), 0xCBF43926u);
    EXPECT_EQ(package::Crc32(nullptr, 0), 0u);
}

TEST(PackageIntegrity, info_block_with_sums_parses_back_and_readers_of_the_fields_see_no_change)
{
    for (uint16_t version : { package::kChunkSumsVersion, package::kIntegrityVersion }) {
        package::InfoBlock block;
        block.firstChunkOffset = 4096;
        block.chunkSizes = { 100, 200, 300 };
        block.texts[1] = "Product";
        block.backgroundSize = 54;
        block.backgroundOffset = 2048;
        const IntegrityRecord sample = SampleRecord(3, version);
        block.trailing = sample.Serialize();
        std::vector<uint8_t> bytes = block.Serialize();
        // 8 bytes for the first chunk's offset and the chunk count, 4 for each of three chunk
        // sizes, a 2-byte length for each of seven texts, the 7 letters of "Product", 24 bytes of
        // fixed fields, then the sums.
        EXPECT_EQ(bytes.size(), 8 + 12 + 7 * 2 + 7 + 24 + IntegrityRecord::SerializedSize(3, version));
        bytes = Tail(bytes);

        package::InfoBlock parsed;
        ASSERT_TRUE(package::InfoBlock::Parse(bytes.data(), bytes.size(), package::InfoParseDepth::Everything, parsed));
        IntegrityRecord record;
        ASSERT_EQ(package::ReadIntegrity(parsed, record), IntegrityState::Present) << version;
        EXPECT_EQ(record.version, version);
        EXPECT_EQ(record.backgroundCrc, 0xCAFEF00Du);
        EXPECT_EQ(record.chunkCrcs, sample.chunkCrcs);
        EXPECT_EQ(std::memcmp(record.locator, sample.locator, sizeof record.locator), 0);
        EXPECT_EQ(record.checkSumOffset, sample.checkSumOffset);
        EXPECT_EQ(record.certificateEntryOffset, sample.certificateEntryOffset);
        EXPECT_EQ(record.fileCrc, sample.fileCrc);
        // Comparing the serialized bytes also covers whatever the field-by-field checks above do
        // not name.
        EXPECT_EQ(record.Serialize(), sample.Serialize());
        EXPECT_EQ(parsed.chunkSizes, block.chunkSizes);
        EXPECT_EQ(parsed.texts[1], "Product");

        // Without the sums the locator's copy follows the fields: nothing to check.
        block.trailing.clear();
        bytes = Tail(block.Serialize());
        ASSERT_TRUE(package::InfoBlock::Parse(bytes.data(), bytes.size(), package::InfoParseDepth::Everything, parsed));
        // parsed and record still held the first round's values here, so Absent also shows that no
        // sums are left over from the earlier parse.
        EXPECT_EQ(package::ReadIntegrity(parsed, record), IntegrityState::Absent);
    }
}

TEST(PackageIntegrity, every_damage_to_the_extension_is_told_apart)
{
    for (uint16_t version : { package::kChunkSumsVersion, package::kIntegrityVersion }) {
        const std::vector<uint8_t> good = SampleRecord(2, version).Serialize();
        IntegrityRecord out;
        ASSERT_EQ(IntegrityRecord::Parse(good.data(), good.size(), 2, out), IntegrityState::Present);
        // The caller passes the chunk count it expects, and a record with sums for two chunks must
        // not be accepted for a package with three.
        EXPECT_EQ(IntegrityRecord::Parse(good.data(), good.size(), 3, out), IntegrityState::Damaged); // other count

        // Cut short anywhere after the signature: damaged; before it: not an extension.
        for (size_t length = 0; length < good.size(); ++length) {
            // Four bytes are the whole signature. From that length on the data claims to be an
            // extension, so a missing rest is damage, even when nothing at all follows the
            // signature.
            const IntegrityState expected = length < 4 ? IntegrityState::Absent : IntegrityState::Damaged;
            EXPECT_EQ(IntegrityRecord::Parse(good.data(), length, 2, out), expected) << length;
        }
        // One flipped bit in every byte: the signature makes it absent, the version an unknown
        // one, any other byte fails the extension's own check or its length.
        for (size_t i = 0; i < good.size(); ++i) {
            std::vector<uint8_t> bytes = good;
            // Bit 0x04 turns version 1 into 5 and version 2 into 6, both unknown. Flipping 0x01 or
            // 0x02 could give 0 or the other known version, and the expected state would no longer
            // hold.
            bytes[i] ^= 0x04;
            const IntegrityState expected =
                i < 4 ? IntegrityState::Absent : i < 6 ? IntegrityState::NewerVersion : IntegrityState::Damaged;
            EXPECT_EQ(IntegrityRecord::Parse(bytes.data(), bytes.size(), 2, out), expected) << version << " " << i;
        }
    }
    // Version 1 and 2 read as each other fail their length.
    std::vector<uint8_t> bytes = SampleRecord(2, package::kChunkSumsVersion).Serialize();
    // The version stands big-endian directly behind the four signature bytes. Raising it announces
    // the longer layout while the bytes still have the shorter one.
    bytes::WriteBE16(bytes.data() + 4, package::kIntegrityVersion);
    IntegrityRecord out;
    EXPECT_EQ(IntegrityRecord::Parse(bytes.data(), bytes.size(), 2, out), IntegrityState::Damaged);
}

TEST(PackageIntegrity, writer_refuses_sums_that_push_the_info_block_past_1024_bytes)
{
    // 110 chunks: 8 + 440 + 74 bytes of texts + 24 fit, and the 479 bytes of sums do not.
    pack::PackageParts parts = testutil::SimpleParts(std::vector<std::vector<uint8_t>>(110, testutil::Bytes("123456789")));
    testutil::ScratchFolder folder;
    {
        // With 110 chunks the block would need 8 + 440 + 74 + 24 + 479 = 1025 bytes, a single byte
        // too many, so this is the tightest case the writer has to refuse.
        files::ScopedFile file = files::OpenNative(folder.NativeChild("a.exe"), "wb");
        std::string error;
        EXPECT_FALSE(pack::WritePackage(file.get(), parts, error));
        // The message has to name the sums as the cause, since the same block would fit without
        // them.
        EXPECT_NE(error.find("integrity sums"), std::string::npos) << error;
        EXPECT_NE(error.find("more than the 1024"), std::string::npos) << error;
    }
    // The largest count that fits with its sums is written, and its info block reads back whole.
    parts.chunks.resize(109); // 8 + 436 + 74 + 24 + 475 = 1017
    ASSERT_TRUE(testutil::WritePackageFile(folder.NativeChild("b.exe"), parts));
    package::IntegrityRecord record;
    // The writer gets the native path and the reader the ANSI one; both name the same file in the
    // scratch folder.
    EXPECT_EQ(package::ReadIntegrityRecord((folder.Ansi() + "b.exe").c_str(), record), IntegrityState::Present);
    EXPECT_EQ(record.chunkCrcs.size(), 109u);
}

TEST(SigningFields, are_found_in_a_program_header_and_nowhere_else)
{
    using L = testutil::ProgramStubLayout;
    const std::vector<uint8_t> stub = testutil::ProgramStub();
    package::SigningFields found = package::SigningFields::Find(stub.data(), stub.size());
    EXPECT_EQ(found.checkSumOffset, L::kCheckSum);
    EXPECT_EQ(found.certificateEntryOffset, L::kCertificateEntry);

    // PE32 has its data directories 16 bytes earlier; the checksum stays where it is.
    std::vector<uint8_t> pe32 = stub;
    // The magic is little-endian, so these two bytes change 0x20B (64-bit) to 0x10B (32-bit). The
    // directory count then lies at 92 instead of 108.
    pe32[L::kOptionalHeader] = 0x0B;
    pe32[L::kOptionalHeader + 1] = 0x01;
    pe32[L::kOptionalHeader + 92] = 16;
    found = package::SigningFields::Find(pe32.data(), pe32.size());
    EXPECT_EQ(found.checkSumOffset, L::kCheckSum);
    // The certificate entry is the fifth directory entry, four entries of 8 bytes behind the start
    // of the directories at 96.
    EXPECT_EQ(found.certificateEntryOffset, L::kOptionalHeader + 96 + 32);

    // Each case changes one byte of a good header. The certificate entry ends at 112 + 40 = 152 in
    // the optional header and the checksum at 68, so a size of 150 loses only the entry and 60
    // loses both. Four directories stop just before the fifth entry. Setting byte 0x3D to 0x40
    // moves the header to 0x4080, far beyond the 2048 bytes.
    const struct {
        const char* what;
        size_t at;
        uint8_t value;
        bool checkSum;
        bool certificate;
    } cases[] = {
        { "no MZ", 1, 'X', false, false },
        { "no PE signature", L::kPeHeader + 1, 'X', false, false },
        { "header over the locator", 0x3C, 0x40, false, false },
        { "header beyond the bytes", 0x3D, 0x40, false, false },
        { "unknown magic", L::kOptionalHeader, 0x0C, false, false },
        { "four directories", L::kOptionalHeader + 108, 4, true, false },
        { "optional header too short for the entry", L::kPeHeader + 20, 150, true, false },
        { "optional header too short for the checksum", L::kPeHeader + 20, 60, false, false },
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = stub;
        bytes[c.at] = c.value;
        found = package::SigningFields::Find(bytes.data(), bytes.size());
        EXPECT_EQ(found.checkSumOffset != 0, c.checkSum) << c.what;
        EXPECT_EQ(found.certificateEntryOffset != 0, c.certificate) << c.what;
    }
    // Three of the checksum's four bytes are present, and a field that is only partly there must
    // count as not found.
    EXPECT_EQ(package::SigningFields::Find(stub.data(), L::kCheckSum + 3).checkSumOffset, 0u); // cut short
}

TEST(SigningFields, checksum_in_pieces_of_any_size_is_the_word_by_word_one)
{
    using L = testutil::ProgramStubLayout;
    // The odd sizes end in half a word, so the padding of the last byte is tested as well.
    for (size_t size : { size_t(2048), size_t(2049), size_t(5001) }) {
        std::vector<uint8_t> file = testutil::ProgramStub(size);
        for (size_t i = 600; i < size; ++i)
            file[i] = uint8_t(0xFF - i * 13); // large words, so that carries happen
        const uint32_t expected = WordByWordChecksum(file, L::kCheckSum);
        // Pieces of 1 and 3 bytes split words between calls, so the checksum has to remember
        // whether it stands on a low or a high byte. 4096 takes the two smaller files in one call.
        for (size_t piece : { size_t(1), size_t(3), size_t(64), size_t(4096) }) {
            package::PeChecksum checksum(L::kCheckSum);
            for (size_t at = 0; at < size; at += piece)
                checksum.Add(file.data() + at, std::min(piece, size - at));
            EXPECT_EQ(checksum.Value(), expected) << size << " " << piece;
        }
        // The field's own bytes do not count.
        file[L::kCheckSum + 2] = 0x77;
        package::PeChecksum again(L::kCheckSum);
        again.Add(file.data(), file.size());
        EXPECT_EQ(again.Value(), expected);
    }
}

TEST(FileSum, counts_the_locator_and_the_signing_fields_as_zeros_whatever_the_pieces)
{
    using L = testutil::ProgramStubLayout;
    std::vector<uint8_t> file = testutil::ProgramStub();
    const package::SigningFields fields { L::kCheckSum, L::kCertificateEntry };
    // The expected value is an ordinary CRC over a copy in which the excluded ranges really are
    // zero. The ranges must be zeroed, not skipped, because leaving bytes out would give a
    // different CRC.
    std::vector<uint8_t> zeroed = file;
    std::fill_n(zeroed.begin() + package::kLocatorOffset, package::kLocatorSize, 0);
    std::fill_n(zeroed.begin() + L::kCheckSum, 4, 0);
    std::fill_n(zeroed.begin() + L::kCertificateEntry, 8, 0);
    const uint32_t expected = package::Crc32(zeroed.data(), zeroed.size());
    // The locator starts at byte 80, so a piece of 81 bytes ends after its first byte, and the
    // zeroing has to carry on in the next call.
    for (size_t piece : { size_t(1), size_t(5), size_t(81), size_t(4096) }) {
        package::FileSum sum(fields);
        for (size_t at = 0; at < file.size(); at += piece)
            sum.Add(file.data() + at, std::min(piece, file.size() - at));
        EXPECT_EQ(sum.Value(), expected) << piece;
        // The position counts the zeroed bytes too; it is what places the next piece against the
        // excluded ranges.
        EXPECT_EQ(sum.Position(), file.size());
    }
    // Without the fields only the locator is zeroed; any other byte counts.
    package::FileSum plain { package::SigningFields {} };
    plain.Add(file.data(), file.size());
    std::vector<uint8_t> locatorZeroed = file;
    std::fill_n(locatorZeroed.begin() + package::kLocatorOffset, package::kLocatorSize, 0);
    // Offset 0 stands for a field that was not found. It must not blank the start of the file, so
    // the "MZ" bytes are part of this sum.
    EXPECT_EQ(plain.Value(), package::Crc32(locatorZeroed.data(), locatorZeroed.size()));
}
