// The installer's command line as a deployment tool writes it: faults anywhere on the line, the
// folder of /D= and the log of /LOG=.
#include "install/InstallFolder.h"
#include "install/InstallerCommandLine.h"
#include "install/Messages.h"
#include "install/SilentInstall.h"

#include "common/TextEncoding.h"
#include "tests/install/RecordingInstallPlatform.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Every order of the switches, the folder last as it must be.
std::vector<std::string> EveryOrder(std::vector<std::string> switches, const std::string& last)
{
    std::vector<std::string> lines;
    // next_permutation steps upwards from the order it is given and stops after the highest, so an
    // unsorted start would miss the orders below it.
    std::sort(switches.begin(), switches.end());
    // The loop body runs before the first step, which keeps the sorted order itself. Four
    // different switches give 24 lines.
    do {
        std::string line;
        for (const std::string& s : switches)
            line += s + " ";
        // The folder goes last because an unquoted /D= takes the rest of the line, blanks
        // included; a switch after it would become part of the folder.
        lines.push_back(line + last);
    } while (std::next_permutation(switches.begin(), switches.end()));
    return lines;
}

} // namespace

TEST(InstallerCommandLine, a_fault_anywhere_still_leaves_silent_and_the_log_in_force)
{
    const struct {
        const char* fault;
        const char* error;
    } faults[] = {
        { "/X", "unknown switch \"/X\"" },
        { "/ROLE=bogus", "main or secondary, not \"bogus\"" },
        { "/LOG=", "/LOG= needs a file" },
    };
    for (const auto& f : faults) {
        // Three faults in 24 orders each make 72 lines. A parser that stopped at the fault would
        // miss /S or the log in those orders where they come later.
        for (const std::string& line : EveryOrder({ f.fault, "/S", "/LOG=C:\\logs\\till.log", "/NOLAUNCH" },
                                                  "/D=C:\\sw")) {
            // Fresh for every line, so a value left from the line before cannot pass for one that
            // was parsed.
            InstallerOptions options;
            std::string error;
            EXPECT_FALSE(ParseInstallerCommandLine(line, options, error)) << line;
            EXPECT_TRUE(options.silent) << line;
            EXPECT_TRUE(options.launchNothing) << line;
            // The options keep the folder as it was typed, without a closing backslash;
            // FolderFromCommandLine is what brings it into normal form.
            EXPECT_EQ(options.folder, "C:\\sw") << line;
            // With this fault the line holds two log switches, one of them empty, and which one
            // counts is left open here.
            if (std::string(f.fault) != "/LOG=") {
                EXPECT_EQ(options.logPath, "C:\\logs\\till.log") << line;
            }
            EXPECT_NE(error.find(f.error), std::string::npos) << line << ": " << error;
        }
    }
    // Two faults: the first one on the line is told.
    InstallerOptions options;
    // The role is wrong too, but whoever reads the message gets the fault that stands first on the
    // line.
    std::string error;
    EXPECT_FALSE(ParseInstallerCommandLine("/Y /ROLE=bogus /S", options, error));
    EXPECT_EQ(error, "unknown switch \"/Y\"");
    EXPECT_TRUE(options.silent);
}

TEST(InstallerCommandLine, folder_must_be_a_full_folder_on_a_drive)
{
    // C:\x\..\y is accepted although it holds a step up, because it still names a full folder once
    // resolved. In the last line the quotes enclose the whole switch, not just the folder.
    const struct {
        const char* line;
        const char* error; // empty: taken
    } cases[] = {
        { "/S /D=.\\rel", "not a full folder on a drive" },
        { "/S /D=..\\rel", "not a full folder on a drive" },
        { "/S /D=rel", "not a full folder on a drive" },
        { "/S /D=\\rel", "not a full folder on a drive" },
        { "/S /D=C:rel", "not a full folder on a drive" },
        { "/S /D=\\\\server\\share\\Shop", "not a full folder on a drive" },
        { "/S /D=C:\\a|b", "a name of dots or blanks only" },
        { "/S /D=C:\\...\\b", "a name of dots or blanks only" },
        { "/S /D=C:\\x\\..\\y", "" },
        { "/S \"/D=C:\\My Shop\\.\\Till 3.\"", "" },
    };
    for (const auto& c : cases) {
        InstallerOptions options;
        std::string error;
        EXPECT_EQ(ParseInstallerCommandLine(c.line, options, error), *c.error == '\0') << c.line;
        // An empty expected text is found at position 0 of any string, so for accepted lines only
        // the return value above decides.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.line << ": " << error;
        EXPECT_TRUE(options.silent) << c.line;
    }
    // The same folders as in the accepted lines, now resolved: steps and single dots are gone, the
    // dot at the end of a name is dropped and a backslash closes the path. A relative folder gives
    // an empty text.
    EXPECT_EQ(FolderFromCommandLine("C:\\x\\..\\y"), "C:\\y\\");
    EXPECT_EQ(FolderFromCommandLine("C:\\My Shop\\.\\Till 3."), "C:\\My Shop\\Till 3\\");
    EXPECT_EQ(FolderFromCommandLine(".\\rel"), "");
}

// The platform hands the line over in UTF-16: what GBK holds comes through as GBK bytes, a folder
// with anything else is marked for the installer's refusal (exit code 5), a log file with it is a
// bad line, and the reasons never show the marker itself.
TEST(InstallerCommandLine, characters_gbk_cannot_hold_are_marked_and_refused_where_they_stand)
{
    const std::string line = CommandLineFromUtf16(u"\"C:\\下载\\setup.exe\" /S /D=D:\\收银 한국");
    // Each Chinese character becomes two GBK bytes, while each of the two Korean ones becomes a
    // single 0x1A. The blank before them stays part of the folder.
    EXPECT_EQ(line, "\"C:\\\xCF\xC2\xD4\xD8\\setup.exe\" /S /D=D:\\\xCA\xD5\xD2\xF8 \x1A\x1A");

    // ArgumentsOf takes off the quoted program path first; the parser expects switches only. The
    // line counts as well formed, and the folder's characters are reported by a flag instead of an
    // error.
    InstallerOptions options;
    std::string error;
    ASSERT_TRUE(ParseInstallerCommandLine(ArgumentsOf(line), options, error)) << error;
    EXPECT_TRUE(options.silent);
    EXPECT_TRUE(options.folderNotInGbk);
    std::string utf8;
    // The message is built in GBK and converted for comparison. Each marker shows as a question
    // mark, so two of them stand where the Korean characters were.
    ASSERT_TRUE(text::GbkToUtf8(FolderNotInGbkMessage(options.folder), utf8));
    EXPECT_EQ(utf8, "安装路径D:\\收银 ??中有安装程序不支持的字符,请重新选择安装路径");

    // The same options object is used again, so the flag set by the line before has to be cleared
    // by parsing and not just left alone.
    ASSERT_TRUE(ParseInstallerCommandLine(CommandLineFromUtf16(u"/D=D:\\收银"), options, error));
    EXPECT_FALSE(options.folderNotInGbk);

    EXPECT_FALSE(ParseInstallerCommandLine(CommandLineFromUtf16(u"/S /LOG=C:\\日志\\한.log"), options, error));
    EXPECT_TRUE(options.silent);
    // The path inside the reason is still GBK, with a question mark in place of the marker.
    EXPECT_NE(error.find("/LOG= file \"C:\\\xC8\xD5\xD6\xBE\\?.log\""), std::string::npos) << error;
    EXPECT_FALSE(ParseInstallerCommandLine(CommandLineFromUtf16(u"/ROLE=한"), options, error));
    // The offending value is quoted in the reason for a bad role too, so the marker has to be
    // replaced there as well.
    EXPECT_EQ(error.find(kNotInGbk), std::string::npos) << error;
}

TEST(InstallerCommandLine, usage_names_the_full_folder_and_the_exit_codes)
{
    // Only the phrases a deployment script's author depends on are pinned, which leaves the rest
    // of the wording free to change.
    const std::string usage = kInstallerUsage;
    EXPECT_NE(usage.find("a full folder on a drive"), std::string::npos);
    EXPECT_NE(usage.find("1 bad command line (also a log that cannot be created)"), std::string::npos);
    EXPECT_NE(usage.find("or the folder's drive is missing"), std::string::npos);
}

TEST(InstallLog, missing_folders_of_the_log_are_created_and_a_refusal_names_its_cause)
{
    testutil::ScratchFolder folder;
    InstallLog log;
    // Neither logs nor "till 3" exists yet, so two levels have to be made. The function passed in
    // supplies the time stamp, and a fixed "T" makes the lines predictable.
    ASSERT_TRUE(log.Open(folder.Ansi() + "logs\\till 3\\setup.log", [] { return std::string("T"); }));
    log.Line("written");
    std::string text;
    // The log is still open while the file is read: a line has to reach the file by the time Line
    // returns, so that an installer that dies later leaves its log behind.
    ASSERT_TRUE(testutil::ReadFile(folder.NativeChild("logs/till 3/setup.log"), text));
    EXPECT_EQ(text, "T written\n");
    EXPECT_TRUE(log.OpenFailure().empty());

    // A file stands where the log's folder belongs.
    ASSERT_TRUE(testutil::WriteFile(folder.NativeChild("taken"), "a file"));
    InstallLog refused;
    EXPECT_FALSE(refused.Open(folder.Ansi() + "taken\\deeper\\setup.log"));
    // The reason names the folder that could not be made, "taken", and not the deeper one that was
    // asked for. Just the start is compared, because the system's own error text follows.
    EXPECT_EQ(refused.OpenFailure().rfind("creating the folder " + folder.Ansi() + "taken: ", 0), 0u)
        << refused.OpenFailure();
    EXPECT_NE(refused.OpenFailure().find("(error "), std::string::npos) << refused.OpenFailure();
}

TEST(SilentInstall, a_missing_drive_has_its_own_message_and_exit_code_before_anything_runs)
{
    testutil::ScratchFolder folder;
    InstallerOptions options;
    std::string error;
    // On Linux only Z: exists, as under Wine's default prefix the drives that were never given.
    ASSERT_TRUE(ParseInstallerCommandLine("/S /D=Q:\\Shop", options, error)) << error;
    InstallLog log;
    ASSERT_TRUE(log.Open(folder.Ansi() + "install.log", [] { return std::string("T"); }));
    testutil::RecordingInstallPlatform platform;
    PackageInfo info;
    info.productName = "Pos";
    // The drive is looked at before the install job starts, so this run needs no package, and the
    // platform is never asked for anything.
    EXPECT_EQ(RunSilentInstall(options, info, platform, log), kExitNotWritten);
    EXPECT_TRUE(platform.events.empty()); // no running-program check, no free space, no package

    std::string expected;
    // The message takes the whole folder but names only its root, Q:\. It is GBK in memory and
    // UTF-8 in the log, hence the conversion before the search.
    ASSERT_TRUE(text::GbkToUtf8(DriveMissingMessage("Q:\\Shop\\"), expected));
    EXPECT_EQ(expected, "磁盘Q:\\不存在,请插入磁盘或重新选择安装路径");
    std::string text;
    ASSERT_TRUE(testutil::ReadFile(folder.NativeChild("install.log"), text));
    EXPECT_NE(text.find("T failure: " + expected + "\n"), std::string::npos) << text;
    // The log closes with the result in words and the number of the exit code, so the cause can be
    // read without knowing what 5 stands for.
    EXPECT_NE(text.find("T result: the folder's drive is missing, exit code 5\n"), std::string::npos) << text;
}
