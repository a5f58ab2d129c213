/*
 * Writes a small installer package to a scratch folder, changes copies of it and asserts what
 * CheckInstaller and VerifyInstallerFile say of each. A test calls Write first: it creates the
 * package and fills the fields with its bytes and offsets, from which the tests work out where to
 * strike. Flipped and Signed return changed copies and Check judges them from a second file, so
 * m_bytes stays the intact reference. The package's own numbers are big-endian and the executable
 * header's are little-endian, so the two are read and patched with different helpers.
 */
#include "package/InstallerCheck.h"

#include "common/ByteOrder.h"
#include "package/PackageLayout.h"
#include "package/SigningFields.h"
#include "tests/package/ProgramStub.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"
#include "tools/pack/RecordStreamBuilder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using package::InstallerVerdict;
using L = testutil::ProgramStubLayout;

namespace {

// Looks for a part of a line, so that a test can name the telling words of a message without the
// numbers around them.
bool Contains(const std::vector<std::string>& lines, const std::string& part)
{
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos)
            return true;
    }
    return false;
}

// Lowest byte first: 0x100 is stored as 00 01 00 00. The file must already reach to `at` + 4,
// since nothing is appended.
void WriteLE32(std::vector<uint8_t>& file, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// What a signing tool does to an installer: zero bytes up to the next multiple of 8, a certificate
// table (its 8-byte header and `table` bytes, padded to 8) at the end, the header's entry naming
// it, and the header's checksum of the whole result.
std::vector<uint8_t> Signed(std::vector<uint8_t> file, size_t tableBytes = 1200)
{
    file.resize((file.size() + 7) / 8 * 8, 0);
    const size_t offset = file.size();
    // 1200 bytes and the header make 1208, already a multiple of 8; 1201 would be rounded up to
    // 1216.
    const size_t size = (8 + tableBytes + 7) / 8 * 8;
    file.resize(offset + size, 0);
    // The table's length counts its own header and padding, and is the same number that goes into
    // the header's entry below.
    WriteLE32(file, offset, uint32_t(size));
    file[offset + 4] = 0x00; // revision 2.0
    file[offset + 5] = 0x02;
    file[offset + 6] = 0x02; // PKCS #7 signed data
    for (size_t i = 0; i < tableBytes; ++i)
        file[offset + 8 + i] = uint8_t(0x30 + i * 11);
    WriteLE32(file, L::kCertificateEntry, uint32_t(offset));
    WriteLE32(file, L::kCertificateEntry + 4, uint32_t(size));
    package::PeChecksum checksum(L::kCheckSum);
    // This comes last because the sum covers the entry and the table written above; changing
    // either afterwards makes it stale.
    checksum.Add(file.data(), file.size());
    WriteLE32(file, L::kCheckSum, checksum.Value());
    return file;
}

// A small installer from the real writer: a stub with a program's headers, a background and three
// chunks of different files.
class InstallerCheckTest : public ::testing::Test {
protected:
    // Reads the written file back, so that the offsets come from the bytes the writer really
    // produced. A second call in the same test replaces the package and the fields that describe
    // it. The method has to return void, because ASSERT_TRUE leaves it with a plain return.
    void Write(bool sums = true, uint16_t version = package::kIntegrityVersion)
    {
        std::vector<std::vector<uint8_t>> chunks;
        int32_t total = 0;
        for (int i = 0; i < 3; ++i) {
            pack::RecordStreamBuilder stream;
            stream.AddDirectory("");
            const std::string content = testutil::NoisyBytes(1500, uint32_t(i + 7));
            stream.AddFile("/f" + std::to_string(i), reinterpret_cast<const uint8_t*>(content.data()), content.size());
            stream.End();
            // The locator's total is that of the unpacked streams, so it is added up before the
            // stream is made into a chunk.
            total += int32_t(stream.Bytes().size());
            chunks.push_back(testutil::MakeChunk(stream.Bytes(), { .level = 1 }));
        }
        m_parts = testutil::SimpleParts(chunks);
        m_parts.stub = testutil::ProgramStub();
        m_parts.background = testutil::Bytes("BM" + std::string(60, 'b'));
        m_parts.totalUnpacked = total;
        m_parts.integritySums = sums;
        m_parts.integrityVersion = version;
        ASSERT_TRUE(testutil::WritePackageFile(m_folder.NativeChild("setup.exe"), m_parts));
        m_bytes = testutil::ReadBytes(m_folder.NativeChild("setup.exe"));
        // The locator begins with the info block's offset; the unpacked total follows at 84 and
        // the flags at 88.
        m_infoOffset = bytes::ReadBE32(m_bytes.data() + package::kLocatorOffset);
        m_firstChunk = m_parts.stub.size() + m_parts.background.size();
    }

    // CheckInstaller takes a path, so the bytes have to go through a file; each call replaces the
    // one before.
    InstallerVerdict Check(const std::vector<uint8_t>& bytes)
    {
        EXPECT_TRUE(testutil::WriteBytes(m_folder.NativeChild("check.exe"), bytes));
        return package::CheckInstaller((m_folder.Ansi() + "check.exe").c_str());
    }

    // XOR with a mask other than 0 changes the byte whatever it held. The same mask clears a bit
    // that is set and sets one that is clear, and the tests use it both ways on the flag byte.
    std::vector<uint8_t> Flipped(size_t at, uint8_t mask) const
    {
        std::vector<uint8_t> bytes = m_bytes;
        bytes[at] ^= mask;
        return bytes;
    }

    // Where the product name's text lies in the info block: after the chunk table and the display
    // name ("Display").
    size_t ProductNameOffset() const { return m_infoOffset + 8 + 4 * 3 + 2 + 7 + 2; }
    // Counted from the end: two zero bytes and the 9-byte copy of the locator make 11, and the
    // record for three chunks lies before them. This holds only for a package written with the
    // default sums.
    size_t SumsOffset() const { return m_bytes.size() - 11 - package::IntegrityRecord::SerializedSize(3); }

    testutil::ScratchFolder m_folder;
    // What the package was made from, kept because the sizes of stub, background and chunks tell
    // where each part lies in m_bytes.
    pack::PackageParts m_parts;
    std::vector<uint8_t> m_bytes;
    size_t m_infoOffset = 0;
    size_t m_firstChunk = 0;
};

} // namespace

TEST_F(InstallerCheckTest, sound_package_gives_a_line_per_chunk_and_carries_both_marks_of_its_sums)
{
    Write();
    const InstallerVerdict verdict = Check(m_bytes);
    ASSERT_TRUE(verdict.sound) << verdict.summary;
    EXPECT_EQ(verdict.sumsVersion, package::kIntegrityVersion);
    std::vector<std::string> expected;
    for (size_t i = 0; i < 3; ++i)
        expected.push_back("chunk " + std::to_string(i + 1) + " of 3: " + std::to_string(m_parts.chunks[i].size()) +
                           " bytes, CRC-32 ok");
    EXPECT_EQ(verdict.lines, expected);
    // With a start of 0, rfind can match only at the front, so this tests how the summary begins.
    // The bytes it counts are all those before the record of the sums.
    EXPECT_EQ(verdict.summary.rfind("integrity sums: all " + std::to_string(SumsOffset()) + " bytes", 0), 0u)
        << verdict.summary;

    // Without sums the same byte is just 3.
    EXPECT_EQ(m_bytes[88], 3 | package::kFlagIntegritySums);
    EXPECT_EQ(std::memcmp(m_bytes.data() + SumsOffset(), package::kIntegritySignature, 4), 0);
    // The stub's checksum, which the package makes wrong, is cleared; the rest of it is kept.
    EXPECT_EQ(bytes::ReadLE32(m_bytes.data() + L::kCheckSum), 0u);
    EXPECT_EQ(std::memcmp(m_bytes.data() + L::kCheckSum + 4, m_parts.stub.data() + L::kCheckSum + 4,
                          m_parts.stub.size() - L::kCheckSum - 4),
              0);
}

TEST_F(InstallerCheckTest, every_single_byte_flip_anywhere_in_the_file_is_refused)
{
    // Each try writes and checks a whole file, and there is at least one try per byte, so the time
    // grows with the square of the package's size. The fixture's files should stay small.
    Write();
    // Every byte with one bit, a different one from byte to byte; the locator, the info block,
    // the sums and what follows them also with every bit, and the flag's own bit.
    size_t passed = 0, tried = 0;
    for (size_t at = 0; at < m_bytes.size(); ++at) {
        // The bit moves on with the offset: byte 10 is tried with 0x04, byte 11 with 0x08.
        std::vector<uint8_t> masks = { uint8_t(1u << (at % 8)) };
        if ((at >= package::kLocatorOffset && at < package::kLocatorOffset + package::kLocatorSize) || at >= m_infoOffset)
            masks.insert(masks.end(), { 0xFF, uint8_t(package::kFlagIntegritySums) });
        for (uint8_t mask : masks) {
            ++tried;
            const InstallerVerdict verdict = Check(Flipped(at, mask));
            if (verdict.sound) {
                ++passed;
                // This does not end the test, so one run lists each flip that passes and not just
                // the first.
                ADD_FAILURE() << "byte " << at << " ^ " << int(mask) << " passes";
            }
        }
    }
    EXPECT_EQ(passed, 0u) << "of " << tried;
}

TEST_F(InstallerCheckTest, each_fault_is_named)
{
    Write();
    const size_t sums = SumsOffset();
    // The expected words follow from the masks. 0x20 turns the P of the product name into p, which
    // still parses, so it takes the sums to notice. Byte 86 is the third of the big-endian total,
    // so its lowest bit moves the total by 256 and leaves it in range. Version 2 with the bit 0x04
    // reads as 6. The header checksum was 0, so a bit in its second byte reads as 00000100, and
    // the certificate entry's size goes from 0 to 1.
    const struct {
        const char* what;
        size_t at;
        uint8_t mask;
        std::string line;
    } cases[] = {
        { "program byte", 1000, 0x01, " bytes before the sums do not match their CRC-32" },
        { "background byte", m_parts.stub.size() + 10, 0x01, "background: CRC-32 mismatch" },
        { "second chunk", m_firstChunk + m_parts.chunks[0].size() + 20, 0x40,
          "chunk 2 of 3: " + std::to_string(m_parts.chunks[1].size()) + " bytes, CRC-32 mismatch" },
        { "product name", ProductNameOffset(), 0x20, " bytes before the sums do not match their CRC-32" },
        { "unpacked total", 86, 0x01, "the locator differs from the one the sums were made with" },
        { "flag cleared", 88, uint8_t(package::kFlagIntegritySums), "the locator differs" },
        { "sums' signature", sums, 0x01, "the locator announces integrity sums, but none follow the info block" },
        { "sums' version", sums + 5, 0x04, "integrity sums of version 6, which this check does not know" },
        { "sums' check", sums + package::IntegrityRecord::SerializedSize(3) - 1, 0x01, "integrity sums damaged" },
        { "locator's copy", m_bytes.size() - 5, 0x01, "the locator's copy and the two zero bytes" },
        { "zero byte", m_bytes.size() - 1, 0x01, "the locator's copy and the two zero bytes" },
        { "header checksum", L::kCheckSum + 1, 0x01, "the executable header's checksum 00000100 is neither 0" },
        { "certificate entry", L::kCertificateEntry + 4, 0x01, "certificate-table entry (0, 1)" },
    };
    for (const auto& c : cases) {
        const InstallerVerdict verdict = Check(Flipped(c.at, c.mask));
        EXPECT_FALSE(verdict.sound) << c.what;
        EXPECT_TRUE(Contains(verdict.lines, c.line)) << c.what << ": " << ::testing::PrintToString(verdict.lines);
        EXPECT_EQ(verdict.summary.rfind("damaged: ", 0), 0u) << c.what;
    }

    // After the package: no more than the zero bytes that pad it for a signature.
    std::vector<uint8_t> longer = m_bytes;
    // Reaching a multiple of 8 takes at most 7 bytes, so seven zeros pass and the eighth, added
    // below, does not.
    longer.resize(m_bytes.size() + 7, 0);
    EXPECT_TRUE(Check(longer).sound);
    longer.push_back(0);
    EXPECT_TRUE(Contains(Check(longer).lines, "8 bytes after the package are no signature's"));
    longer = m_bytes;
    // One byte would be short enough for padding, but it is not zero.
    longer.push_back('x');
    EXPECT_FALSE(Check(longer).sound);
    // The package must end with both zero bytes after the locator's copy; here one is gone.
    std::vector<uint8_t> shorter(m_bytes.begin(), m_bytes.end() - 1);
    EXPECT_TRUE(Contains(Check(shorter).lines, "damaged or missing"));
}

TEST_F(InstallerCheckTest, signing_keeps_the_package_sound_and_what_it_writes_must_mean_what_it_says)
{
    Write();
    const std::vector<uint8_t> signedFile = Signed(m_bytes);
    const size_t tableOffset = bytes::ReadLE32(signedFile.data() + L::kCertificateEntry);
    // Strictly greater, because the padding case below needs a byte to damage. A package whose
    // size is already a multiple of 8 would get no padding.
    ASSERT_GT(tableOffset, m_bytes.size());
    const InstallerVerdict verdict = Check(signedFile);
    EXPECT_TRUE(verdict.sound) << ::testing::PrintToString(verdict.lines);

    // Each change starts from a fresh copy of the signed file, so the cases do not add up.
    const auto with = [&](auto change) {
        std::vector<uint8_t> bytes = signedFile;
        change(bytes);
        return Check(bytes).sound;
    };
    // A checksum of 0 means "not computed"; signing's own table is its business while nothing
    // claims a checksum over it.
    EXPECT_TRUE(with([](std::vector<uint8_t>& b) { WriteLE32(b, L::kCheckSum, 0); }));
    EXPECT_TRUE(with([&](std::vector<uint8_t>& b) {
        WriteLE32(b, L::kCheckSum, 0);
        b[tableOffset + 100] ^= 0x10;
    }));
    // Everything else is refused.
    const struct {
        const char* what;
        size_t at;
        uint8_t mask;
    } refused[] = {
        { "checksum", L::kCheckSum, 0x01 },
        { "table byte under the checksum", tableOffset + 100, 0x10 },
        { "table offset", L::kCertificateEntry, 0x08 },
        { "table size", L::kCertificateEntry + 4, 0x08 },
        { "padding", m_bytes.size(), 0x01 },
        { "chunk byte", m_firstChunk + 5, 0x01 },
    };
    for (const auto& r : refused) {
        if (r.at == m_bytes.size() && tableOffset == m_bytes.size())
            continue; // no padding to damage
        EXPECT_FALSE(with([&](std::vector<uint8_t>& b) { b[r.at] ^= r.mask; })) << r.what;
    }
    EXPECT_FALSE(with([](std::vector<uint8_t>& b) { b.push_back(0); })); // the table no longer ends the file
}

TEST_F(InstallerCheckTest, package_without_sums_is_taken_as_the_format_defines_it)
{
    Write(false);
    InstallerVerdict verdict = Check(m_bytes);
    ASSERT_TRUE(verdict.sound) << verdict.summary;
    EXPECT_EQ(verdict.sumsVersion, 0);
    // One line says that the sums are absent, then comes one per chunk.
    ASSERT_EQ(verdict.lines.size(), 4u);
    EXPECT_EQ(verdict.lines[0], "package without integrity sums: chunks are not checked before unpacking");
    EXPECT_EQ(verdict.lines[3], "chunk 3 of 3: " + std::to_string(m_parts.chunks[2].size()) + " bytes, not checked");
    EXPECT_EQ(m_bytes[88], 3); // no mark

    // A background outside the file is left out by the installer, which still installs.
    std::vector<uint8_t> bytes = m_bytes;
    // Behind the offset and count (8) and three chunk sizes (12) come seven texts, each with a
    // two-byte length, and their 60 characters. The assertion below catches a change to the sample
    // texts that would make this sum point elsewhere.
    const size_t backgroundSize = m_infoOffset + 8 + 12 + 7 * 2 + 7 + 7 + 13 + 6 + 9 + 15 + 3;
    ASSERT_EQ(bytes::ReadBE32(bytes.data() + backgroundSize), m_parts.background.size());
    // Still positive as a signed number, so it takes a comparison with the file's size to find it
    // out.
    bytes::WriteBE32(bytes.data() + backgroundSize, 0x7FFFFFF0);
    verdict = Check(bytes);
    EXPECT_TRUE(verdict.sound);
    EXPECT_TRUE(Contains(verdict.lines, "lie outside the file: the installer shows none"));
    // Neither is the text of another writer's package covered by anything.
    EXPECT_TRUE(Check(Flipped(ProductNameOffset(), 0x20)).sound);
}

TEST_F(InstallerCheckTest, sums_of_the_first_version_still_cover_the_background_and_the_chunks)
{
    Write(true, package::kChunkSumsVersion);
    // The first version leaves the sums' bit in the locator clear; the check still recognises the
    // record, as sumsVersion shows below.
    EXPECT_EQ(m_bytes[88], 3);
    InstallerVerdict verdict = Check(m_bytes);
    ASSERT_TRUE(verdict.sound) << verdict.summary;
    EXPECT_EQ(verdict.sumsVersion, package::kChunkSumsVersion);
    EXPECT_FALSE(Check(Flipped(m_firstChunk + 40, 0x01)).sound);
    EXPECT_FALSE(Check(Flipped(m_parts.stub.size() + 3, 0x01)).sound);
    // What version 1 did not cover passes as it did.
    EXPECT_TRUE(Check(Flipped(ProductNameOffset(), 0x20)).sound);
    // A locator that announces version 2 sums does not take version 1 ones.
    EXPECT_TRUE(Contains(Check(Flipped(88, uint8_t(package::kFlagIntegritySums))).lines, "but version 1 follows"));
}

TEST_F(InstallerCheckTest, what_the_installer_refuses_whatever_the_sums_say_is_refused)
{
    // With sums, a changed total would be refused merely for differing from the one they were made
    // with. Without them the range alone decides.
    Write(false);
    const auto withTotal = [&](int32_t total) {
        std::vector<uint8_t> bytes = m_bytes;
        bytes::WriteBE32(bytes.data() + 84, uint32_t(total));
        return Check(bytes);
    };
    EXPECT_TRUE(withTotal(INT32_MAX / 3).sound);
    // INT32_MAX / 3 is 715827882, which passes above; one more is the first total to be refused.
    for (int32_t total : { -1, INT32_MAX / 3 + 1, INT32_MIN }) {
        const InstallerVerdict verdict = withTotal(total);
        EXPECT_FALSE(verdict.sound) << total;
        EXPECT_EQ(verdict.summary, "damaged: the locator's unpacked total " + std::to_string(total) +
                                       " is outside 0 to 715827882");
    }

    std::vector<uint8_t> bytes = m_bytes;
    // The name's length is stored as 00 07, and clearing the second byte makes it 0. The next
    // length is then taken from the letters Pr, which read as 0x5072, or 20594.
    bytes[ProductNameOffset() - 1] = 0; // an empty product name, the rest read as the next texts
    EXPECT_FALSE(Check(bytes).sound);
    // The locator survives this cut, but the info block it points to lies beyond the first 1024
    // bytes.
    EXPECT_EQ(Check(std::vector<uint8_t>(m_bytes.begin(), m_bytes.begin() + 1024)).summary,
              "damaged: no readable package: the locator or the info block is damaged");
    // Zeros read as a locator that points to offset 0, and there as a block without chunks and
    // with empty texts. All of that parses, and the empty product name is what stops it.
    EXPECT_EQ(Check(std::vector<uint8_t>(4096, 0)).summary, "damaged: the info block names no product");
    bytes = m_bytes;
    bytes::WriteBE32(bytes.data() + m_infoOffset + 8, 0x10000); // the first chunk runs past the file
    EXPECT_EQ(Check(bytes).summary, "damaged: the chunk table does not fit the file");
    EXPECT_FALSE(package::CheckInstaller((m_folder.Ansi() + "missing.exe").c_str()).sound);
}

TEST_F(InstallerCheckTest, verify_decodes_every_chunk_of_a_sound_package)
{
    Write();
    std::vector<std::string> lines;
    ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("check.exe"), m_bytes));
    ASSERT_TRUE(package::VerifyInstallerFile((m_folder.Ansi() + "check.exe").c_str(), lines));
    // A line for each chunk checked, one more line, and a line for each chunk decoded, so index 6
    // is the last.
    EXPECT_EQ(lines.size(), 3u + 1 + 3);
    EXPECT_EQ(lines[6].rfind("chunk 3 of 3 decodes to ", 0), 0u) << lines[6];

    // Without sums, decoding is all there is to find damage with.
    Write(false);
    std::vector<uint8_t> bytes = m_bytes;
    // The chunk's header takes 9 bytes, so this garbles data only: the header still parses, and
    // the failure comes from decoding.
    for (size_t i = 9; i < 40; ++i)
        bytes[m_firstChunk + i] ^= 0xFF;
    ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("check.exe"), bytes));
    EXPECT_FALSE(package::VerifyInstallerFile((m_folder.Ansi() + "check.exe").c_str(), lines));
    EXPECT_TRUE(Contains(lines, "chunk 1 of 3 does not decode"));
}
