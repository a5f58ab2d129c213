// mkinstaller --verify, mkinstaller --extract and the installer's job take the same verdict on the
// same copies of an installer: what one refuses the others refuse, before anything is written.
#include "common/ByteOrder.h"
#include "common/FileSystem.h"
#include "common/NativeFiles.h"
#include "install/InstallJob.h"
#include "package/InstallerCheck.h"
#include "package/PackageReader.h"
#include "tests/install/RecordingInstallPlatform.h"
#include "tests/package/ProgramStub.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"
#include "tools/pack/PackageListing.h"
#include "tools/pack/RecordStreamBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

// One variant of an installer's bytes, with the single verdict all three ways must reach; the text
// labels a failure.
struct Copy {
    std::string what;
    std::vector<uint8_t> bytes;
    bool installs;
};

// The three ways in, each told whether it went ahead.
class IntegrityAgreementTest : public ::testing::Test {
protected:
    // Builds an installer of two chunks with one file each and returns the bytes as read back from
    // disk. The flag decides whether integrity sums are written, the version which form they take.
    std::vector<uint8_t> Package(bool sums, uint16_t version = package::kIntegrityVersion)
    {
        std::vector<std::vector<uint8_t>> chunks;
        int32_t total = 0;
        for (int i = 0; i < 2; ++i) {
            pack::RecordStreamBuilder stream;
            stream.AddDirectory("");
            const std::string content = testutil::NoisyBytes(2500, uint32_t(i + 3));
            stream.AddFile("/f" + std::to_string(i), reinterpret_cast<const uint8_t*>(content.data()), content.size());
            stream.End();
            // Counts the streams before they are compressed, as the locator's total is the
            // unpacked size.
            total += int32_t(stream.Bytes().size());
            chunks.push_back(testutil::MakeChunk(stream.Bytes(), { .level = 1 }));
        }
        // Kept for the packed sizes, from which a test works out where the first chunk ends. The
        // next call replaces them.
        m_chunks = chunks;
        pack::PackageParts parts = testutil::SimpleParts(chunks);
        parts.stub = testutil::ProgramStub();
        // 102 bytes in all, the 102 in the chunk offsets of the tests below.
        parts.background = testutil::Bytes("BM" + std::string(100, 'b'));
        parts.totalUnpacked = total;
        parts.integritySums = sums;
        parts.integrityVersion = version;
        EXPECT_TRUE(testutil::WritePackageFile(m_folder.NativeChild("setup.exe"), parts));
        return testutil::ReadBytes(m_folder.NativeChild("setup.exe"));
    }

    // Writes the copy to disk, runs verification, extraction and the install job on it, and
    // compares each result with the expected verdict.
    void ExpectAgreement(const Copy& copy)
    {
        // A fresh number for each copy keeps the output folders apart; otherwise the checks that a
        // refused copy left no folder could trip over an earlier copy's output.
        const std::string name = "copy" + std::to_string(m_count++);
        ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild(name + ".exe"), copy.bytes));
        const std::string ansi = m_folder.Ansi() + name + ".exe";

        std::vector<std::string> lines;
        const bool verified = package::VerifyInstallerFile(ansi.c_str(), lines);

        std::string error;
        ::testing::internal::CaptureStdout();
        const bool extracted =
            pack::ExtractInstaller(m_folder.NativeChild(name + ".exe"), m_folder.NativeChild(name + "-out"), false, error);
        ::testing::internal::GetCapturedStdout();

        testutil::RecordingInstallPlatform platform;
        platform.packagePath = ansi;
        PackageInfo info;
        // Filled from the copy itself, damaged or not, and the result is not looked at: the
        // refusal has to come from the job. The fields set below must follow this call so that it
        // cannot overwrite them.
        ReadPackageInfo(info, ansi.c_str());
        info.installFolder = m_folder.Ansi() + name + "-install\\";
        info.mainPoint = true;
        info.installing = true;
        ::testing::internal::CaptureStdout();
        const InstallOutcome outcome = RunInstallJob(info, platform);
        ::testing::internal::GetCapturedStdout();

        EXPECT_EQ(outcome == InstallOutcome::Installed, copy.installs) << copy.what;
        EXPECT_EQ(verified, copy.installs) << copy.what << ": " << ::testing::PrintToString(lines);
        EXPECT_EQ(extracted, copy.installs) << copy.what << ": " << error;
        // A refusal must be the verdict "damaged" and not some other failure, must leave neither
        // output folder behind, and extraction must give the installer's refusal as its reason.
        if (!copy.installs) {
            EXPECT_EQ(outcome, InstallOutcome::Damaged) << copy.what;
            EXPECT_FALSE(files::IsDirectory((m_folder.Ansi() + name + "-out").c_str())) << copy.what;
            EXPECT_FALSE(files::IsDirectory((m_folder.Ansi() + name + "-install").c_str())) << copy.what;
            EXPECT_NE(error.find("(the installer refuses it)"), std::string::npos) << error;
        }
    }

    testutil::ScratchFolder m_folder;
    std::vector<std::vector<uint8_t>> m_chunks;
    int m_count = 0;
};

// Works on its own copy, so the good bytes can be reused for the next case. The mask is XORed in:
// it flips the bits it has set, and a mask of 0 would change nothing.
std::vector<uint8_t> Changed(std::vector<uint8_t> bytes, size_t at, uint8_t mask)
{
    bytes[at] ^= mask;
    return bytes;
}

std::vector<uint8_t> WithBE32(std::vector<uint8_t> bytes, size_t at, uint32_t value)
{
    bytes::WriteBE32(bytes.data() + at, value);
    return bytes;
}

// The locator's fields used here are big-endian: the info block's offset at byte 80 and the
// unpacked total at 84, with the flags at byte 88.
size_t InfoOffset(const std::vector<uint8_t>& bytes) { return bytes::ReadBE32(bytes.data() + 80); }

// The info block's background-size field: after two chunk sizes and the seven sample texts.
size_t BackgroundSizeField(const std::vector<uint8_t>& bytes) { return InfoOffset(bytes) + 8 + 8 + 14 + 60; }

} // namespace

TEST_F(IntegrityAgreementTest, our_writers_damaged_copies_are_refused_by_all_three)
{
    // The untouched package must pass first, or the refusals below would prove nothing about the
    // damage.
    const std::vector<uint8_t> good = Package(true);
    ExpectAgreement({ "as written", good, true });
    // One flipped bit in each of the last 60 bytes of the first chunk, where a decoder is likely
    // to produce wrong bytes without noticing.
    const size_t chunkEnd = 2048 + 102 + m_chunks[0].size();
    // The flipped bit moves with the position: bit 1 for the last byte, bit 0 for the eighth from
    // the end.
    for (size_t i = 1; i <= 60; ++i)
        ExpectAgreement({ "chunk byte " + std::to_string(i) + " from the end", Changed(good, chunkEnd - i, uint8_t(1u << (i % 8))), false });
    ExpectAgreement({ "program byte", Changed(good, 1500, 0x02), false });
    // Past 8 bytes and the two chunk sizes come the texts, each after a two-byte length. Skipping
    // the first text (2 + 7) and the second's length (2) lands on the first byte of the product
    // name.
    ExpectAgreement({ "product name", Changed(good, InfoOffset(good) + 8 + 8 + 2 + 7 + 2, 0x20), false });
    ExpectAgreement({ "background out of range", WithBE32(good, BackgroundSizeField(good), 0x7FFFFFF0), false });
    ExpectAgreement({ "locator total of -1", WithBE32(good, 84, uint32_t(-1)), false });
    // The flag is set here, so the XOR clears it. The copy then claims to have no sums, and it
    // must not pass as such a package, although those install in the next test.
    ExpectAgreement({ "flag cleared", Changed(good, 88, uint8_t(package::kFlagIntegritySums)), false });
    // The sums' record for two chunks lies just before the last 11 bytes of the file.
    const size_t sums = good.size() - 11 - package::IntegrityRecord::SerializedSize(2);
    ExpectAgreement({ "sums' signature", Changed(good, sums, 0x01), false });
    ExpectAgreement({ "sums' version", Changed(good, sums + 5, 0x01), false });
}

TEST_F(IntegrityAgreementTest, other_writers_packages_are_taken_alike_as_the_format_defines_them)
{
    // Nothing vouches for the contents here, so the same changes to the background size and the
    // product name that were refused above are accepted, and by all three alike.
    const std::vector<uint8_t> plain = Package(false);
    ExpectAgreement({ "without sums", plain, true });
    ExpectAgreement({ "background out of range", WithBE32(plain, BackgroundSizeField(plain), 0x7FFFFFF0), true });
    ExpectAgreement({ "product name", Changed(plain, InfoOffset(plain) + 8 + 8 + 2 + 7 + 2, 0x20), true });
    // INT32_MAX / 3 is 715827882, the largest total accepted; 715827883 is refused below.
    ExpectAgreement({ "largest total", WithBE32(plain, 84, uint32_t(INT32_MAX / 3)), true });
    ExpectAgreement({ "locator total of -1", WithBE32(plain, 84, uint32_t(-1)), false });
    ExpectAgreement({ "locator total over a third of 2^31", WithBE32(plain, 84, uint32_t(INT32_MAX / 3 + 1)), false });
    // One byte earlier than the name itself: the low byte of its length. The length is 7, and 7 ^
    // 7 is 0.
    ExpectAgreement({ "empty product name", Changed(plain, InfoOffset(plain) + 8 + 8 + 2 + 7 + 1, 7), false });

    // The first version of the sums still has to catch a changed chunk byte and a changed
    // background size.
    const std::vector<uint8_t> first = Package(true, package::kChunkSumsVersion);
    ExpectAgreement({ "first version of the sums", first, true });
    ExpectAgreement({ "first version, background out of range", WithBE32(first, BackgroundSizeField(first), 0x7FFFFFF0), false });
    ExpectAgreement({ "first version, chunk byte", Changed(first, 2048 + 102 + 30, 0x01), false });
}

// The installer program itself as the stub: no single changed byte anywhere in the file lets the
// check pass. Every byte of the headers, the locator, the info block, the sums and what follows
// them, of the chunks and the background, and a spread over the program's code and data.
TEST(RealInstaller, no_single_byte_flip_anywhere_passes_the_check)
{
#ifndef POS_INSTALLER_STUB
    GTEST_SKIP() << "the installer program is built by the windows preset only";
#else
    testutil::ScratchFolder folder;
    std::vector<std::vector<uint8_t>> chunks;
    for (int i = 0; i < 2; ++i) {
        pack::RecordStreamBuilder stream;
        stream.AddDirectory("");
        const std::string content = testutil::NoisyBytes(1200, uint32_t(i + 11));
        stream.AddFile("/f" + std::to_string(i), reinterpret_cast<const uint8_t*>(content.data()), content.size());
        stream.End();
        chunks.push_back(testutil::MakeChunk(stream.Bytes(), { .level = 1 }));
    }
    pack::PackageParts parts = testutil::SimpleParts(chunks);
    parts.stub = testutil::ReadBytes(POS_INSTALLER_STUB); // an ASCII path, the same in both forms
    // Guards against an empty or wrong stub, with which the sweep below would cover next to
    // nothing of a program.
    ASSERT_GT(parts.stub.size(), 100000u);
    parts.background = testutil::Bytes("BM" + std::string(1000, 'b'));
    ASSERT_TRUE(testutil::WritePackageFile(folder.NativeChild("setup.exe"), parts));
    const std::vector<uint8_t> good = testutil::ReadBytes(folder.NativeChild("setup.exe"));
    const std::string ansi = folder.Ansi() + "setup.exe";
    // The unchanged file must be sound, or every flip would be refused for an unrelated reason.
    ASSERT_TRUE(package::CheckInstaller(ansi.c_str()).sound);

    const size_t infoOffset = InfoOffset(good);
    const size_t headers = 1024; // the program's headers and the locator among them
    std::vector<std::pair<size_t, uint8_t>> flips;
    for (size_t at = 0; at < good.size(); ++at) {
        // The first 1024 bytes and all that follows the program are covered byte by byte, the rest
        // of the program at every 397th byte. As 397 is odd, the flipped bit varies too: bytes
        // 1191, 1588 and 1985 get bits 7, 4 and 1.
        const bool everyByte = at < headers || at >= parts.stub.size();
        if (!everyByte && at % 397 != 0)
            continue;
        flips.emplace_back(at, uint8_t(1u << (at % 8)));
        // The locator's fields and everything from the info block on are also tried with all eight
        // bits inverted, which changes a value far more than one bit does.
        if ((at >= 80 && at < 89) || at >= infoOffset)
            flips.emplace_back(at, 0xFF);
    }
    size_t passed = 0;
    for (const auto& [at, mask] : flips) {
        // The byte is changed in place and put back, so that the large file is not rewritten.
        files::ScopedFile file = files::OpenNative(folder.NativeChild("setup.exe"), "r+b");
        ASSERT_TRUE(file && std::fseek(file.get(), long(at), SEEK_SET) == 0 && std::fputc(good[at] ^ mask, file.get()) != EOF);
        // Closing the file writes the byte out; the check opens the file by its path and would
        // otherwise not be sure to see the change.
        file.reset();
        if (package::CheckInstaller(ansi.c_str()).sound) {
            ++passed;
            // Does not stop the loop, so one run lists every byte that passes.
            ADD_FAILURE() << "byte " << at << " ^ " << int(mask) << " passes";
        }
        file = files::OpenNative(folder.NativeChild("setup.exe"), "r+b");
        // The old value comes from the bytes in memory. The file closes at the end of each round,
        // so the next flip and the final check start from the restored installer.
        ASSERT_TRUE(file && std::fseek(file.get(), long(at), SEEK_SET) == 0 && std::fputc(good[at], file.get()) != EOF);
    }
    std::printf("%zu single-byte changes of a %zu-byte installer, %zu of them in the program: %zu pass the check\n",
                flips.size(), good.size(), size_t(std::count_if(flips.begin(), flips.end(), [&](const auto& f) {
                    // The program is the front of the file, so an offset below its size lies in
                    // it.
                    return f.first < parts.stub.size();
                })),
                passed);
    EXPECT_EQ(passed, 0u);
    EXPECT_TRUE(package::CheckInstaller(ansi.c_str()).sound); // every byte put back
#endif
}
