#include "install/InstallJob.h"

#include "common/ByteOrder.h"
#include "common/NativeFiles.h"
#include "common/FileSystem.h"
#include "install/Messages.h"
#include "install/ProgressBar.h"
#include "install/StagedInstall.h"
#include "tests/install/RecordingInstallPlatform.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"
#include "tools/pack/RecordStreamBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>

using testutil::RecordingInstallPlatform;

namespace {

// Puts the progress reports that matter for ordering into the platform's event list.
class EventProgressBar : public ProgressBar {
public:
    // Registers itself as the global progress bar that the job reports to. The event vector is
    // held by reference and has to outlive this object.
    explicit EventProgressBar(std::vector<std::string>& events) : m_events(events) { g_progressBar = this; }
    // Leaves the global null rather than restoring an earlier bar, so two of these must not
    // overlap in time.
    virtual ~EventProgressBar() { g_progressBar = nullptr; }
    void BeginProgress(int32_t total) override { m_events.push_back("begin " + std::to_string(total)); }
    // Only summed, never put in the event list: the number and size of the steps would otherwise
    // shift the positions the tests compare.
    void AdvanceProgress(int32_t units) override { advanced += units; }
    void ShowInstalling(bool show) override { m_events.push_back(show ? "panel installing" : "panel pre-install"); }
    int64_t advanced = 0;

private:
    std::vector<std::string>& m_events;
};

// Fills a message of one or two texts. A format with a single %s leaves `b` unread, as printf
// ignores surplus arguments; a format with two needs a real `b`, since the default is null.
// Results are cut at 1023 bytes.
std::string Format(const char* format, const char* a, const char* b = nullptr)
{
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

std::string FormatNumber(const char* format, int value)
{
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

class InstallJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_info.displayName = "Pos Setup";
        m_info.productName = "Pos";
        m_info.clientName = "PosClient";
        m_info.serverName = "PosServer";
        m_info.publisher = "Vendor";
        m_info.uninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pos";
        m_info.installFolder = m_folder.Ansi() + "Apps\\";
        m_info.mainPoint = true;
        m_info.installing = true;
        m_platform.packagePath = m_folder.Ansi() + "setup.exe";
        m_platform.watched = &m_info;
    }

    // An installer with one small chunk: the product folder, a client program and a data folder.
    void WriteGoodPackage(int32_t totalUnpacked = -1, bool integritySums = true)
    {
        // The empty path stands for the product folder itself, and the other paths hang below it
        // with a leading slash. The client's name has to match clientName, because a successful
        // job starts that program.
        pack::RecordStreamBuilder stream;
        stream.AddDirectory("");
        const std::string client = "client";
        stream.AddFile("/PosClient.exe", reinterpret_cast<const uint8_t*>(client.data()), client.size());
        stream.AddDirectory("/data");
        stream.End();
        m_streamSize = int32_t(stream.Bytes().size());
        pack::PackageParts parts = testutil::SimpleParts({ testutil::MakeChunk(stream.Bytes(), { .level = 1 }) });
        // A total of -1 declares the stream's true size. Other values only change the declared
        // figure: the package stays tiny while claiming, say, 300 MiB.
        parts.totalUnpacked = totalUnpacked >= 0 ? totalUnpacked : m_streamSize;
        parts.integritySums = integritySums;
        ASSERT_TRUE(testutil::WritePackageFile(m_folder.NativeChild("setup.exe"), parts));
    }

    // Runs the job with its console output swallowed. The capture has to be ended by fetching the
    // text, even though nobody looks at it, or the next capture would fail.
    InstallOutcome Run()
    {
        ::testing::internal::CaptureStdout();
        const InstallOutcome outcome = RunInstallJob(m_info, m_platform);
        ::testing::internal::GetCapturedStdout();
        return outcome;
    }

    // The last two events of every refusal: the panel goes back, then the box shows.
    void ExpectRefusal(const std::string& message)
    {
        EXPECT_FALSE(m_info.installing);
        ASSERT_FALSE(m_platform.installingWhenShown.empty());
        EXPECT_FALSE(m_platform.installingWhenShown.back()); // cleared before the box appears
        // Guards the index below: size() is unsigned, so subtracting 2 from a shorter list would
        // wrap to a huge position.
        ASSERT_GE(m_platform.events.size(), 2u);
        EXPECT_EQ(m_platform.events[m_platform.events.size() - 2], "panel pre-install");
        EXPECT_EQ(m_platform.events.back(), "message " + message + " | Pos Setup");
    }

    testutil::ScratchFolder m_folder;
    RecordingInstallPlatform m_platform;
    // Has to stay declared after m_platform, whose event list it binds to; members are built in
    // this order and destroyed in reverse.
    EventProgressBar m_progress { m_platform.events };
    PackageInfo m_info;
    // Length of the unpacked record stream, set by WriteGoodPackage and used to work out the
    // expected progress figures.
    int32_t m_streamSize = 0;
};

} // namespace

TEST_F(InstallJobTest, running_programs_are_told_apart_by_their_module_paths)
{
    // Only the tail Pos\PosClient.exe counts, so a client below C:\Other is found although the job
    // installs somewhere else.
    const std::string client = "C:\\Other\\Pos\\PosClient.exe";
    const std::string server = "E:\\Pos\\jre7\\bin\\javaw.exe";
    // The 256 fillers take indexes 0 to 255, which puts the server's launcher at index 256, just
    // past the limit.
    std::vector<std::string> longList(256, "C:\\Windows\\system32\\x.dll");
    longList.push_back(server); // the 257th module is not examined
    const struct {
        const char* what;
        std::vector<std::vector<std::string>> processes;
        InstallOutcome outcome;
        std::string message;
    } cases[] = {
        { "client from any folder named like the product", { { client } }, InstallOutcome::ClientRunning,
          Format(messages::kMsgClientRunning, "PosClient", "PosClient") },
        { "server: a process that loaded the Java launcher", { { "C:\\Windows\\host.exe", server } },
          InstallOutcome::ServerRunning, Format(messages::kMsgServerRunning, "Pos") },
        { "both", { { server }, { "C:\\x.exe" }, { client } }, InstallOutcome::BothRunning,
          Format(messages::kMsgBothRunning, "Pos", "PosClient") },
        { "server: the server program itself, started from the product folder",
          { { "D:\\Shop\\Pos\\PosServer.exe" } }, InstallOutcome::ServerRunning,
          Format(messages::kMsgServerRunning, "Pos") },
    };
    for (const auto& c : cases) {
        m_platform.events.clear();
        m_platform.processes = c.processes;
        m_info.installing = true;
        EXPECT_EQ(Run(), c.outcome) << c.what;
        ExpectRefusal(c.message);
        // Two events are the panel and the box alone, so this check comes before the free-space
        // query and the loading of the package.
        EXPECT_EQ(m_platform.events.size(), 2u) << c.what; // nothing else was asked
    }

    // Case matters, and only the first 256 modules of a process are looked at.
    for (const auto& processes : { std::vector<std::vector<std::string>> { { "c:\\other\\pos\\posclient.exe" } },
                                   std::vector<std::vector<std::string>> { longList } }) {
        m_platform.processes = processes;
        EXPECT_EQ(RunningPrograms(processes, "Pos\\PosClient.exe", { "Pos\\jre7\\bin\\javaw.exe" }), 0);
    }
}

TEST_F(InstallJobTest, free_space_is_asked_of_the_folders_root_and_needs_180_megabytes)
{
    WriteGoodPackage();
    m_info.installFolder = "D:\\Apps\\";
    // One byte short of the limit. Free space is counted in whole mebibytes rounded down, so this
    // gives 179, the figure the message shows.
    m_platform.freeBytes = (180ull << 20) - 1;
    EXPECT_EQ(Run(), InstallOutcome::DiskTooSmall);
    EXPECT_EQ(m_platform.events.front(), "free D:\\");
    ExpectRefusal(FormatNumber(messages::kMsgDiskTooSmall, 179));

    m_platform.events.clear();
    m_platform.freeBytes = 180ull << 20;
    // A forward slash ends the root as well: the query gets "Z:/", cut after the first separator
    // and otherwise as written.
    m_info.installFolder = "Z:/x";
    Run();
    EXPECT_EQ(m_platform.events[0], "free Z:/");
    EXPECT_EQ(m_platform.events[1], "load"); // 180 is enough

    // Without a separator there is no root to cut out, so the whole text is asked about. The
    // second folder shows that the search goes by characters: a byte search would take 0x5C for a
    // backslash.
    for (const char* folder : { "noseparator", "\xB1\x5C" /* one GBK character whose trail byte is 0x5C */ }) {
        m_platform.events.clear();
        m_platform.freeBytes = 0;
        m_info.installFolder = folder;
        Run();
        EXPECT_EQ(m_platform.events[0], std::string("free ") + folder);
    }
}

TEST_F(InstallJobTest, a_package_larger_than_180_megabytes_needs_room_for_all_of_it)
{
    // 300 MiB unpacked, a 250 MiB disk: refused before anything is written, with both figures.
    WriteGoodPackage(300 << 20);
    m_info.installFolder = m_folder.Ansi() + "Apps\\";
    // Above the general minimum of 180 but below this package's need, so only the declared total
    // can cause the refusal.
    m_platform.freeBytes = 250ull << 20;
    EXPECT_EQ(Run(), InstallOutcome::DiskTooSmall);
    const int32_t needed = NeededMegabytes(300 << 20);
    // The need is more than the bare unpacked size: 300 MiB of files asks for over 300 megabytes.
    EXPECT_GT(needed, 300);
    char message[512];
    std::snprintf(message, sizeof message, messages::kMsgDiskTooSmallFor, 250, needed);
    ExpectRefusal(message);
    EXPECT_FALSE(files::IsDirectory(m_info.installFolder.c_str()));

    // 180 MB stays the least any package needs.
    EXPECT_EQ(NeededMegabytes(0), kMinFreeMegabytes);
    // A hundred mebibytes plus the extra room still stays below the minimum, so the minimum wins;
    // a negative total falls back to it too.
    EXPECT_EQ(NeededMegabytes(100 << 20), kMinFreeMegabytes);
    EXPECT_EQ(NeededMegabytes(-1), kMinFreeMegabytes);
}

TEST_F(InstallJobTest, a_second_installer_of_the_product_refuses_while_the_first_works)
{
    WriteGoodPackage();
    m_platform.productClaimedElsewhere = true;
    EXPECT_EQ(Run(), InstallOutcome::Busy);
    char message[512];
    std::snprintf(message, sizeof message, messages::kMsgAnotherInstaller, "Pos");
    ExpectRefusal(message);
    // Just the panel and the box: the claim on the product is tried before free space is queried
    // or the package loaded. Claims are kept in a list of their own and do not count here.
    EXPECT_EQ(m_platform.events.size(), 2u); // nothing was looked at or written
    EXPECT_FALSE(files::IsDirectory(m_info.installFolder.c_str()));

    // Once the first has ended, the claim is the second's, and given back at its end.
    m_platform.productClaimedElsewhere = false;
    m_platform.claims.clear();
    EXPECT_EQ(Run(), InstallOutcome::Installed);
    // Exactly one claim and one release, in that order. A claim that was not given back would keep
    // later installers of the product out.
    EXPECT_EQ(m_platform.claims, (std::vector<std::string> { "claim Pos", "release" }));
}

TEST_F(InstallJobTest, unknown_free_space_counts_as_none)
{
    // No setup.exe is written in this test, yet the outcome speaks of space and not of damage: a
    // lack of space is reported ahead of an unusable package.
    m_platform.freeQueryWorks = false;
    EXPECT_EQ(Run(), InstallOutcome::DiskTooSmall);
    ExpectRefusal(FormatNumber(messages::kMsgDiskTooSmall, 0));

    // A root too long for its buffer is not asked about at all.
    m_platform.events.clear();
    m_platform.freeQueryWorks = true;
    // With no separator in it, the root is the whole text of 1024 characters.
    m_info.installFolder = std::string(1024, 'a');
    EXPECT_EQ(Run(), InstallOutcome::DiskTooSmall);
    EXPECT_EQ(m_platform.events, (std::vector<std::string> { "load", "panel pre-install",
                                                             "message " + FormatNumber(messages::kMsgDiskTooSmall, 0) +
                                                                 " | Pos Setup" }));
    // All 64 bits set come to 17592186044415 mebibytes, far beyond an int32_t, so the result is
    // held at its maximum instead of wrapping to a negative figure.
    EXPECT_EQ(FreeMegabytes(~0ull), INT32_MAX);
}

TEST_F(InstallJobTest, unusable_package_says_the_installer_is_damaged)
{
    EXPECT_EQ(Run(), InstallOutcome::Damaged); // no file at all
    ExpectRefusal(messages::kMsgDamaged);

    // A total whose progress run (three units a byte) does not fit 32 bits is outside the format.
    WriteGoodPackage(0x2AAAAAAB);
    m_platform.events.clear();
    // Three times 0x2AAAAAAB is 2147483649, two above the largest int32_t. One byte less would
    // give 2147483646, which still fits.
    EXPECT_EQ(Run(), InstallOutcome::Damaged);
    ExpectRefusal(messages::kMsgDamaged);
}

TEST_F(InstallJobTest, package_without_a_product_name_is_damaged_and_writes_nothing)
{
    // Texts that could not be read leave the product name empty: the files would land straight
    // in the chosen folder.
    WriteGoodPackage();
    // The package itself is good, so the missing name is the only cause for refusal.
    m_info.productName.clear();
    EXPECT_EQ(Run(), InstallOutcome::Damaged);
    ExpectRefusal(messages::kMsgDamaged);
    EXPECT_FALSE(files::IsNativeDirectory(m_folder.NativeChild("Apps")));
}

TEST_F(InstallJobTest, successful_job_extracts_registers_and_ends_the_process)
{
    WriteGoodPackage();
    EXPECT_EQ(Run(), InstallOutcome::Installed);
    EXPECT_FALSE(m_info.installing);
    const std::vector<std::string>& e = m_platform.events;
    ASSERT_GE(e.size(), 4u);
    // A search backwards from position 0 can only match at the start, so this tests a prefix; the
    // root itself depends on where the scratch folder lies.
    EXPECT_EQ(e[0].rfind("free ", 0), 0u);
    EXPECT_EQ(e[1], "load");
    EXPECT_EQ(e[2], "begin " + std::to_string(3 * m_streamSize));
    EXPECT_EQ(e[3], "uninstaller image");
    EXPECT_EQ(e[4], "com begin");
    // Ending the process comes after the client has been started, since nothing could follow it.
    EXPECT_EQ(e.back(), "exit 0");
    EXPECT_EQ(e[e.size() - 2], "open " + m_info.installFolder + "Pos\\PosClient.exe in " + m_info.installFolder + "Pos\\ show 3");
    for (const std::string& event : e)
        EXPECT_EQ(event.rfind("message", 0), std::string::npos) << event;
    // Decoding gives two units a byte and unpacking a little less than one.
    EXPECT_GT(m_progress.advanced, 2 * m_streamSize);
    EXPECT_LT(m_progress.advanced, 3 * m_streamSize);
    std::string content;
    EXPECT_TRUE(testutil::ReadFile(m_folder.NativeChild("Apps/Pos/PosClient.exe"), content));
    EXPECT_EQ(content, "client");
    // Beside the product's files: the platform's uninstaller image, as the record lists it.
    EXPECT_TRUE(testutil::ReadFile(m_folder.NativeChild("Apps/Pos/Uninstaller.exe"), content));
    // The length is given because the text ends in a zero byte, which a plain literal would lose.
    EXPECT_EQ(content, std::string("MZ\0", 3));
    InstallRecord record;
    ASSERT_TRUE(ReadInstallRecord(m_info.installFolder + "Pos", record));
    ASSERT_FALSE(record.files.empty());
    // The uninstaller image is listed after the files that came from the package, and with its
    // real size of three bytes.
    EXPECT_EQ(record.files.back().path, "Uninstaller.exe");
    EXPECT_EQ(record.files.back().size, 3u);
}

TEST_F(InstallJobTest, failed_extraction_says_so_and_a_second_attempt_can_succeed)
{
    WriteGoodPackage();
    // The product folder's place is taken by a file: unpacking fails.
    ASSERT_TRUE(testutil::MakeFolders(m_folder.Native(), "Apps"));
    ASSERT_TRUE(testutil::WriteFile(m_folder.NativeChild("Apps/Pos"), "in the way"));
    EXPECT_EQ(Run(), InstallOutcome::Failed);
    ExpectRefusal(messages::kMsgInstallFailed);

    // A chunk that does not decode gives the same message (a package without integrity sums, which
    // would have caught the damage first).
    WriteGoodPackage(-1, false);
    std::vector<uint8_t> bytes = testutil::ReadBytes(m_folder.NativeChild("setup.exe"));
    // Two steps lead to the chunk: the big-endian word at byte 80 holds the info block's offset,
    // and the block's first word holds the first chunk's offset. The vector may share its name
    // with the namespace, because a name before :: is not looked up among variables.
    const uint32_t firstChunk = bytes::ReadBE32(bytes.data() + bytes::ReadBE32(bytes.data() + 80));
    bytes[firstChunk + 12] ^= 0xFF;
    bytes[firstChunk + 13] ^= 0xFF;
    ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("setup.exe"), bytes));
    m_platform.events.clear();
    // A fresh folder, as the file in the way still stands in Apps and would make this run fail
    // before it showed anything about decoding.
    m_info.installFolder = m_folder.Ansi() + "Other\\";
    m_info.installing = true;
    EXPECT_EQ(Run(), InstallOutcome::Undecodable);
    ExpectRefusal(messages::kMsgInstallFailed);

    WriteGoodPackage();
    m_info.installing = true;
    // The folder is still Other, so whatever the undecodable attempt left there must not hinder
    // this one.
    EXPECT_EQ(Run(), InstallOutcome::Installed);
}

TEST_F(InstallJobTest, flipped_byte_in_any_chunk_is_a_damaged_installer_and_nothing_is_written)
{
    pack::RecordStreamBuilder streams[3];
    std::vector<std::vector<uint8_t>> chunks;
    for (int i = 0; i < 3; ++i) {
        // Each chunk carries a complete stream of its own, from the product folder's entry to the
        // end mark.
        streams[i].AddDirectory("");
        const std::string content = testutil::NoisyBytes(3000, uint32_t(i));
        streams[i].AddFile("/file" + std::to_string(i), reinterpret_cast<const uint8_t*>(content.data()), content.size());
        streams[i].End();
        chunks.push_back(testutil::MakeChunk(streams[i].Bytes(), { .level = 1 }));
    }
    pack::PackageParts parts = testutil::SimpleParts(chunks);
    // The background lies between the stub and the chunks, so a chunk's position has to count
    // both.
    parts.background = testutil::Bytes("BM background bytes");
    for (const auto& stream : streams)
        parts.totalUnpacked += int32_t(stream.Bytes().size());
    ASSERT_TRUE(testutil::WritePackageFile(m_folder.NativeChild("setup.exe"), parts));
    const std::vector<uint8_t> good = testutil::ReadBytes(m_folder.NativeChild("setup.exe"));
    const size_t firstChunk = parts.stub.size() + parts.background.size();

    // The first, a middle and the last byte of every chunk, and one of the sums themselves.
    std::vector<size_t> flips;
    size_t start = firstChunk;
    for (const auto& chunk : chunks) {
        // The chunks lie back to back, so `start` moves on by each one's length. Three places in
        // each of three chunks, and the sum added below, make ten damaged packages.
        flips.insert(flips.end(), { start, start + chunk.size() / 2, start + chunk.size() - 1 });
        start += chunk.size();
    }
    const size_t infoOffset = bytes::ReadBE32(good.data() + 80);
    flips.push_back(good.size() - 11 - 8); // a chunk's sum, inside the extension at the info block's end
    for (size_t flip : flips) {
        std::vector<uint8_t> bytes = good;
        // A CRC-32 notices every single-bit change, so no flip inside a chunk can slip through by
        // chance. The tenth flip leaves the chunks whole and makes the stored sum disagree.
        bytes[flip] ^= 0x01;
        ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("setup.exe"), bytes));
        m_platform.events.clear();
        m_platform.notes.clear();
        m_info.installing = true;
        EXPECT_EQ(Run(), InstallOutcome::Damaged) << flip;
        ExpectRefusal(messages::kMsgDamaged);
        EXPECT_FALSE(files::IsDirectory((m_info.installFolder + "Pos").c_str())) << flip;
        // Not even the chosen folder exists, so all the sums are compared before the first folder
        // is made. Checking each chunk just before unpacking it would leave files behind when a
        // later one is bad.
        EXPECT_FALSE(files::IsDirectory(m_info.installFolder.c_str())) << flip;
    }
    // The info block begins before the file's last 11 bytes, the layout that the position of the
    // flipped sum is counted from.
    EXPECT_GT(good.size() - 11, infoOffset);

    // The untouched bytes install, so the refusals above came from the flips alone.
    ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("setup.exe"), good));
    m_platform.notes.clear();
    m_info.installing = true;
    EXPECT_EQ(Run(), InstallOutcome::Installed);
    EXPECT_EQ(m_platform.notes, (std::vector<std::string> {
                                    "chunk 1 of 3: " + std::to_string(chunks[0].size()) + " bytes, CRC-32 ok",
                                    "chunk 2 of 3: " + std::to_string(chunks[1].size()) + " bytes, CRC-32 ok",
                                    "chunk 3 of 3: " + std::to_string(chunks[2].size()) + " bytes, CRC-32 ok",
                                }));
}

TEST_F(InstallJobTest, damaged_installer_is_told_as_such_before_the_later_refusals_and_its_unpacking)
{
    // The sums are checked beside the unpacking: whatever fails after them, a damaged installer
    // is what the user hears of, and the folders the unpacking made on its way are gone again.
    WriteGoodPackage();
    std::vector<uint8_t> bytes = testutil::ReadBytes(m_folder.NativeChild("setup.exe"));
    const uint32_t firstChunk = bytes::ReadBE32(bytes.data() + bytes::ReadBE32(bytes.data() + 80));
    bytes[firstChunk + 12] ^= 0xFF;
    ASSERT_TRUE(testutil::WriteBytes(m_folder.NativeChild("setup.exe"), bytes));

    // A file where the product folder goes (the unpacking is not even started).
    ASSERT_TRUE(testutil::MakeFolders(m_folder.Native(), "Apps"));
    ASSERT_TRUE(testutil::WriteFile(m_folder.NativeChild("Apps/Pos"), "in the way"));
    EXPECT_EQ(Run(), InstallOutcome::Damaged);
    ExpectRefusal(messages::kMsgDamaged);

    // A chosen folder two levels below any that exists: the chunk does not decode.
    m_info.installFolder = m_folder.Ansi() + "New\\Deeper\\";
    m_info.installing = true;
    m_platform.events.clear();
    EXPECT_EQ(Run(), InstallOutcome::Damaged);
    ExpectRefusal(messages::kMsgDamaged);
    EXPECT_FALSE(files::IsDirectory((m_folder.Ansi() + "New").c_str()));
}

TEST(MissingFolders, lists_the_folders_still_to_make_on_the_way_deepest_first)
{
    testutil::ScratchFolder scratch;
    ASSERT_TRUE(testutil::MakeFolders(scratch.Native(), "Have"));
    const std::string base = scratch.Ansi();
    // "\x95\x5C" is one GBK character whose second byte is a backslash: no folder ends inside it.
    const struct {
        std::string folder;
        std::vector<std::string> missing;
    } cases[] = {
        { base + "Have\\", {} },
        { base + "Have", {} },
        { base + "Have\\New\\", { base + "Have\\New" } },
        { base + "A\\B\\C", { base + "A\\B\\C", base + "A\\B", base + "A" } },
        { base + "A\x95\x5C\\B\\", { base + "A\x95\x5C\\B", base + "A\x95\x5C" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MissingFolders(c.folder), c.missing) << c.folder;
}

TEST_F(InstallJobTest, package_without_integrity_sums_still_installs)
{
    WriteGoodPackage(-1, false);
    EXPECT_EQ(Run(), InstallOutcome::Installed);
    // One note says that the package has no sums and one speaks for its only chunk. The chunk's
    // size is left out of the comparison, which looks at the text on either side of it.
    ASSERT_EQ(m_platform.notes.size(), 2u);
    EXPECT_NE(m_platform.notes[0].find("without integrity sums"), std::string::npos);
    EXPECT_EQ(m_platform.notes[1].rfind("chunk 1 of 1: ", 0), 0u);
    EXPECT_NE(m_platform.notes[1].find(" bytes, not checked"), std::string::npos);
}
