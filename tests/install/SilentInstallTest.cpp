// The silent mode's portable parts: the installer's command line, the install log and the silent
// runner over the recording platform with real package files.
#include "install/SilentInstall.h"

#include "common/TextEncoding.h"
#include "install/Messages.h"
#include "tests/install/RecordingInstallPlatform.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"
#include "tools/pack/RecordStreamBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

// The line ends are dropped, and a newline at the very end adds no empty line, so back() is the
// last line written.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Compares whole lines, timestamp included; a part of a line does not count as found.
bool HasLine(const std::vector<std::string>& lines, const std::string& wanted)
{
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

} // namespace

// Without switches the result is a main point, not silent, with no folder and no log. A folder may
// hold spaces without quotes because /D= runs to the end of the line; blanks at that end are cut,
// as in "Till 3  ", and quotes around the value or around the whole switch are removed.
TEST(InstallerCommandLine, switches_in_any_case_and_the_folder_to_the_end_of_the_line)
{
    struct Case {
        const char* line;
        bool silent, usage, mainPoint, launch, nothing;
        const char* folder;
        const char* log;
    } cases[] = {
        { "", false, false, true, false, false, "", "" },
        { "/S", true, false, true, false, false, "", "" },
        { "/s /role=SECONDARY", true, false, false, false, false, "", "" },
        { "  /S /Role=Main /D=C:\\My Shop\\Till 3  ", true, false, true, false, false, "C:\\My Shop\\Till 3", "" },
        { "/S /d=D:\\a /S", true, false, true, false, false, "D:\\a /S", "" }, // /D= takes all that follows
        { "/LOG=\"C:\\logs\\till 3.log\" /S /LAUNCH", true, false, true, true, false, "", "C:\\logs\\till 3.log" },
        { "\"/log=C:\\a b.log\" /nolaunch", false, false, true, false, true, "", "C:\\a b.log" },
        { "/?", false, true, true, false, false, "", "" },
        // As programs that start us with an argument vector quote it, and as users may quote it.
        { "/S \"/D=C:\\My Shop\\Till 3\"", true, false, true, false, false, "C:\\My Shop\\Till 3", "" },
        { "/S /D=\"C:\\My Shop\" ", true, false, true, false, false, "C:\\My Shop", "" },
    };
    for (const Case& c : cases) {
        InstallerOptions options;
        std::string error;
        // The assertion carries the parser's own error text, so a refused line shows its reason at
        // once.
        ASSERT_TRUE(ParseInstallerCommandLine(c.line, options, error)) << c.line << ": " << error;
        EXPECT_EQ(options.silent, c.silent) << c.line;
        EXPECT_EQ(options.showUsage, c.usage) << c.line;
        EXPECT_EQ(options.mainPoint, c.mainPoint) << c.line;
        EXPECT_EQ(options.launchClient, c.launch) << c.line;
        EXPECT_EQ(options.launchNothing, c.nothing) << c.line;
        EXPECT_EQ(options.folder, c.folder) << c.line;
        EXPECT_EQ(options.logPath, c.log) << c.line;
    }
}

// The error column holds only a part of the expected text. A known switch in the wrong form, such
// as /ROLE without a value or /S=1 with one, counts as unknown, while an empty value gets a
// message of its own; "/D=   " is empty too, since its blanks are cut.
TEST(InstallerCommandLine, unknown_switches_and_bad_values_are_refused_with_the_log_kept)
{
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        { "/S /X", "unknown switch \"/X\"" },     { "/Silent", "unknown switch" },
        { "/S=1", "unknown switch" },             { "-S", "unknown switch" },
        { "setup", "unknown switch" },            { "/ROLE=till", "main or secondary" },
        { "/ROLE", "unknown switch" },            { "/LOG=", "needs a file" },
        { "/D=", "needs a folder" },              { "/D=   ", "needs a folder" },
        { "\"/D=\"", "needs a folder" },
        { "/LAUNCH /NOLAUNCH", "cannot be given together" },
    };
    for (const auto& c : cases) {
        InstallerOptions options;
        std::string error;
        EXPECT_FALSE(ParseInstallerCommandLine(c.line, options, error)) << c.line;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.line << ": " << error;
    }
    // The log path has to survive a refusal further along the line, so that the caller still has a
    // log to name the error in.
    InstallerOptions options;
    std::string error;
    EXPECT_FALSE(ParseInstallerCommandLine("/LOG=C:\\x.log /bogus", options, error));
    EXPECT_EQ(options.logPath, "C:\\x.log");
}

// Blanks inside the quotes belong to the program name, so "Down loads" does not end it; the blank
// after the name is not part of the arguments.
TEST(InstallerCommandLine, arguments_follow_the_quoted_or_plain_program_name)
{
    EXPECT_EQ(ArgumentsOf("\"C:\\Down loads\\setup.exe\" /S /D=C:\\x"), "/S /D=C:\\x");
    EXPECT_EQ(ArgumentsOf("setup.exe /S"), "/S");
    EXPECT_EQ(ArgumentsOf("setup.exe"), "");
    EXPECT_EQ(ArgumentsOf("\"setup.exe\""), "");
}

TEST(InstallLog, appends_timestamped_utf8_lines)
{
    testutil::ScratchFolder folder;
    const std::string path = folder.Ansi() + "install.log";
    // The second pass opens the same file with a new log object and must add to it: six lines are
    // expected, the first three unchanged. The clock passed to Open is fixed, so the lines can be
    // compared in full.
    for (int run = 0; run < 2; ++run) {
        InstallLog log;
        ASSERT_TRUE(log.Open(path, [] { return std::string("2026-12-18 21:53:07"); }));
        log.Line("start " + std::to_string(run));
        log.AnsiLine("product: ", "\xCA\xD5\xD2\xF8"); // 收银 in GBK
        // A line break inside a text becomes a blank, which keeps one entry on one line for
        // whoever reads the log line by line.
        log.Line("two\nlines");
    }
    std::string text;
    ASSERT_TRUE(testutil::ReadFile(folder.NativeChild("install.log"), text));
    EXPECT_EQ(Lines(text), (std::vector<std::string> {
                               "2026-12-18 21:53:07 start 0",
                               "2026-12-18 21:53:07 product: 收银",
                               "2026-12-18 21:53:07 two lines",
                               "2026-12-18 21:53:07 start 1",
                               "2026-12-18 21:53:07 product: 收银",
                               "2026-12-18 21:53:07 two lines",
                           }));
    // The real clock can only be checked by its shape: "2026-12-18 21:53:07" has 19 characters,
    // with '-' at index 4 and ':' at index 13.
    const std::string stamp = InstallLog::LocalTimestamp();
    EXPECT_EQ(stamp.size(), 19u);
    EXPECT_EQ(stamp[4], '-');
    EXPECT_EQ(stamp[13], ':');

    // A file where the log's folder belongs: the folder cannot be made.
    ASSERT_TRUE(testutil::WriteFile(folder.NativeChild("taken"), "a file"));
    InstallLog nowhere;
    EXPECT_FALSE(nowhere.Open(folder.Ansi() + "taken\\install.log"));
    nowhere.Line("dropped"); // a log that could not be opened takes lines and writes nothing
}

namespace {

// Runs the silent installer on a small real package in a scratch folder, with the recording
// platform in place of Windows. A test sets fields of m_platform or m_info, calls Run with a
// command line, then looks at the exit code, the recorded events, the log and the files on disk.
class SilentInstallTest : public ::testing::Test {
public:
    // Also called by hand between the cases of the failure test, so it has to work more than once
    // in one folder. It refills the texts and the package but does not reset the other platform
    // fields or the recorded events.
    void SetUp() override
    {
        m_info.displayName = "Pos Setup";
        m_info.productName = "Pos";
        m_info.clientName = "PosClient";
        m_info.serverName = "PosServer";
        m_info.uninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pos";
        m_info.version = "2.0";
        m_platform.packagePath = m_folder.Ansi() + "setup.exe";
        // Names in the stream are relative to the product's folder: "/PosServer.exe" ends up as
        // Pos\PosServer.exe below the chosen folder.
        pack::RecordStreamBuilder stream;
        stream.AddDirectory("");
        for (const char* name : { "/PosClient.exe", "/PosServer.exe" })
            stream.AddFile(name, reinterpret_cast<const uint8_t*>("program"), 7);
        stream.End();
        // The whole stream goes into a single chunk, which is why a test can expect exactly one
        // "chunk 1 of 1" line.
        pack::PackageParts parts = testutil::SimpleParts({ testutil::MakeChunk(stream.Bytes(), { .level = 1 }) });
        // The package states its unpacked size itself, so it is taken from the finished stream,
        // after End().
        parts.totalUnpacked = int32_t(stream.Bytes().size());
        ASSERT_TRUE(testutil::WritePackageFile(m_folder.NativeChild("setup.exe"), parts));
    }

    // Parses the line as the installer would and returns the exit code. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    int Run(const std::string& commandLine)
    {
        InstallerOptions options;
        std::string error;
        EXPECT_TRUE(ParseInstallerCommandLine(commandLine, options, error)) << error;
        InstallLog log;
        // The fixed stamp "T" makes log lines predictable. Open appends, so a second Run in one
        // test adds to the same install.log.
        EXPECT_TRUE(log.Open(m_folder.Ansi() + "install.log", [] { return std::string("T"); }));
        ::testing::internal::CaptureStdout();
        // What the run prints to the console is captured and dropped, to keep it out of the test
        // output.
        const int code = RunSilentInstall(options, m_info, m_platform, log);
        ::testing::internal::GetCapturedStdout();
        return code;
    }

    std::vector<std::string> LogLines()
    {
        std::string text;
        testutil::ReadFile(m_folder.NativeChild("install.log"), text);
        return Lines(text);
    }

    std::vector<std::string> Events(const char* prefix)
    {
        std::vector<std::string> found;
        for (const std::string& e : m_platform.events) {
            // rfind from position 0 can match only at the start, so "open" in the middle of an
            // event is not picked up.
            if (e.rfind(prefix, 0) == 0)
                found.push_back(e);
        }
        return found;
    }

    testutil::ScratchFolder m_folder;
    testutil::RecordingInstallPlatform m_platform;
    // Filled in place, as the record cannot be copied. The role and folder that a run writes into
    // it stay there for the next run.
    PackageInfo m_info;
};

} // namespace

TEST_F(SilentInstallTest, installs_into_the_given_folder_logs_every_step_and_starts_only_the_server)
{
    const std::string folder = m_folder.Ansi() + "My Shop";
    // /D= has to stand last, because it would swallow any switch after it; the blank in "My Shop"
    // needs no quotes.
    EXPECT_EQ(Run("/S /D=" + folder), kExitInstalled);
    const std::string product = folder + "\\Pos\\";
    std::string content;
    EXPECT_TRUE(testutil::ReadFile(m_folder.NativeChild("My Shop/Pos/PosServer.exe"), content));
    // The command line's choices reach the record: the role is main by default, and the folder
    // gains its closing backslash.
    EXPECT_TRUE(m_info.mainPoint);
    EXPECT_EQ(m_info.installFolder, folder + "\\");
    // No message box, the process is not ended, and the client is not started.
    EXPECT_TRUE(Events("message").empty());
    EXPECT_TRUE(Events("exit").empty());
    EXPECT_EQ(Events("open"), std::vector<std::string> { "open " + product + "PosServer.exe in " + product + " show 1" });

    const std::vector<std::string> log = LogLines();
    // Stops the test on a short log, before log[0] and back() are read.
    ASSERT_GE(log.size(), 10u);
    EXPECT_EQ(log[0], "T start: silent install by C:\\Downloads\\setup.exe");
    for (const char* line : { "T display name: Pos Setup", "T product: Pos", "T version: 2.0",
                                     "T role: main", "T result: installed, exit code 0" })
        EXPECT_TRUE(HasLine(log, line)) << line;
    EXPECT_TRUE(HasLine(log, "T folder: " + folder + "\\"));
    EXPECT_TRUE(HasLine(log, "T started: " + product + "PosServer.exe"));
    EXPECT_TRUE(HasLine(log, "T not started (silent install): " + product + "PosClient.exe"));
    // Only the start of the line is compared, since the text after the colon is not fixed here.
    // Exactly one match also shows that the chunk is not logged twice.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find("T chunk 1 of 1: ") == 0; }), 1);
    EXPECT_EQ(log.back(), "T result: installed, exit code 0");
}

// With neither switch only the server starts, as the test above shows. /LAUNCH adds the client,
// /NOLAUNCH holds back both, and a secondary point starts no server even with /LAUNCH.
TEST_F(SilentInstallTest, launch_switches_and_role_decide_what_starts)
{
    const struct {
        const char* switches;
        bool client, server;
    } cases[] = {
        { "/S /LAUNCH", true, true },
        { "/S /NOLAUNCH", false, false },
        { "/S /LAUNCH /ROLE=secondary", true, false },
    };
    int n = 0;
    for (const auto& c : cases) {
        // The platform lives through all cases, so starts recorded by the case before would
        // otherwise be counted again.
        m_platform.events.clear();
        // A folder for each case (f0, f1, f2), so that none installs over the files of another.
        const std::string folder = m_folder.Ansi() + "f" + std::to_string(n++);
        EXPECT_EQ(Run(std::string(c.switches) + " /D=" + folder), kExitInstalled) << c.switches;
        const std::vector<std::string> opened = Events("open");
        const auto started = [&](const char* program) {
            return std::any_of(opened.begin(), opened.end(),
                               [&](const std::string& e) { return e.find(program) != std::string::npos; });
        };
        EXPECT_EQ(started("PosClient.exe"), c.client) << c.switches;
        EXPECT_EQ(started("PosServer.exe"), c.server) << c.switches;
    }
}

// With no /D= on the line, the folder read back from the uninstall entry is used and completed
// with a backslash.
TEST_F(SilentInstallTest, default_folder_is_the_earlier_installation)
{
    m_platform.installLocation = m_folder.Ansi() + "Earlier";
    EXPECT_EQ(Run("/S"), kExitInstalled);
    EXPECT_EQ(m_info.installFolder, m_folder.Ansi() + "Earlier\\");
}

TEST_F(SilentInstallTest, each_failure_gives_its_exit_code_and_the_windows_text_in_the_log)
{
    // prepare is a plain function pointer, so its lambdas cannot capture anything and get the
    // fixture as an argument. The messages are GBK, as a window would show them. 179 MiB is just
    // below the 180M that the installer asks for.
    struct Case {
        const char* what;
        void (*prepare)(SilentInstallTest&);
        int code;
        std::string message;
    } cases[] = {
        { "client running",
          [](SilentInstallTest& t) { t.m_platform.processes = { { "C:\\Old\\Pos\\PosClient.exe" } }; },
          kExitProgramRunning, "PosClient\xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0" },
        { "disk too small", [](SilentInstallTest& t) { t.m_platform.freeBytes = 179ull << 20; }, kExitDiskTooSmall,
          "179M" },
        { "damaged", [](SilentInstallTest& t) { t.m_platform.packagePath += ".missing"; }, kExitDamaged,
          messages::kMsgDamaged },
        { "unwritable",
          [](SilentInstallTest& t) { testutil::WriteFile(t.m_folder.NativeChild("x"), "a file, not a folder"); },
          kExitNotWritten, messages::kMsgInstallFailed },
    };
    for (const Case& c : cases) {
        SetUp();
        // Has to come after SetUp, which would otherwise overwrite the changed packagePath of the
        // "damaged" case.
        c.prepare(*this);
        // The log is appended to, so the old one is removed; otherwise find_if could stop at the
        // failure line of an earlier case.
        std::remove(m_folder.NativeChild("install.log").c_str());
        // All cases share the target x. The last one puts a plain file there, which works only
        // while no earlier case has left a folder of that name.
        EXPECT_EQ(Run("/S /D=" + m_folder.Ansi() + "x"), c.code) << c.what;
        EXPECT_TRUE(Events("message").empty()) << c.what;
        const std::vector<std::string> log = LogLines();
        const auto failure = std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("T failure: ", 0) == 0; });
        ASSERT_NE(failure, log.end()) << c.what;
        std::string utf8;
        // The log is UTF-8, so the GBK text has to be converted before it can be found in the
        // line.
        ASSERT_TRUE(text::GbkToUtf8(c.message, utf8));
        EXPECT_NE(failure->find(utf8), std::string::npos) << c.what << ": " << *failure;
        const std::string ending = ", exit code " + std::to_string(c.code);
        EXPECT_EQ(log.back().rfind("T result: ", 0), 0u) << c.what;
        EXPECT_EQ(log.back().substr(log.back().size() - ending.size()), ending) << c.what;
        // A new platform drops what the case changed, such as the running program or the small
        // disk, along with its events.
        m_platform = testutil::RecordingInstallPlatform {};
        m_platform.packagePath = m_folder.Ansi() + "setup.exe";
    }
}

// The numbers are written out instead of the kExit names, so that changing a constant fails here:
// scripts see only the number. Some outcomes share one: any running program gives 3, and a damaged
// or undecodable package gives 2.
TEST(SilentInstall, every_outcome_has_its_exit_code)
{
    EXPECT_EQ(ExitCodeFor(InstallOutcome::Installed), 0);
    EXPECT_EQ(ExitCodeFor(InstallOutcome::Damaged), 2);
    EXPECT_EQ(ExitCodeFor(InstallOutcome::Undecodable), 2);
    EXPECT_EQ(ExitCodeFor(InstallOutcome::ServerRunning), 3);
    EXPECT_EQ(ExitCodeFor(InstallOutcome::ClientRunning), 3);
    EXPECT_EQ(ExitCodeFor(InstallOutcome::BothRunning), 3);
    EXPECT_EQ(ExitCodeFor(InstallOutcome::DiskTooSmall), 4);
    EXPECT_EQ(ExitCodeFor(InstallOutcome::Failed), 5);
}

// Two runs on one record and one log: the first fails for lack of space, the second succeeds.
// Unlike a silent run, this one shows a message box, ends the process itself and starts both
// programs.
TEST_F(SilentInstallTest, window_mode_logs_and_still_shows_its_boxes_and_ends_the_process)
{
    InstallLog log;
    ASSERT_TRUE(log.Open(m_folder.Ansi() + "install.log", [] { return std::string("T"); }));
    // 1 MiB, which appears as "1M" in the expected failure text, next to the required "180M".
    m_platform.freeBytes = 1ull << 20;
    m_info.installFolder = m_folder.Ansi() + "w\\";
    m_info.mainPoint = true;
    m_info.installing = true;
    EXPECT_EQ(RunLoggedInstallJob(m_info, m_platform, log), InstallOutcome::DiskTooSmall);
    EXPECT_EQ(Events("message").size(), 1u); // the window's box still shows

    m_platform.freeBytes = 10ull << 30;
    // The record is used a second time, so the flag is set again to start from the same state as
    // the first run.
    m_info.installing = true;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunLoggedInstallJob(m_info, m_platform, log), InstallOutcome::Installed);
    ::testing::internal::GetCapturedStdout();
    // The events of both runs are still in the list, so a single "exit 0" also shows that the
    // failed run did not end the process.
    EXPECT_EQ(Events("exit"), std::vector<std::string> { "exit 0" }); // and the process ends
    EXPECT_EQ(Events("open").size(), 2u);                             // with both programs started

    const std::vector<std::string> lines = LogLines();
    // The literal is cut before "1M" and "180M" because a hex escape takes in all hex digits that
    // follow: "\xBA" directly followed by 180M would be read as one number too large for a char.
    EXPECT_TRUE(HasLine(lines, "T failure: \xE6\x89\x80\xE9\x80\x89\xE7\xA3\x81\xE7\x9B\x98\xE7\xA9\xBA\xE9\x97\xB4\xE4\xB8\x8D"
                               "\xE8\xB6\xB3,\xE7\xA3\x81\xE7\x9B\x98\xE5\x8F\xAF\xE7\x94\xA8\xE7\xA9\xBA\xE9\x97\xB4\xE4\xB8\xBA"
                               "1M,\xE5\xAE\x89\xE8\xA3\x85\xE6\x89\x80\xE9\x9C\x80\xE6\x9C\x80\xE5\xB0\x91\xE7\xA9\xBA\xE9\x97"
                               "\xB4\xE4\xB8\xBA" "180M"));
    // In window mode a failure does not end the process, so the line gives the code only as what
    // silent mode would return; a success is logged as in silent mode.
    EXPECT_TRUE(HasLine(lines, "T result: not enough free space (exit code 4 in silent mode); the window stays open"));
    EXPECT_EQ(lines.back(), "T result: installed, exit code 0");
}
