// Why a folder or file could not be written: the platform's own error, its cause and what was
// being done, carried from the file writer through the unpacker into the extraction's outcome.
// Real refusals only: a file another program holds, a full device, a folder the system refuses.
#include "common/OutputFile.h"
#include "package/ChunkExtractor.h"
#include "package/PackageFile.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"
#include "tools/pack/RecordStreamBuilder.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

namespace {

// Extraction requires a sink, but these tests look at the failure report and not at progress.
class NullSink final : public package::ProgressSink {
public:
    void Advance(int32_t) override {}
};

// Holds a file the way a running program holds its executable: on Windows an open handle that
// shares nothing, on Linux a process running the file (writing it then fails as "text busy").
class HeldFile {
public:
    // The file must exist beforehand on Windows, where it is opened without sharing. On Linux its
    // content is replaced by a copy of the sleep program, as a file has to be executable to be
    // run.
    explicit HeldFile(const std::string& native)
    {
#ifdef _WIN32
        m_handle = ::CreateFileA(native.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
#else
        std::string program;
        testutil::ReadFile("/bin/sleep", program);
        testutil::WriteFile(native, program);
        ::chmod(native.c_str(), 0755);
        // The child becomes the held program. If it cannot be started, _exit ends the child at
        // once without running the test program's own cleanup a second time.
        m_child = ::fork();
        if (m_child == 0) {
            ::execl(native.c_str(), "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::usleep(200000); // until the child runs the file
#endif
    }
    ~HeldFile()
    {
#ifdef _WIN32
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
#else
        // The check matters: with -1, left by a failed fork, kill would signal every process it
        // may reach. Waiting after the kill collects the child, so the file is free again before
        // the scratch folder goes away.
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
#endif
    }
    // A copy would close the handle or kill the process a second time.
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

private:
#ifdef _WIN32
    HANDLE m_handle = INVALID_HANDLE_VALUE;
#else
    pid_t m_child = -1;
#endif
};

class UnpackFailure : public ::testing::Test {
protected:
    // An installer of one chunk holding the product folder's records, extracted below `target`.
    package::ExtractOutcome Extract(const std::string& basePath, const std::vector<std::string>& files)
    {
        // The chunk opens with the product folder's record and then holds a 7-byte file for each
        // name. No other folder is made, so the names have to lie directly in the product folder
        // to succeed.
        pack::RecordStreamBuilder stream;
        stream.AddDirectory("");
        for (const std::string& name : files)
            stream.AddFile(name, reinterpret_cast<const uint8_t*>("program"), 7);
        stream.End();
        pack::PackageParts parts = testutil::SimpleParts({ testutil::MakeChunk(stream.Bytes(), { .level = 1 }) });
        parts.totalUnpacked = int32_t(stream.Bytes().size());
        EXPECT_TRUE(testutil::WritePackageFile(m_folder.NativeChild("setup.exe"), parts));
        std::unique_ptr<package::PackageFile> package = package::PackageFile::Open((m_folder.Ansi() + "setup.exe").c_str());
        EXPECT_TRUE(package);
        // ASSERT macros return without a value and cannot be used in a function with a result. The
        // failure is recorded by the EXPECT above, and the default outcome spares the null pointer
        // below.
        if (!package)
            return {};
        NullSink sink;
        ::testing::internal::CaptureStdout();
        package::ExtractOutcome outcome = package::ExtractChunks(*package, basePath.c_str(), true, sink, { 2 });
        ::testing::internal::GetCapturedStdout();
        return outcome;
    }

    testutil::ScratchFolder m_folder;
};

TEST_F(UnpackFailure, a_held_file_is_told_apart_with_its_path_and_the_platforms_error)
{
    ASSERT_TRUE(testutil::MakeFolders(m_folder.Native(), "P"));
    ASSERT_TRUE(testutil::WriteFile(m_folder.NativeChild("P/Client.exe"), "old"));
    // Has to exist before Extract and lives until the end of the test. Being a local, it lets go
    // of the file before the fixture's folder is destroyed.
    HeldFile held(m_folder.NativeChild("P/Client.exe"));
    const package::ExtractOutcome outcome = Extract(m_folder.Ansi() + "P\\", { "/Client.exe" });
    EXPECT_EQ(outcome.code, package::kExtractUnpackFailed);
    EXPECT_EQ(outcome.failedPath, m_folder.Ansi() + "P/Client.exe"); // names are joined as stored
    EXPECT_EQ(outcome.failedCause, package::FailureCause::Held);
#ifdef _WIN32
    EXPECT_EQ(outcome.failedError, uint32_t(ERROR_SHARING_VIOLATION));
#else
    EXPECT_EQ(outcome.failedError, uint32_t(ETXTBSY));
#endif
    // rfind with position 0 yields 0 just when the text starts with the prefix. What follows is
    // the error number, which differs between platforms.
    EXPECT_EQ(outcome.failedReason.rfind("creating the file: the file is in use by another program (error ", 0), 0u)
        << outcome.failedReason;
}

TEST_F(UnpackFailure, a_folder_the_system_refuses_is_access_denied)
{
    // The kernel's own folder takes no new folders, not even from the superuser.
    const package::ExtractOutcome outcome = Extract("Z:\\sys\\PosUnpackFailure\\", { "/Client.exe" });
    EXPECT_EQ(outcome.code, package::kExtractUnpackFailed);
    // The folder is reported without the trailing separator of the base path.
    EXPECT_EQ(outcome.failedPath, "Z:\\sys\\PosUnpackFailure");
    EXPECT_EQ(outcome.failedCause, package::FailureCause::AccessDenied);
    // The number differs by platform, so it is just required to be set. The cause is what callers
    // can compare.
    EXPECT_NE(outcome.failedError, 0u);
    EXPECT_EQ(outcome.failedReason.rfind("creating the folder: access is denied (error ", 0), 0u) << outcome.failedReason;
}

TEST_F(UnpackFailure, a_file_in_the_way_of_a_folder_and_a_damaged_name_say_so_without_a_platform_error)
{
    // A plain file takes the product folder's name. The unpacker detects this itself, so there is
    // no system error to pass on and the number stays 0.
    ASSERT_TRUE(testutil::WriteFile(m_folder.NativeChild("P"), "a file"));
    package::ExtractOutcome outcome = Extract(m_folder.Ansi() + "P\\", { "/Client.exe" });
    EXPECT_EQ(outcome.failedPath, m_folder.Ansi() + "P");
    EXPECT_EQ(outcome.failedCause, package::FailureCause::Other);
    EXPECT_EQ(outcome.failedError, 0u);
    EXPECT_EQ(outcome.failedReason, "creating the folder: a file of that name is in the way");

    // Uses Q because the file P is still in the way. Here the name is refused before it is joined,
    // so the failed path is the record's own name and not a path on the disk.
    outcome = Extract(m_folder.Ansi() + "Q\\", { "/../outside.exe" });
    EXPECT_EQ(outcome.code, package::kExtractUnpackFailed);
    EXPECT_EQ(outcome.failedPath, "/../outside.exe");
    EXPECT_EQ(outcome.failedReason.rfind("joining the record's name: ", 0), 0u) << outcome.failedReason;
}

TEST(OutputFileFailure, a_full_device_is_disk_full)
{
    // Linux's device that is always full, reached as Wine reaches it too.
    files::OutputFile file;
    ASSERT_TRUE(file.Create("Z:\\dev\\full"));
    const std::vector<uint8_t> bytes(4096, 1);
    // The error may surface in Write or, if the bytes are buffered, not until Close, so either one
    // may fail. After a failed Write, Close is not called, and Failure() keeps the reason for the
    // checks below.
    EXPECT_FALSE(file.Write(bytes.data(), bytes.size()) && file.Close());
    EXPECT_EQ(file.Failure().cause, files::FailureCause::DiskFull) << file.Failure().text;
    EXPECT_EQ(file.Failure().text.rfind("the disk is full (error ", 0), 0u) << file.Failure().text;
}

TEST(OutputFileFailure, platform_codes_map_to_their_causes)
{
#ifdef _WIN32
    const struct {
        uint32_t code;
        files::FailureCause cause;
    } cases[] = { { ERROR_SHARING_VIOLATION, files::FailureCause::Held },
                  { ERROR_LOCK_VIOLATION, files::FailureCause::Held },
                  { ERROR_DISK_FULL, files::FailureCause::DiskFull },
                  { ERROR_HANDLE_DISK_FULL, files::FailureCause::DiskFull },
                  { ERROR_ACCESS_DENIED, files::FailureCause::AccessDenied },
                  { ERROR_PATH_NOT_FOUND, files::FailureCause::Other } };
#else
    // Several codes share one cause, such as a full disk and an exceeded quota. ENOENT stands for
    // the codes without a cause of their own, which fall back to Other.
    const struct {
        uint32_t code;
        files::FailureCause cause;
    } cases[] = { { ETXTBSY, files::FailureCause::Held },       { ENOSPC, files::FailureCause::DiskFull },
                  { EDQUOT, files::FailureCause::DiskFull },    { EACCES, files::FailureCause::AccessDenied },
                  { EROFS, files::FailureCause::AccessDenied }, { ENOENT, files::FailureCause::Other } };
#endif
    for (const auto& c : cases) {
        const files::SystemError error = files::SystemErrorFromCode(c.code);
        EXPECT_EQ(error.cause, c.cause) << c.code;
        const std::string ending = "(error " + std::to_string(c.code) + ")";
        // Asks for some text before the "(error N)" ending, and also keeps the subtraction in the
        // next check from wrapping around on a short text.
        ASSERT_GT(error.text.size(), ending.size() + 1) << error.text;
        EXPECT_EQ(error.text.substr(error.text.size() - ending.size()), ending);
        // Windows ends its system messages with a line break, which must be removed for the reason
        // to stay on one line.
        EXPECT_EQ(error.text.find('\n'), std::string::npos);
    }
}

} // namespace
