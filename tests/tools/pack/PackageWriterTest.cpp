/*
 * Packs small product trees into installers with pack::WriteInstaller and checks the bytes, the
 * reports and the refusals. The fixture prepares a stub, an empty product folder and a set of
 * options in a scratch folder; a test fills the tree, changes the options it is about and writes.
 * What was written is then read back through the installer's own loading and unpacking, through
 * ListInstaller and ExtractInstaller, or as plain bytes at known offsets. Tests that write several
 * times share one set of options, so a changed option stays in force until it is set back. The
 * last tests use FoldCase and PackageFileWriter directly, without the fixture.
 */
#include "tools/pack/PackageWriter.h"

#include "common/ByteOrder.h"
#include "common/FileSystem.h"
#include "common/NativeFiles.h"
#include "common/TextEncoding.h"
#include "install/ProgressBarAdapters.h"
#include "package/BackgroundLayout.h"
#include "package/ChunkDecompressor.h"
#include "package/InfoBlock.h"
#include "package/PackageReader.h"
#include "package/RecordFormat.h"
#include "package/RecordUnpacker.h"
#include "tests/package/ProgramStub.h"
#include "tests/tools/pack/PictureFiles.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/RecordingProgressBar.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"
#include "tools/pack/BackgroundPicture.h"
#include "tools/pack/PackageAssembler.h"
#include "tools/pack/PackageListing.h"
#include "tools/pack/RecordStreamBuilder.h"
#include "tools/pack/SignCommand.h"
#include "tools/pack/SourceTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using package::InfoText;
using testutil::MakeFolders;
using testutil::WriteFile;

namespace {

// gtest builds a new fixture object for each test, so trees, options and output never carry over
// from one test to the next.
class PackageWriterTest : public ::testing::Test {
protected:
    // Leaves the product folder empty: a test adds its own files, and one that adds none packs an
    // empty product.
    void SetUp() override
    {
        m_source = m_folder.NativeChild("src");
        ASSERT_TRUE(MakeFolders(m_folder.Native(), "src"));
        // One repeated byte makes changes visible: the locator takes bytes 80 to 88, so bytes 79
        // and 89 must still read 0x4D in the output. At 1536 bytes the stub also fixes where the
        // background or the first chunk begins.
        ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("stub.exe"), std::vector<uint8_t>(1536, 0x4D)));
        m_options.productFolder = m_source;
        m_options.stubPath = m_folder.NativeChild("stub.exe");
        m_options.outputPath = m_folder.NativeChild("setup.exe");
        // The order is that of the InfoText indices. The second entry, the product name, also
        // names the installed folder, so InstalledFolder() has to change with it. There must be at
        // least kInfoTextCount entries, or the loop below reads past the array.
        const char* texts[] = { "收银台", "收银系统", "收银系统服务器", "收银系统", "某某科技", "http://licence/", "2.0.1" };
        for (int i = 0; i < package::kInfoTextCount; ++i)
            m_options.texts[i] = texts[i];
    }

    // A tree with what real products have: nesting, empty files and folders, Chinese names, and a
    // file larger than the dictionary.
    void MakeTypicalTree()
    {
        // The three calls make six folders, parents included: jre7, jre7/bin, 数据, 数据/报表, 数据/报表/空
        // and jars. With the six files below, these are the counts the round trip expects in the
        // report.
        ASSERT_TRUE(MakeFolders(m_source, "jre7/bin"));
        ASSERT_TRUE(MakeFolders(m_source, "数据/报表/空"));
        ASSERT_TRUE(MakeFolders(m_source, "jars"));
        // The ASSERT macros return from this helper only. A caller goes on with an incomplete
        // tree, although the test is already marked as failed.
        ASSERT_TRUE(WriteFile(m_source + "/jre7/bin/javaw.exe", testutil::NoisyBytes(300000, 1)));
        ASSERT_TRUE(WriteFile(m_source + "/数据/账单.txt", "今日营业额 1234.50\n"));
        // A file without content has no data to carry, so only its own record can bring it back.
        // The empty folder 空 is the same case for folders.
        ASSERT_TRUE(WriteFile(m_source + "/数据/报表/empty.log", ""));
        // The name matters: unpacking for a secondary point has to leave this file out, while the
        // client program below has to stay.
        ASSERT_TRUE(WriteFile(m_source + "/jars/RkServer_1.jar", testutil::NoisyBytes(50000, 2)));
        ASSERT_TRUE(WriteFile(m_source + "/收银系统.exe", "client program"));
        ASSERT_TRUE(WriteFile(m_source + "/Uninstall.exe", std::string(5000, 'u')));
    }

    // Drops the report; tests that look at counts, notes or sizes call WriteInstaller themselves.
    bool Write(std::string& error)
    {
        pack::WriterReport report;
        return pack::WriteInstaller(m_options, report, error);
    }

    // Names setup.exe whatever m_options.outputPath says, so it fits only tests that keep the
    // output path from SetUp.
    std::string OutputAnsi() const { return m_folder.Ansi() + "setup.exe"; }

    // Follows the current outputPath, unlike OutputAnsi(), so it has to be asked before a test
    // puts the old options back.
    bool OutputExists() const { return files::OpenNative(m_options.outputPath, "rb") != nullptr; }

    // Unpacks the written installer the way the install job does, below <scratch>\Install\.
    void UnpackAll(bool mainPoint)
    {
        // Loads the chunks, decodes them one after the other and unpacks them all below the same
        // product folder. A failed ASSERT ends this helper, not the test that called it.
        int32_t count = 0, total = 0, flags = 0;
        PayloadChunkList chunks = LoadPayloadChunksFrom(OutputAnsi().c_str(), count, total, flags);
        ASSERT_NE(chunks, nullptr);
        std::string product;
        // The package holds its texts in GBK and the unpacker takes a byte path, so the folder
        // name is converted from the UTF-8 of the options first.
        ASSERT_TRUE(text::Utf8ToGbk(m_options.texts[static_cast<int>(InfoText::ProductName)], product));
        const std::string base = m_folder.Ansi() + "Install\\" + product + "\\";
        // Has to exist before the first chunk is decoded, since its sum over the whole loop is
        // checked at the end.
        testutil::RecordingProgressBar progress;
        int64_t unpacked = 0;
        for (int32_t i = 0; i < count; ++i) {
            const PayloadChunk& chunk = *chunks[static_cast<size_t>(i)];
            std::unique_ptr<uint8_t[]> decoded = DecompressChunk(chunk.data.get(), chunk.size);
            ASSERT_NE(decoded, nullptr);
            // The size comes from the chunk's own header. It bounds the records handed to
            // UnpackRecords and adds up to what the locator announces as the total.
            const int32_t size = ChunkUnpackedSize(chunk.data.get(), chunk.size);
            unpacked += size;
            ::testing::internal::CaptureStdout();
            const int result = UnpackRecords(decoded.get(), size_t(size), base.c_str(), mainPoint);
            ::testing::internal::GetCapturedStdout();
            // Checked only after the capture has ended: returning in between would leave stdout
            // captured, and gtest allows one such capture at a time.
            ASSERT_EQ(result, kUnpackOk);
        }
        // The total counts decoded record bytes, headers and folder records included, so it is
        // more than the sum of the file sizes.
        EXPECT_EQ(unpacked, total);
        // Both bounds are exclusive: for 400,000 unpacked bytes the sum must lie above 800,000 and
        // below 1,200,000. With nothing unpacked the two checks contradict each other, so this
        // helper needs a package with content.
        EXPECT_GT(progress.Sum(), 2 * unpacked);
        EXPECT_LT(progress.Sum(), 3 * unpacked);
    }

    // The folder UnpackAll() fills, spelled as a native path; it holds only while the product name
    // is the one from SetUp.
    std::string InstalledFolder() const { return m_folder.NativeChild("Install/收银系统"); }

    // Declared first, so it is destroyed last, after the paths and options that point into it.
    testutil::ScratchFolder m_folder;
    std::string m_source;
    pack::WriterOptions m_options;
};

} // namespace

// Three chunks make the tree come from several independently compressed streams, and the small
// dictionary forces the coder to work on a file several times its window (300,000 bytes against
// 65,536).
TEST_F(PackageWriterTest, round_trip_gives_back_the_tree_byte_for_byte)
{
    MakeTypicalTree();
    m_options.chunkCount = 3;
    m_options.lzma.level = 5;
    m_options.lzma.dictionarySize = 64 * 1024; // smaller than javaw.exe
    pack::WriterReport report;
    std::string error;
    ASSERT_TRUE(pack::WriteInstaller(m_options, report, error)) << error;
    EXPECT_EQ(report.chunks.size(), 3u);
    EXPECT_EQ(report.files, 6u);
    // The product folder itself is not counted, only the six folders below it.
    EXPECT_EQ(report.folders, 6u);
    UnpackAll(true);
    // CompareTrees returns the differences as text, so an empty list means equal trees and a
    // failure prints what differs.
    EXPECT_EQ(testutil::CompareTrees(m_source, InstalledFolder()), std::vector<std::string> {});
}

// UnpackAll() writes all chunks below one folder and would hide a chunk that needs folders made by
// an earlier one. Here each chunk gets an empty place, which is what allows chunks to be unpacked
// in any order or at once.
TEST_F(PackageWriterTest, every_chunk_unpacks_on_its_own)
{
    MakeTypicalTree();
    m_options.chunkCount = 4;
    m_options.lzma.level = 1;
    std::string error;
    ASSERT_TRUE(Write(error)) << error;
    int32_t count = 0, total = 0, flags = 0;
    PayloadChunkList chunks = LoadPayloadChunksFrom(OutputAnsi().c_str(), count, total, flags);
    ASSERT_NE(chunks, nullptr);
    // With a single chunk the rest would pass without showing anything about independence.
    ASSERT_GT(count, 1);
    int64_t unpacked = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Each into a folder of its own: no chunk relies on another having made its folders.
        const std::string folder = m_folder.Ansi() + "alone" + std::to_string(i) + "\\";
        const PayloadChunk& chunk = *chunks[size_t(i)];
        std::unique_ptr<uint8_t[]> decoded = DecompressChunk(chunk.data.get(), chunk.size);
        ASSERT_NE(decoded, nullptr);
        const int32_t size = ChunkUnpackedSize(chunk.data.get(), chunk.size);
        unpacked += size;
        ::testing::internal::CaptureStdout();
        const int result = UnpackRecords(decoded.get(), size_t(size), folder.c_str(), true);
        ::testing::internal::GetCapturedStdout();
        // Not an ASSERT, so that the remaining chunks are tried too and the message gives the
        // index of each that fails.
        EXPECT_EQ(result, kUnpackOk) << i;
    }
    EXPECT_EQ(unpacked, total); // the repeated folder records are counted in the total
}

// The same tree is written for two stubs, and the marker in the stub is all that differs. A stub
// without it must get whole files, since nothing says that it understands part records; both
// installers must still unpack to the same tree.
TEST_F(PackageWriterTest, a_large_file_is_spread_over_chunks_only_for_a_stub_that_reads_parts)
{
    MakeTypicalTree();
    ASSERT_TRUE(MakeFolders(m_source, "jre7/lib"));
    // With about 355,000 bytes in the other files, an even sixth is near 309,000 bytes. This file
    // is almost five times that, so even chunks are possible only if it is cut.
    ASSERT_TRUE(WriteFile(m_source + "/jre7/lib/modules", testutil::NoisyBytes(1500000, 7)));
    m_options.chunkCount = 6;
    m_options.lzma.level = 1;
    const std::string stubWithoutMarker = m_options.stubPath;
    // The pass with the marker has to come last: the check after the loop unpacks the installer
    // that this pass leaves behind.
    for (bool marker : { false, true }) {
        if (marker) {
            std::vector<uint8_t> stub(1536, 0x4D);
            const std::string features = package::kStubRecordFeatures;
            // Offset 200 lies behind the locator (80 to 88), which the writer overwrites. The
            // terminating zero is not copied, so the marker is found by its characters alone.
            std::copy(features.begin(), features.end(), stub.begin() + 200);
            ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("stub-parts.exe"), stub));
            m_options.stubPath = m_folder.NativeChild("stub-parts.exe");
        }
        std::string error;
        ASSERT_TRUE(Write(error)) << error;
        std::string listing;
        {
            // The block closes the listing before it is read back; otherwise its last part could
            // still sit in the stream's buffer.
            files::ScopedFile out = files::OpenNative(m_folder.NativeChild("listing.txt"), "wb");
            ASSERT_TRUE(pack::ListInstaller(m_options.outputPath, out.get(), error)) << error;
        }
        ASSERT_TRUE(testutil::ReadFile(m_folder.NativeChild("listing.txt"), listing));
        // Compares two truths, so it fails both when parts are missing for the new stub and when
        // they turn up for the old one.
        EXPECT_EQ(listing.find("part /jre7/lib/modules") != std::string::npos, marker) << listing;

        // The installer's own extraction puts the file together again, whatever order the parts
        // are written in.
        testutil::RemoveTree(m_folder.NativeChild("out"));
        ::testing::internal::CaptureStdout();
        const bool extracted = pack::ExtractInstaller(m_options.outputPath, m_folder.NativeChild("out"), false, error);
        ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(extracted) << error;
        EXPECT_EQ(testutil::CompareTrees(m_source, m_folder.NativeChild("out")), std::vector<std::string> {});
    }
    // Unpacking over a larger file of the same name leaves exactly the packaged one.
    ASSERT_TRUE(WriteFile(m_folder.NativeChild("out/jre7/lib/modules"), std::string(3000000, 'o')));
    std::string error;
    ::testing::internal::CaptureStdout();
    // The installer in parts again. Writing parts at their offsets covers only the first 1,500,000
    // of the 3,000,000 old bytes, so extraction also has to cut the file to its packaged length.
    const bool again = pack::ExtractInstaller(m_options.outputPath, m_folder.NativeChild("out"), false, error);
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(testutil::CompareTrees(m_source, m_folder.NativeChild("out")), std::vector<std::string> {});
}

// Listing is for looking into packages that are damaged or foreign, so it reports what it can,
// while extraction keeps to the installer's rules and refuses the same file.
TEST_F(PackageWriterTest, list_shows_what_extract_and_the_installer_refuse)
{
    // 254 chunks leave no room for the texts in the 1024 bytes read; the total is negative.
    std::vector<std::vector<uint8_t>> chunks;
    for (int i = 0; i < 254; ++i) {
        pack::RecordStreamBuilder stream;
        // The record for the product folder itself, which the other hand-made streams in these
        // tests also begin with.
        stream.AddDirectory("");
        const std::string name = "/f" + std::to_string(i);
        stream.AddFile(name, reinterpret_cast<const uint8_t*>(name.data()), name.size());
        stream.End();
        chunks.push_back(testutil::MakeChunk(stream.Bytes(), { .level = 0, .dictionarySize = 4096 }));
    }
    // Written by hand: our writer leaves room for the texts and sums, other writers need not.
    std::vector<uint8_t> file(200, 0);
    // The chunks start right behind the 200 zero bytes that stand for a stub; they only have to
    // reach past the locator's end at 89.
    const uint32_t firstChunk = uint32_t(file.size());
    for (const std::vector<uint8_t>& chunk : chunks)
        file.insert(file.end(), chunk.begin(), chunk.end());
    const uint32_t infoOffset = uint32_t(file.size());
    // Two 4-byte fields and 254 sizes take 8 + 4 * 254 = 1024 bytes, exactly what is read of an
    // info block, so not one byte is left for the texts.
    file.resize(file.size() + 8 + 4 * chunks.size());
    bytes::WriteBE32(file.data() + infoOffset, firstChunk);
    bytes::WriteBE32(file.data() + infoOffset + 4, uint32_t(chunks.size()));
    for (size_t i = 0; i < chunks.size(); ++i)
        bytes::WriteBE32(file.data() + infoOffset + 8 + 4 * i, uint32_t(chunks[i].size()));
    // The locator by hand: the info block's offset at 80, the unpacked total at 84, both
    // big-endian, and one byte of flags at 88.
    bytes::WriteBE32(file.data() + 80, infoOffset);
    // Stored as 0xFFFFFFFB. Without the large-form flag the total is read as a signed value, so
    // the listing has to show -5 and not 4294967291.
    bytes::WriteBE32(file.data() + 84, uint32_t(-5));
    file[88] = 3;
    ASSERT_TRUE(testutil::WriteBytes(m_options.outputPath, file));
    std::string error;
    {
        files::ScopedFile out = files::OpenNative(m_folder.NativeChild("listing.txt"), "wb");
        ASSERT_TRUE(pack::ListInstaller(m_options.outputPath, out.get(), error)) << error;
    }
    std::string listing;
    ASSERT_TRUE(testutil::ReadFile(m_folder.NativeChild("listing.txt"), listing));
    EXPECT_NE(listing.find("(cannot be read)"), std::string::npos);
    // Indices run from 0 to 253, so this is the last chunk: the unreadable texts and the bad total
    // must not cut the listing short.
    EXPECT_NE(listing.find("chunk 253:"), std::string::npos);
    EXPECT_NE(listing.find("-5 bytes"), std::string::npos);

    // The installer has no product name to install under: --extract refuses it too, and writes
    // nothing.
    EXPECT_FALSE(pack::ExtractInstaller(m_options.outputPath, m_folder.NativeChild("out"), false, error));
    EXPECT_NE(error.find("the locator or the info block is damaged (the installer refuses it)"), std::string::npos)
        << error;
    EXPECT_FALSE(files::IsDirectory((m_folder.Ansi() + "out").c_str()));
}

// Pins the byte layout that installers already rely on. The offsets are worked out from the stub's
// 1536 bytes and the picture's size, so changing either of them means changing the numbers here.
TEST_F(PackageWriterTest, layout_is_stub_background_chunks_info_locator_copy_and_two_zeros)
{
    MakeTypicalTree();
    // A 600x400 picture: the installer's BMP of it is 720,054 bytes.
    std::vector<uint8_t> bmp;
    std::string problem;
    ASSERT_TRUE(pack::MakeBackgroundBmp(
        testpictures::Png(600, 400, std::vector<testpictures::Rgba>(600 * 400, { 200, 30, 10, 255 })), bmp, problem))
        << problem;
    // 54 bytes of headers and 600 * 400 * 3 = 720,000 bytes of pixels. A row takes 1800 bytes, a
    // multiple of four, so no row is padded.
    ASSERT_EQ(bmp.size(), 720054u);
    ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("bg.bmp"), bmp));
    m_options.backgroundPath = m_folder.NativeChild("bg.bmp");
    m_options.postInstallFlags = 1;
    std::string error;
    ASSERT_TRUE(Write(error)) << error;

    const std::vector<uint8_t> file = testutil::ReadBytes(m_options.outputPath);
    // Taken from the file, because the compressed size of the chunks before the info block is not
    // known in advance.
    const uint32_t infoOffset = bytes::ReadBE32(file.data() + 80);
    // The option supplies only the 1; the writer adds the other two flags for what it has put into
    // the package.
    EXPECT_EQ(file[88], 1 | package::kFlagIndependentChunks | package::kFlagIntegritySums); // post-install flags
    // The copy of the 9-byte locator sits before the two closing zeros, so it starts 9 + 2 = 11
    // bytes from the end.
    EXPECT_EQ(std::memcmp(file.data() + file.size() - 11, file.data() + 80, 9), 0);
    EXPECT_EQ(file[file.size() - 2], 0);
    EXPECT_EQ(file[file.size() - 1], 0);
    EXPECT_EQ(file[0], 0x4D); // the stub is kept apart from the locator
    EXPECT_EQ(file[79], 0x4D);
    EXPECT_EQ(file[89], 0x4D);
    EXPECT_EQ(std::memcmp(file.data() + 1536, bmp.data(), bmp.size()), 0);
    // The info block begins with the absolute offset of the first chunk, 721,590 here: the chunks
    // follow the background without a gap.
    EXPECT_EQ(bytes::ReadBE32(file.data() + infoOffset), 1536u + 720054u); // first chunk

    PackageInfo info;
    ReadPackageInfo(info, OutputAnsi().c_str());
    std::string gbk;
    // The reader hands the texts out as stored, in GBK, so the expected values are converted
    // before they are compared.
    ASSERT_TRUE(text::Utf8ToGbk("收银台", gbk));
    EXPECT_EQ(info.displayName, gbk);
    ASSERT_TRUE(text::Utf8ToGbk("收银系统服务器", gbk));
    EXPECT_EQ(info.serverName, gbk);
    EXPECT_EQ(info.url, "http://licence/");
    EXPECT_EQ(info.backgroundSize, 720054);
    EXPECT_EQ(info.spare1, static_cast<int64_t>(0x8000000000000000ull));
}

TEST_F(PackageWriterTest, a_background_the_installer_would_drop_is_packed_in_the_form_it_shows)
{
    MakeTypicalTree();
    // Saved by an image editor with transparency: the installer takes only the 40-byte header.
    const std::vector<uint8_t> v5 =
        testpictures::Bmp32V5(600, 400, std::vector<testpictures::Rgba>(600 * 400, { 10, 20, 30, 255 }));
    package::BackgroundLayout layout;
    // The precondition of the test: the picture as saved is refused by the installer's reader. If
    // it were accepted, the checks below would pass for a file copied unchanged.
    ASSERT_FALSE(package::ReadBackgroundLayout(v5.data(), int32_t(v5.size()), layout));
    ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("bg.bmp"), v5));
    m_options.backgroundPath = m_folder.NativeChild("bg.bmp");
    std::string error;
    ASSERT_TRUE(Write(error)) << error;
    PackageInfo info;
    ReadPackageInfo(info, OutputAnsi().c_str());
    ASSERT_NE(info.background, nullptr);
    ASSERT_TRUE(package::ReadBackgroundLayout(info.background.get(), info.backgroundSize, layout));
    // The size of a plain 24-bit picture of 600 by 400, so the alpha channel and the longer header
    // are both gone.
    EXPECT_EQ(info.backgroundSize, 720054);
    const uint8_t* firstPixel = info.background.get() + layout.pixelOffset;
    // The source colour is red 10, green 20, blue 30. Three different values show a swapped
    // channel order, which a grey would hide.
    EXPECT_EQ(firstPixel[0], 30); // blue, green, red
    EXPECT_EQ(firstPixel[1], 20);
    EXPECT_EQ(firstPixel[2], 10);
}

// Options left alone have to give what installers usually hold: one chunk for a tree this small,
// and both lower post-install flags set.
TEST_F(PackageWriterTest, default_settings_are_those_of_a_typical_package)
{
    MakeTypicalTree();
    std::string error;
    ASSERT_TRUE(Write(error)) << error;
    int32_t count = 0, total = 0, flags = 0;
    PayloadChunkList chunks = LoadPayloadChunksFrom(OutputAnsi().c_str(), count, total, flags);
    ASSERT_NE(chunks, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(flags, 3 | package::kFlagIndependentChunks | package::kFlagIntegritySums);
    EXPECT_EQ(chunks[0]->data[4], 0x60);
    // The dictionary shrinks to what the small chunk needs.
    EXPECT_LE(bytes::ReadLE32(chunks[0]->data.get() + 5), 1u << 20);
}

TEST_F(PackageWriterTest, secondary_point_leaves_the_server_files_out)
{
    MakeTypicalTree();
    // The file is named after the server name among the texts, with .exe added, and that is how it
    // is known as a server file.
    ASSERT_TRUE(WriteFile(m_source + "/收银系统服务器.exe", "server program"));
    std::string error;
    ASSERT_TRUE(Write(error)) << error;
    // Leaving files out happens while records are unpacked, not in the package. The decoded sizes
    // therefore still add up to the total, and the progress bounds in UnpackAll() hold for a
    // secondary point as well.
    UnpackAll(false);
    EXPECT_FALSE(files::OpenNative(InstalledFolder() + "/jars/RkServer_1.jar", "rb"));
    EXPECT_FALSE(files::OpenNative(InstalledFolder() + "/收银系统服务器.exe", "rb"));
    // Shows that only the server's files are dropped; without it, an unpacker that wrote nothing
    // would pass the two checks above.
    EXPECT_TRUE(files::OpenNative(InstalledFolder() + "/收银系统.exe", "rb"));
}

TEST_F(PackageWriterTest, refusals_name_the_problem_and_leave_no_output)
{
    MakeTypicalTree();
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture anything: the scratch folder
        // comes in as an argument.
        void (*change)(pack::WriterOptions&, const std::string& scratch);
        const char* message;
    } cases[] = {
        { "too many chunks", [](pack::WriterOptions& o, const std::string&) { o.chunkCount = 255; }, "at most 254" },
        { "info block too long",
          [](pack::WriterOptions& o, const std::string&) { o.texts[static_cast<int>(InfoText::Publisher)] = std::string(1000, 'p'); },
          "more than the 1024" },
        { "text outside GBK", [](pack::WriterOptions& o, const std::string&) { o.texts[0] = "caf\xC3\xA9 \xF0\x9F\x98\x80"; },
          "cannot be written in GBK" },
        { "missing folder", [](pack::WriterOptions& o, const std::string& s) { o.productFolder = s + "/nothing"; },
          "does not exist" },
        { "missing stub", [](pack::WriterOptions& o, const std::string& s) { o.stubPath = s + "/nothing.exe"; },
          "cannot open the stub" },
        { "background that is no picture", [](pack::WriterOptions& o, const std::string& s) { o.backgroundPath = s + "/stub.exe"; },
          "stub.exe is not a picture that can be read (PNG, JPEG or BMP): " },
        { "icon that is no icon", [](pack::WriterOptions& o, const std::string& s) { o.iconPath = s + "/stub.exe"; },
          "the icon " },
        { "bad LZMA settings", [](pack::WriterOptions& o, const std::string&) { o.lzma.lc = 9; }, "lc must be" },
        { "interrupted",
          [](pack::WriterOptions& o, const std::string&) {
              // Static, because the options keep only a pointer to it, and the lambda has returned
              // by the time the writer looks.
              static const std::atomic<bool> stop { true };
              o.cancel = &stop;
          },
          "interrupted" },
    };
    for (const Case& c : cases) {
        // Each case breaks one thing in otherwise good options. Restoring them afterwards keeps
        // one case's fault from answering for the next.
        pack::WriterOptions saved = m_options;
        c.change(m_options, m_folder.Native());
        std::string error;
        EXPECT_FALSE(Write(error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        // Looks before the options are restored. A refusal may come late, after reading or
        // compressing, and still must not leave a file.
        EXPECT_FALSE(OutputExists()) << c.what;
        m_options = saved;
    }
}

#ifndef _WIN32
// Linux can hold these names, links, FIFOs; Windows cannot, so the writer must refuse them.
TEST_F(PackageWriterTest, trees_windows_cannot_hold_are_refused_with_the_culprit_named)
{
    // The last name is 4 * 200 letters and 3 slashes, 803 bytes, or 808 with "/bad/" in front:
    // above the 755 allowed. Its parts stay at 200 because Linux itself takes at most 255 bytes
    // per name.
    const struct {
        const char* what;
        std::string name; // created below src/bad/
        std::string message;
    } cases[] = {
        { "forbidden character", "a?b.txt", "\"/bad/a?b.txt\" cannot be installed on Windows: it holds one of" },
        { "colon", "a:b", "\"/bad/a:b\" cannot be installed" },
        { "control character", "tab\there", "it holds a control character" },
        { "trailing dot", "name.", "\"/bad/name.\" cannot be installed on Windows: it ends in a dot or a blank" },
        { "trailing blank", "name ", "ends in a dot or a blank" },
        { "device name", "CON", "\"/bad/CON\" cannot be installed on Windows: it is a device name" },
        { "device name in any case", "nul", "it is a device name" },
        { "numbered device", "COM1", "it is a device name" },
        { "device numbered 0", "LPT0", "it is a device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9, LPT0 to LPT9" },
        { "console input", "CONIN$", "it is a device name" },
        { "console output with an extension", "conout$.log", "it is a device name" },
        { "device with an extension", "AUX.txt", "it is a device name" },
        { "too long for the path buffer", std::string(200, 'a') + "/" + std::string(200, 'b') + "/" +
                                              std::string(200, 'c') + "/" + std::string(200, 'd'),
          "is longer than an installer can write (755 bytes below the product folder, whose path takes up to 268 "
          "with the folder the user chooses)" },
    };
    for (const auto& c : cases) {
        testutil::RemoveTree(m_source + "/bad");
        // Makes the folders above the file. For "a/b" this is "bad/a/"; for a name without a slash
        // find_last_of gives npos, npos + 1 wraps to 0, and only "bad/" is made.
        ASSERT_TRUE(MakeFolders(m_source, "bad/" + c.name.substr(0, c.name.find_last_of('/') + 1)));
        ASSERT_TRUE(WriteFile(m_source + "/bad/" + c.name, "x")) << c.what;
        std::string error;
        EXPECT_FALSE(Write(error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(OutputExists()) << c.what;
    }
    // Names that Windows folds together, beyond ASCII: the Roman numeral one in both cases.
    testutil::RemoveTree(m_source + "/bad");
    ASSERT_TRUE(MakeFolders(m_source, "bad"));
    ASSERT_TRUE(WriteFile(m_source + "/bad/Ⅰ.txt", "upper"));
    ASSERT_TRUE(WriteFile(m_source + "/bad/ⅰ.txt", "lower"));
    std::string error;
    EXPECT_FALSE(Write(error));
    EXPECT_NE(error.find("differ only in letter case"), std::string::npos) << error;
}

// Links are refused by default, with the option that allows them in the message. Following them
// must not open the door to loops, nor to things that have no content to pack.
TEST_F(PackageWriterTest, links_fifos_and_sockets_are_refused_unless_links_are_followed)
{
    MakeTypicalTree();
    ASSERT_EQ(::symlink((m_source + "/收银系统.exe").c_str(), (m_source + "/link.exe").c_str()), 0);
    std::string error;
    EXPECT_FALSE(Write(error));
    EXPECT_NE(error.find("\"/link.exe\" is a symbolic link; pass --follow-links"), std::string::npos) << error;
    EXPECT_FALSE(OutputExists());
    m_options.followLinks = true;
    EXPECT_TRUE(Write(error)) << error;
    // Removed so that the OutputExists() check at the end speaks of the refused runs and not of
    // this successful one.
    ASSERT_TRUE(files::RemoveNativeFile(m_options.outputPath));

    // A loop of links ends (at the path limit, or where the system stops following) instead of
    // running for ever.
    ASSERT_EQ(::symlink(m_source.c_str(), (m_source + "/jars/loop").c_str()), 0);
    // Links are still followed here. The link leads back to the product folder, so the walk meets
    // jars/loop again inside itself, and the error shows the repeated path.
    EXPECT_FALSE(Write(error));
    EXPECT_NE(error.find("/jars/loop/jars/loop"), std::string::npos) << error;
    // Has to go before the next case, or the loop would be reported instead of the FIFO.
    ASSERT_EQ(::unlink((m_source + "/jars/loop").c_str()), 0);

    ASSERT_EQ(::mkfifo((m_source + "/pipe").c_str(), 0644), 0);
    EXPECT_FALSE(Write(error));
    EXPECT_NE(error.find("\"/pipe\" is a FIFO, socket or device"), std::string::npos) << error;
    EXPECT_FALSE(OutputExists());
}

#endif

// Both paths are spelled so that comparing text would miss them: one goes through "jars/..", the
// other through "./". The writer has to compare the places they lead to.
TEST_F(PackageWriterTest, output_inside_the_product_folder_or_on_the_stub_is_refused)
{
    MakeTypicalTree();
    const std::string output = m_options.outputPath;
    std::string error;
    m_options.outputPath = m_source + "/jars/../setup.exe";
    EXPECT_FALSE(Write(error));
    EXPECT_NE(error.find("lies inside the product folder"), std::string::npos) << error;
    // Looks at the place the path resolves to, where a wrongly accepted output would have landed.
    EXPECT_FALSE(files::OpenNative(m_source + "/setup.exe", "rb"));
    const std::vector<uint8_t> stub = testutil::ReadBytes(m_options.stubPath);
    m_options.outputPath = m_folder.NativeChild("./stub.exe");
    EXPECT_FALSE(Write(error));
    EXPECT_NE(error.find("is the stub itself"), std::string::npos) << error;
    // Compares the content, since a stub that was opened for writing and emptied would still
    // exist.
    EXPECT_EQ(testutil::ReadBytes(m_options.stubPath), stub);
    // The original path works with everything else unchanged, so the refusals above came from the
    // output path alone.
    m_options.outputPath = output;
    EXPECT_TRUE(Write(error)) << error;
}

#ifndef _WIN32
TEST_F(PackageWriterTest, temporary_files_of_killed_runs_are_removed_and_none_is_left)
{
    MakeTypicalTree();
    // One left by a run that was killed (a process that has ended), one of a run still going.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    // Besides waiting, this reaps the child. Until then it would remain as a zombie whose process
    // id still exists, and its file would look like that of a run still going.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    // A temporary file is named after the output, the writing process's id and ".partial"; the id
    // is what lets a later run tell whether its owner has ended.
    const std::string stale = m_options.outputPath + "." + std::to_string(child) + ".partial";
    // The parent of the test is a process that is certainly not this one and goes on running, so
    // its file stands for another writer at work and must be kept.
    const std::string running = m_options.outputPath + "." + std::to_string(::getppid()) + ".partial";
    ASSERT_TRUE(WriteFile(stale, "half an installer"));
    ASSERT_TRUE(WriteFile(running, "being written"));
    std::string error;
    ASSERT_TRUE(Write(error)) << error;
    EXPECT_FALSE(files::OpenNative(stale, "rb"));
    EXPECT_TRUE(files::OpenNative(running, "rb"));
    std::vector<files::DirectoryEntry> entries;
    ASSERT_TRUE(files::ListDirectory(m_folder.Native(), entries));
    // Covers the writer's own temporary too: after a successful run the file of the running
    // process is the only one left.
    for (const files::DirectoryEntry& entry : entries)
        EXPECT_TRUE(entry.name.find(".partial") == std::string::npos || m_folder.NativeChild(entry.name) == running)
            << entry.name;
}

#endif

TEST_F(PackageWriterTest, stub_shorter_than_the_locator_is_refused)
{
    // One byte short: the locator starts at 80 and takes 9 bytes, so its last byte, at 88, needs a
    // stub of 89.
    ASSERT_TRUE(testutil::WriteBytes(m_options.stubPath, std::vector<uint8_t>(88, 0)));
    std::string error;
    EXPECT_FALSE(Write(error));
    EXPECT_NE(error.find("shorter than 89 bytes"), std::string::npos) << error;
    // The smallest stub that is accepted. The product folder is still empty here, which is no
    // reason to refuse either.
    ASSERT_TRUE(testutil::WriteBytes(m_options.stubPath, std::vector<uint8_t>(89, 0)));
    EXPECT_TRUE(Write(error)) << error;
}

TEST_F(PackageWriterTest, file_name_outside_gbk_is_named_in_the_error)
{
    ASSERT_TRUE(MakeFolders(m_source, "docs"));
    // The emoji at the end is what GBK has no code for. The error must quote the name in UTF-8 as
    // it stands in the folder, since a GBK form of it cannot exist.
    ASSERT_TRUE(WriteFile(m_source + "/docs/caf\xC3\xA9-\xE2\x82\xAC-\xF0\x9F\x98\x80.txt", "x"));
    std::string error;
    EXPECT_FALSE(Write(error));
    EXPECT_NE(error.find("/docs/caf\xC3\xA9-"), std::string::npos) << error;
    EXPECT_FALSE(OutputExists());
}

#ifndef _WIN32
// Linux folders can hold both; on Windows they would overwrite each other.
TEST_F(PackageWriterTest, names_differing_only_in_case_are_refused)
{
    ASSERT_TRUE(MakeFolders(m_source, "web"));
    ASSERT_TRUE(WriteFile(m_source + "/web/Index.html", "a"));
    ASSERT_TRUE(WriteFile(m_source + "/web/index.html", "b"));
    std::string error;
    EXPECT_FALSE(Write(error));
    // Both names have to appear, because the user must find the pair and decide which one to
    // rename.
    EXPECT_NE(error.find("\"/web/Index.html\" and \"/web/index.html\" differ only in letter case"), std::string::npos)
        << error;
    EXPECT_FALSE(OutputExists());
}

TEST_F(PackageWriterTest, links_that_lead_nowhere_are_named_as_such)
{
    ASSERT_EQ(::symlink("/nonexistent/target", (m_source + "/dangling").c_str()), 0);
    std::string error;
    // The answer must be the same with and without following links: advising --follow-links would
    // not help where there is no target.
    for (bool follow : { false, true }) {
        m_options.followLinks = follow;
        EXPECT_FALSE(Write(error));
        EXPECT_NE(error.find("\"/dangling\" is a symbolic link that leads nowhere: its target does not exist, or the "
                             "links loop (" + m_source + "/dangling)"),
                  std::string::npos)
            << error;
    }
    // The dangling link goes first, so that the pair made next is the only fault in the tree.
    // followLinks is still true from the loop's last pass.
    ASSERT_EQ(::unlink((m_source + "/dangling").c_str()), 0);
    ASSERT_EQ(::symlink("b", (m_source + "/a").c_str()), 0);
    ASSERT_EQ(::symlink("a", (m_source + "/b").c_str()), 0);
    EXPECT_FALSE(Write(error));
    EXPECT_NE(error.find("\"/a\" is a symbolic link that leads nowhere"), std::string::npos) << error;
    EXPECT_FALSE(OutputExists());
}

// Where the installer is written to must not cost the machine anything else: a device, a FIFO or a
// folder at the output stays what it is, a link stays a link, and the inputs are never overwritten.
TEST_F(PackageWriterTest, only_a_regular_file_at_the_output_is_replaced_and_links_to_it_are_followed)
{
    MakeTypicalTree();
    const std::string fifo = m_folder.NativeChild("pipe");
    // A writer that opened it for output would wait for a reader that never comes, so a mistake
    // here may show as a test that hangs.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_TRUE(MakeFolders(m_folder.Native(), "folder.exe"));
    // The target is relative to the folder that holds the link, so it leads to the FIFO beside it.
    ASSERT_EQ(::symlink("pipe", m_folder.NativeChild("to-pipe").c_str()), 0);
    ASSERT_EQ(::symlink("loop2", m_folder.NativeChild("loop1").c_str()), 0);
    ASSERT_EQ(::symlink("loop1", m_folder.NativeChild("loop2").c_str()), 0);
    std::vector<uint8_t> bmp;
    std::string problem;
    // A real picture, small but readable, so that the last case is refused for being the output
    // and not for its content.
    ASSERT_TRUE(pack::MakeBackgroundBmp(testpictures::Png(2, 2, std::vector<testpictures::Rgba>(4, { 1, 2, 3, 255 })),
                                        bmp, problem));
    ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("bg.bmp"), bmp));
    m_options.backgroundPath = m_folder.NativeChild("bg.bmp");
    const struct {
        const char* what;
        std::string output;
        const char* message;
    } cases[] = {
        { "FIFO", fifo, "exists and is a FIFO, not a regular file: it is never replaced" },
        { "link to a FIFO", m_folder.NativeChild("to-pipe"), "exists and is a FIFO" },
        { "folder", m_folder.NativeChild("folder.exe"), "exists and is a folder" },
        { "loop of links", m_folder.NativeChild("loop1"), "is a symbolic link that leads nowhere (the links loop)" },
        { "the background", m_folder.NativeChild("src/../bg.bmp"), "is the background picture itself" },
    };
    for (const auto& c : cases) {
        m_options.outputPath = c.output;
        std::string error;
        EXPECT_FALSE(Write(error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    struct stat kind {};
    // lstat does not follow links, so here and below it reports what stands at the path itself.
    ASSERT_EQ(::lstat(fifo.c_str(), &kind), 0);
    EXPECT_TRUE(S_ISFIFO(kind.st_mode));
    EXPECT_TRUE(files::IsNativeDirectory(m_folder.NativeChild("folder.exe")));
    EXPECT_EQ(testutil::ReadBytes(m_folder.NativeChild("bg.bmp")), bmp);

    // A link to an installer elsewhere (made or not yet) is written through: the link stays.
    ASSERT_TRUE(MakeFolders(m_folder.Native(), "dist"));
    // The target does not exist yet: the first run has to create it through the link, and the
    // second has to replace it.
    ASSERT_EQ(::symlink("dist/setup.exe", m_folder.NativeChild("latest.exe").c_str()), 0);
    m_options.outputPath = m_folder.NativeChild("latest.exe");
    for (int run = 0; run < 2; ++run) {
        std::string error;
        ASSERT_TRUE(Write(error)) << error;
        ASSERT_EQ(::lstat(m_folder.NativeChild("latest.exe").c_str(), &kind), 0);
        EXPECT_TRUE(S_ISLNK(kind.st_mode));
        ASSERT_EQ(::lstat(m_folder.NativeChild("dist/setup.exe").c_str(), &kind), 0);
        EXPECT_TRUE(S_ISREG(kind.st_mode));
        // More than the stub's 1536 bytes, so a package has been appended and not just the stub
        // copied.
        EXPECT_GT(kind.st_size, 1536);
    }
}

// The product folder holds a link to the folder the installer is written to. An installer left
// there by an earlier run would otherwise be packed into the new one, which would grow with each
// build.
TEST_F(PackageWriterTest, a_followed_link_to_the_output_folder_never_packs_the_output)
{
    MakeTypicalTree();
    ASSERT_TRUE(MakeFolders(m_folder.Native(), "dist"));
    ASSERT_TRUE(WriteFile(m_folder.NativeChild("dist/notes.txt"), "release notes"));
    m_options.outputPath = m_folder.NativeChild("dist/setup.exe");
    // Relative to the product folder, so "../dist" is the dist folder beside it, where the output
    // goes.
    ASSERT_EQ(::symlink("../dist", (m_source + "/dist").c_str()), 0);
    m_options.followLinks = true;
    for (int run = 0; run < 2; ++run) {
        pack::WriterReport report;
        std::string error;
        ASSERT_TRUE(pack::WriteInstaller(m_options, report, error)) << error;
        // The first run finds no installer in dist and has nothing to note; the second meets the
        // first one's output and notes it once.
        EXPECT_EQ(report.notes.size(), size_t(run)) << run;
        std::string listing;
        {
            files::ScopedFile out = files::OpenNative(m_folder.NativeChild("listing.txt"), "wb");
            ASSERT_TRUE(pack::ListInstaller(m_options.outputPath, out.get(), error)) << error;
        }
        ASSERT_TRUE(testutil::ReadFile(m_folder.NativeChild("listing.txt"), listing));
        // The neighbouring file proves that the link was followed; leaving out the whole folder
        // would be wrong as well.
        EXPECT_NE(listing.find("/dist/notes.txt"), std::string::npos) << listing;
        EXPECT_EQ(listing.find("/dist/setup.exe"), std::string::npos) << listing;
        if (run == 1) {
            EXPECT_EQ(report.notes[0], "left out \"/dist/setup.exe\": it is the installer being written");
        }
    }
}
#endif

TEST_F(PackageWriterTest, limits_the_user_meets_are_blamed_on_what_sets_them)
{
    MakeTypicalTree();
    // A product name that leaves no room in the installer's paths is at fault, not the first file.
    m_options.texts[static_cast<int>(InfoText::ProductName)] = std::string(765, 'p');
    std::string error;
    EXPECT_FALSE(Write(error));
    // The name is plain ASCII, so its 765 letters are 765 bytes in GBK.
    EXPECT_NE(error.find("the product name takes 765 bytes in GBK"), std::string::npos) << error;
    EXPECT_NE(error.find("give a shorter --product-name"), std::string::npos) << error;
    EXPECT_FALSE(OutputExists());

    // More chunks than the tree fills: written, and said.
    testutil::RemoveTree(m_source);
    ASSERT_TRUE(MakeFolders(m_folder.Native(), "src"));
    for (const char* name : { "a.txt", "b.txt", "c.txt" })
        ASSERT_TRUE(WriteFile(m_source + "/" + name, name));
    m_options.texts[static_cast<int>(InfoText::ProductName)] = "收银系统";
    // 254 is the most the option allows, so the request is valid; three small files simply cannot
    // fill more than three chunks.
    m_options.chunkCount = 254;
    pack::WriterReport report;
    ASSERT_TRUE(pack::WriteInstaller(m_options, report, error)) << error;
    EXPECT_EQ(report.chunks.size(), 3u);
    ASSERT_EQ(report.notes.size(), 1u);
    // rfind from position 0 matches only at the start, so the rest of the note may change freely.
    EXPECT_EQ(report.notes[0].rfind("--chunks 254 asked for, 3 made", 0), 0u) << report.notes[0];
}

#ifndef _WIN32
// Two build machines make the same installer from the same release: the bytes follow the inputs and
// options alone, not the threads, the files' times or the order their folder was filled in.
TEST_F(PackageWriterTest, the_same_tree_gives_the_same_bytes_whatever_the_threads_times_and_creation_order)
{
    std::vector<uint8_t> stub(1536, 0x4D);
    const std::string features = package::kStubRecordFeatures;
    std::copy(features.begin(), features.end(), stub.begin() + 200); // a stub that reads file parts
    ASSERT_TRUE(testutil::WriteBytes(m_options.stubPath, stub));
    // 3.6 MB: three chunks by default, and a file cut across them.
    auto makeTree = [&](const std::string& root, bool reversed, time_t when) {
        // An ASSERT in the lambda leaves only the lambda; the test would go on with the tree half
        // made.
        ASSERT_TRUE(MakeFolders(m_folder.Native(), root));
        const std::string base = m_folder.NativeChild(root);
        // Files with even numbers go to d0, odd ones to d1. Reversing the order changes how both
        // folders are filled but not what they hold.
        std::vector<int> order = { 0, 1, 2, 3, 4, 5 };
        if (reversed)
            std::reverse(order.begin(), order.end());
        for (int i : order) {
            const std::string folder = "d" + std::to_string(i % 2);
            ASSERT_TRUE(MakeFolders(base, folder));
            const std::string path = base + "/" + folder + "/f" + std::to_string(i);
            // Five files of 400,000 bytes and one of 1,600,000. An even third is 1,200,000, so the
            // large file cannot stay in one chunk. The seeds and letters differ per file, so
            // content put in the wrong place changes the bytes.
            ASSERT_TRUE(WriteFile(path, i == 3 ? testutil::NoisyBytes(1600000, 9)
                                               : testutil::NoisyBytes(200000, i) + std::string(200000, char('a' + i))));
            // Access and modification time, one second apart from file to file and years apart
            // between the two trees.
            const struct timespec times[2] = { { when + i, 0 }, { when + i, 0 } };
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
    };
    makeTree("first", false, 1000000000);
    makeTree("second", true, 1700000000);
    m_options.lzma.level = 1;
    std::vector<uint8_t> reference;
    // The first row, on a single thread, sets the reference. Sixteen threads are more than the
    // three chunks can occupy, and the last row changes the creation order and the file times.
    for (const auto& [tree, threads] : { std::pair { "first", 1u }, { "first", 3u }, { "first", 16u }, { "second", 3u } }) {
        m_options.productFolder = m_folder.NativeChild(tree);
        m_options.threads = threads;
        pack::WriterReport report;
        std::string error;
        ASSERT_TRUE(pack::WriteInstaller(m_options, report, error)) << error;
        EXPECT_EQ(report.chunks.size(), 3u) << tree << " " << threads;
        const std::vector<uint8_t> bytes = testutil::ReadBytes(m_options.outputPath);
        if (reference.empty()) {
            reference = bytes;
        } else {
            EXPECT_TRUE(bytes == reference) << tree << " with " << threads << " threads differs";
        }
    }
}
#endif

#if !defined(_WIN32) && defined(POS_OSSLSIGNCODE)
// Signing with a throw-away certificate, through a folder whose name would run a command if it
// reached the shell unquoted.
TEST_F(PackageWriterTest, the_sign_command_signs_the_installer_or_leaves_none)
{
    MakeTypicalTree();
    const std::string key = m_folder.NativeChild("key.pem");
    const std::string cert = m_folder.NativeChild("cert.pem");
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + key + "' -out '" + cert +
                           "' -days 2 -subj /CN=POS-installer-test >/dev/null 2>&1")
                              .c_str()),
              0);
    // The signing tool works on Windows programs, which the filler stub is not, so this stub has
    // real headers.
    ASSERT_TRUE(testutil::WriteBytes(m_options.stubPath, testutil::ProgramStub()));
    ASSERT_TRUE(MakeFolders(m_folder.Native(), "it's $(touch pwned) a;b"));
    m_options.outputPath = m_folder.NativeChild("it's $(touch pwned) a;b/setup.exe");
    ::unlink("pwned");
    // The path replaces each {}. The signed copy is written beside the input and then moved over
    // it, so the command has to leave the result under the name it was given.
    const std::string sign = std::string(POS_OSSLSIGNCODE) + " sign -certs " + cert + " -key " + key +
                             " -n POS -in {} -out {}.signed >/dev/null && mv {}.signed {}";
    // The successful command comes last: the failing ones must leave the folder empty, and the
    // checks after the loop need the signed installer.
    const struct {
        const char* what;
        std::string command;
        const char* message; // null: signed
    } cases[] = {
        { "a failing command", "false {}", "the sign command failed (exit status 1)" },
        { "a command that damages the package", "printf x >> {}", "the signed installer no longer passes --verify (damaged: " },
        { "a command that removes it", "rm {}", "the signed installer no longer passes --verify" },
        { "osslsigncode", sign, nullptr },
    };
    for (const auto& c : cases) {
        m_options.signCommand = c.command;
        pack::WriterReport report;
        std::string error;
        const bool ok = pack::WriteInstaller(m_options, report, error);
        EXPECT_EQ(ok, c.message == nullptr) << c.what << ": " << error;
        if (c.message) {
            EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        }
        EXPECT_EQ(OutputExists(), c.message == nullptr) << c.what;
        std::vector<files::DirectoryEntry> entries;
        ASSERT_TRUE(files::ListDirectory(m_folder.NativeChild("it's $(touch pwned) a;b"), entries));
        EXPECT_EQ(entries.size(), c.message ? 0u : 1u) << c.what; // no temporary left behind
        if (!c.message) {
            // The reported size has to be measured after signing, since the signature makes the
            // file longer.
            EXPECT_EQ(report.outputSize, testutil::ReadBytes(m_options.outputPath).size());
        }
    }
    EXPECT_NE(access("pwned", F_OK), 0) << "the path reached the shell as a command";
    const std::vector<uint8_t> installer = testutil::ReadBytes(m_options.outputPath);
    // Keeps the next read inside the file: the certificate entry is at 128 + 24 + 112 + 32 = 296
    // and takes 8 bytes.
    ASSERT_GT(installer.size(), testutil::ProgramStubLayout::kCertificateEntry + 8);
    // ProgramStub() sets this entry to zero, so any other value was put there by the signing.
    EXPECT_NE(bytes::ReadLE32(installer.data() + testutil::ProgramStubLayout::kCertificateEntry), 0u);
    const std::string verify = pack::CommandWithPath(
        std::string(POS_OSSLSIGNCODE) + " verify -CAfile " + cert + " {} >/dev/null 2>&1", m_options.outputPath);
    // The certificate is self-signed, so it is passed as its own authority. The path holds a quote
    // and a semicolon, which is why CommandWithPath builds this command too.
    EXPECT_EQ(std::system(verify.c_str()), 0);
}
#endif

// Latin, Greek, Cyrillic and full-width letters have to fold, not just ASCII, because Windows
// treats such names as the same file. Characters without case stay as they are.
TEST(FoldCase, folds_the_letters_gbk_holds)
{
    EXPECT_EQ(pack::FoldCase("Index.HTML"), "index.html");
    EXPECT_EQ(pack::FoldCase("ÀÉ"), "àé");
    EXPECT_EQ(pack::FoldCase("ΑΩ"), "αω");
    EXPECT_EQ(pack::FoldCase("ДЯЁ"), "дяё");
    EXPECT_EQ(pack::FoldCase("ＡＢ"), "ａｂ");
    EXPECT_EQ(pack::FoldCase("收银"), "收银");
}

TEST(FoldCase, bytes_that_are_no_utf8_stay_as_they_are)
{
    // Read without checking its continuation byte, "\xC3(" would fold like "È" and the two names
    // would be reported as differing only in letter case instead of the first as no GBK name.
    EXPECT_EQ(pack::FoldCase("\xC3("), "\xC3(");
    // Joined without a check, 0xC3 and "(" (0x28) give 0x03 * 64 + 0x28 = 0xE8, which is "è". "È"
    // (0xC3 0x88) is 0xC8 and folds to that same 0xE8.
    EXPECT_NE(pack::FoldCase("\xC3("), pack::FoldCase("\xC3\x88"));
    // A stray continuation byte and a three-byte character cut after two. Both are kept, and the
    // letters around them still fold: the broken character must not swallow the Z.
    EXPECT_EQ(pack::FoldCase("A\x80\xE6\x94Z"), "a\x80\xE6\x94z");
}

TEST(PackageFileWriter, refuses_what_does_not_fit_before_writing_and_holds_to_the_announced_chunks)
{
    testutil::ScratchFolder folder;
    const std::vector<uint8_t> chunk = testutil::Bytes("123456789");
    pack::PackageParts parts = testutil::SimpleParts({});
    std::string error;
    {
        // 120 chunks' sums do not fit the 1024 bytes: refused before the stub is written.
        files::ScopedFile file = files::OpenNative(folder.NativeChild("a.exe"), "wb");
        pack::PackageFileWriter writer;
        EXPECT_FALSE(writer.Begin(file.get(), parts, 120, error));
        EXPECT_NE(error.find("use fewer chunks"), std::string::npos) << error;
        // Still at the start of the file, so the refusal came before the first byte was written.
        EXPECT_EQ(std::ftell(file.get()), 0);
    }
    const struct {
        const char* what;
        size_t announced;
        size_t added;
        const char* message;
    } cases[] = {
        { "one chunk too many", 2, 3, "more chunks than announced" },
        { "one chunk too few", 2, 1, "fewer chunks than announced" },
    };
    for (const auto& c : cases) {
        files::ScopedFile file = files::OpenNative(folder.NativeChild("b.exe"), "wb");
        pack::PackageFileWriter writer;
        ASSERT_TRUE(writer.Begin(file.get(), parts, c.announced, error)) << error;
        bool ok = true;
        // Stops at the first refusal, which keeps its message in error. With three chunks for two
        // announced, the third AddChunk fails and Finish is never called; with one chunk, AddChunk
        // succeeds and Finish has to notice what is missing.
        for (size_t i = 0; i < c.added && ok; ++i)
            ok = writer.AddChunk(chunk.data(), chunk.size(), error);
        ok = ok && writer.Finish(error);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
    }
}
