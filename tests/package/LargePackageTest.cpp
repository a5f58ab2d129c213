// The large form of a package (package::kFlagLargePackage): offsets and the unpacked total read as
// unsigned 32-bit values. The file below puts its chunks and info block past 2 GiB without
// writing the gap (a sparse file), so that every reader seeks beyond what a signed 32-bit offset
// or the C library's `long` reaches on Windows.
#include "common/ByteOrder.h"
#include "common/FileOffset.h"
#include "common/FileSystem.h"
#include "common/NativeFiles.h"
#include "package/ChunkExtractor.h"
#include "package/InfoBlock.h"
#include "package/InstallerCheck.h"
#include "package/PackageFile.h"
#include "package/PackageInfo.h"
#include "package/PackageLocator.h"
#include "package/PackageReader.h"
#include "package/RecordFormat.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"
#include "tools/pack/RecordStreamBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int64_t kChunksAt = (int64_t(1) << 31) + 4096; // just past what a signed offset reaches

std::vector<uint8_t> StoredChunk(const std::vector<uint8_t>& stream)
{
    std::vector<uint8_t> chunk(package::kChunkHeaderSize);
    bytes::WriteBE32(chunk.data(), uint32_t(stream.size()));
    chunk[4] = package::kStoredChunkMark;
    chunk.insert(chunk.end(), stream.begin(), stream.end());
    return chunk;
}

std::vector<uint8_t> Stream(const char* name, const std::string& text)
{
    pack::RecordStreamBuilder stream;
    stream.AddDirectory("");
    stream.AddDirectory("/db");
    stream.AddFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    stream.End();
    return stream.Bytes();
}

struct Layout {
    int64_t infoOffset = 0;
    uint32_t total = 0;
};

// Stub and background at the start, then (after the gap) two stored chunks, the info block, the
// locator's copy and two zero bytes; the locator at offset 80 carries `flags`.
bool WriteSparsePackage(const std::string& path, int32_t flags, Layout& layout)
{
    const std::vector<uint8_t> streams[] = { Stream("/db/a.dat", "first chunk"), Stream("/db/b.dat", "second chunk") };
    std::vector<uint8_t> chunks;
    package::InfoBlock block;
    block.firstChunkOffset = int32_t(uint32_t(kChunksAt));
    layout.total = 0;
    for (const std::vector<uint8_t>& stream : streams) {
        const std::vector<uint8_t> chunk = StoredChunk(stream);
        block.chunkSizes.push_back(int32_t(chunk.size()));
        chunks.insert(chunks.end(), chunk.begin(), chunk.end());
        layout.total += uint32_t(stream.size());
    }
    const char* texts[] = { "Display", "Product", "ProductServer", "Client", "Publisher", "http://licence/", "1.0" };
    for (int i = 0; i < package::kInfoTextCount; ++i)
        block.texts[i] = texts[i];
    const std::vector<uint8_t> background(54, 0x42);
    std::vector<uint8_t> head = testutil::SimpleParts({}).stub;
    block.backgroundOffset = int32_t(head.size());
    block.backgroundSize = int32_t(background.size());
    head.insert(head.end(), background.begin(), background.end());

    layout.infoOffset = kChunksAt + int64_t(chunks.size());
    package::PackageLocator locator;
    locator.infoOffset = int32_t(uint32_t(layout.infoOffset));
    locator.totalUnpacked = int32_t(layout.total);
    locator.postInstallFlags = flags;
    uint8_t locatorBytes[package::kLocatorSize];
    locator.Serialize(locatorBytes);
    std::copy(locatorBytes, locatorBytes + sizeof locatorBytes, head.begin() + package::kLocatorOffset);
    std::vector<uint8_t> tail = block.Serialize();
    tail.insert(tail.end(), locatorBytes, locatorBytes + sizeof locatorBytes);
    tail.push_back(0);
    tail.push_back(0);

    files::ScopedFile file = files::OpenNative(path, "wb");
    return file && std::fwrite(head.data(), 1, head.size(), file.get()) == head.size() &&
           files::SeekTo(file.get(), kChunksAt) && std::fwrite(chunks.data(), 1, chunks.size(), file.get()) == chunks.size() &&
           std::fwrite(tail.data(), 1, tail.size(), file.get()) == tail.size();
}

std::string ReadText(const std::string& path)
{
    const std::vector<uint8_t> bytes = testutil::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(LargePackage, chunks_and_info_beyond_2_GiB_open_check_and_unpack_in_the_large_form)
{
    testutil::ScratchFolder scratch;
    const std::string path = scratch.NativeChild("setup.exe");
    Layout layout;
    ASSERT_TRUE(WriteSparsePackage(path, package::kFlagLargePackage | package::kFlagIndependentChunks, layout));
    const std::string ansi = scratch.Ansi() + "setup.exe";

    const std::unique_ptr<package::PackageFile> opened = package::PackageFile::Open(ansi.c_str());
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->Locator().Large());
    EXPECT_EQ(opened->Locator().InfoOffset(), layout.infoOffset);
    EXPECT_EQ(opened->Locator().TotalUnpacked(), int64_t(layout.total));
    EXPECT_EQ(opened->ChunkOffset(0), kChunksAt);

    PackageInfo info;
    ReadPackageInfo(info, ansi.c_str());
    EXPECT_EQ(info.productName, "Product");
    EXPECT_EQ(info.backgroundSize, 54) << "the background before the gap is read as well";

    const package::InstallerVerdict verdict = package::CheckInstaller(ansi.c_str());
    EXPECT_TRUE(verdict.sound) << verdict.summary;
    std::vector<std::string> lines;
    EXPECT_TRUE(package::VerifyInstallerFile(ansi.c_str(), lines)) << lines.back();

    package::NoProgress silent;
    const std::string product = scratch.Ansi() + "out\\";
    const package::ExtractOutcome outcome = package::ExtractChunks(*opened, product.c_str(), true, silent);
    ASSERT_EQ(outcome.code, package::kExtractOk) << outcome.failedReason;
    EXPECT_EQ(ReadText(scratch.NativeChild("out/db/a.dat")), "first chunk");
    EXPECT_EQ(ReadText(scratch.NativeChild("out/db/b.dat")), "second chunk");
}

// Without the flag the same offsets are negative, as an installer that predates the form reads
// them: there is no package, and a damaged flag cannot make one appear elsewhere.
TEST(LargePackage, the_same_file_without_the_flag_holds_no_package)
{
    testutil::ScratchFolder scratch;
    const std::string path = scratch.NativeChild("setup.exe");
    Layout layout;
    ASSERT_TRUE(WriteSparsePackage(path, package::kFlagIndependentChunks, layout));
    const std::string ansi = scratch.Ansi() + "setup.exe";
    EXPECT_EQ(package::PackageFile::Open(ansi.c_str()), nullptr);
    EXPECT_FALSE(package::CheckInstaller(ansi.c_str()).sound);
    PackageInfo info;
    ReadPackageInfo(info, ansi.c_str());
    EXPECT_TRUE(info.productName.empty());
}
