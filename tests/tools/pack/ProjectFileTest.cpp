/*
 * Checks how a TOML project file becomes options of the packer. Parse writes the file into a
 * scratch folder, ExpandProjectFile rewrites the argument list in place with what the file holds,
 * and ParseCommandLine fills m_line, which the tests then read. The tests cover paths taken from
 * the file's folder, arguments that win over the file, the wording of errors, and an argument list
 * that names no project file.
 */
#include "tools/pack/ProjectFile.h"

#include "common/NativeFiles.h"
#include "package/InfoBlock.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"
#include "tools/pack/CommandLine.h"

#include <gtest/gtest.h>

using package::InfoText;

namespace {

// gtest makes a new fixture for each test, so the folder and m_line start fresh there. Several
// Parse calls within one test share both, and each call overwrites the project file.
class ProjectFileTest : public ::testing::Test {
protected:
    // Writes the project file below <scratch>/release/ and parses `before`, --project FILE, `after`.
    bool Parse(const std::string& toml, std::vector<std::string> before, std::vector<std::string> after,
               std::string& error)
    {
        // The file lies one level below the scratch folder, so a path wrongly taken from the
        // scratch folder or the working directory does not match InRelease.
        EXPECT_TRUE(testutil::MakeFolders(m_folder.Native(), "release"));
        EXPECT_TRUE(testutil::WriteFile(File(), toml));
        // The option sits between the two lists, so a test can put its own arguments on either
        // side of the file's.
        std::vector<std::string> args = std::move(before);
        args.push_back("--project");
        args.push_back(File());
        args.insert(args.end(), after.begin(), after.end());
        // Parsing runs only if the expansion worked, so `error` comes from the first step that
        // failed.
        return pack::ExpandProjectFile(args, error) && pack::ParseCommandLine(args, m_line, error);
    }

    std::string File() const { return m_folder.NativeChild("release/setup.toml"); }
    // The form a relative path from the project file should have once it is expanded.
    std::string InRelease(const std::string& name) const { return files::JoinNative(m_folder.NativeChild("release"), name); }
    const std::string& Text(InfoText which) const { return m_line.writer.texts[static_cast<int>(which)]; }

    testutil::ScratchFolder m_folder;
    pack::CommandLine m_line;
};

// Stub, output and product are relative and the background is absolute, to show both ways of
// treating a path. There is no server name, and the licence key uses the spelling that differs
// from the option's.
const char kProject[] = R"(# The shop's installer
product-name = "收银系统"
product-version = "1.10.10"
publisher = "某某科技"
license-url = "https://example.com/licence"
stub = "build/installer.exe"
output = "dist/setup.exe"
background = "/art/background.png"
product = "product"
chunks = 8
dict = "64K"
level = 5
follow-links = true
no-start-server = true
end-marker = false
sign-command = "osslsigncode sign -in {} -out {}.signed && mv {}.signed {}"
)";

} // namespace

TEST_F(ProjectFileTest, the_file_gives_the_options_with_paths_from_its_folder)
{
    std::string error;
    ASSERT_TRUE(Parse(kProject, {}, {}, error)) << error;
    const pack::WriterOptions& w = m_line.writer;
    EXPECT_EQ(m_line.command, pack::Command::Pack);
    EXPECT_EQ(Text(InfoText::ProductName), "收银系统");
    // The file gives no server name, so this one has to come from the product name with 服务器 added.
    EXPECT_EQ(Text(InfoText::ServerName), "收银系统服务器");
    EXPECT_EQ(Text(InfoText::Version), "1.10.10");
    EXPECT_EQ(Text(InfoText::Publisher), "某某科技");
    EXPECT_EQ(Text(InfoText::LicenceUrl), "https://example.com/licence");
    EXPECT_EQ(w.stubPath, InRelease("build/installer.exe"));
    EXPECT_EQ(w.outputPath, InRelease("dist/setup.exe"));
    EXPECT_EQ(w.backgroundPath, "/art/background.png"); // absolute: as it stands
    EXPECT_EQ(w.productFolder, InRelease("product"));
    EXPECT_EQ(w.chunkCount, 8u);
    // The K in "64K" counts 1024 bytes: 64 * 1024 = 65536.
    EXPECT_EQ(w.lzma.dictionarySize, 64u * 1024);
    EXPECT_EQ(w.lzma.level, 5);
    EXPECT_TRUE(w.followLinks);
    EXPECT_FALSE(w.lzma.endMarker);
    // The equality also proves that no-start-server took its flag away: only the shortcut flag is
    // left.
    EXPECT_EQ(w.postInstallFlags, package::kFlagServerDesktopShortcut);
    // The braces and the && must come through unchanged; neither this file format nor the parser
    // may fill them in or split the command.
    EXPECT_EQ(w.signCommand, "osslsigncode sign -in {} -out {}.signed && mv {}.signed {}");
}

TEST_F(ProjectFileTest, the_command_line_overrides_the_file)
{
    std::string error;
    // --chunk-size replaces the file's chunks (they exclude each other), --licence-url its other
    // spelling, the folder argument the file's product folder.
    ASSERT_TRUE(Parse(kProject, { "--product-name", "Other", "-o", "other.exe" },
                      { "--chunk-size=1M", "--licence-url", "http://other/", "elsewhere" }, error))
        << error;
    const pack::WriterOptions& w = m_line.writer;
    EXPECT_EQ(Text(InfoText::ProductName), "Other");
    EXPECT_EQ(Text(InfoText::LicenceUrl), "http://other/");
    EXPECT_EQ(w.outputPath, "other.exe"); // from where the command runs, not the file's folder
    EXPECT_EQ(w.productFolder, "elsewhere");
    // Zero shows that chunks = 8 from the file was dropped; were it kept, it would clash with the
    // chunk size.
    EXPECT_EQ(w.chunkCount, 0u);
    EXPECT_EQ(w.chunkBytes, 1u << 20);
    EXPECT_EQ(w.stubPath, InRelease("build/installer.exe")); // the rest still from the file
}

TEST_F(ProjectFileTest, mistakes_are_named_with_their_line)
{
    const struct {
        const char* what;
        std::string toml;
        std::string message; // after "<file>:"
    } cases[] = {
        { "unknown key", "product-name = \"P\"\n\nproduct-folder = \"x\"\n", "3: unknown key \"product-folder\"" },
        { "text for a number", "chunks = \"8\"\n", "1: chunks takes a whole number, not a text" },
        { "decimal for a number", "stub = \"s\"\nlevel = 1.5\n", "2: level takes a whole number, not a decimal number" },
        { "bare version", "product-version = 1.10\n", "1: product-version takes a text in quotes, not a decimal number" },
        { "number for a switch", "follow-links = 1\n", "1: follow-links takes true or false, not a whole number" },
        { "array for a path", "stub = [\"a\", \"b\"]\n", "1: stub takes a path in quotes, not an array" },
        { "table", "[output]\nname = \"x\"\n", "1: output takes a path in quotes, not a table" },
        { "value out of range", "\nlevel = 12\n", "2: --level takes a number from 0 to 9, not \"12\"" },
        { "size that is none", "dict = \"lots\"\n", "1: --dict takes a size" },
        { "TOML that does not parse", "product-name = \"P\"\nchunks = = 3\n", "2: " },
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.toml, {}, {}, error)) << c.what;
        // rfind from position 0 can match only at the start, so this compares a prefix. That lets
        // a case leave the end of the message open, as "2: " does for the parser's own words.
        EXPECT_EQ(error.rfind(File() + ":" + c.message, 0), 0u) << c.what << ": " << error;
    }
    // A file that cannot be read has no line to name, so the message gives just the path.
    std::vector<std::string> args = { "--project", m_folder.NativeChild("none.toml") };
    std::string error;
    EXPECT_FALSE(pack::ExpandProjectFile(args, error));
    EXPECT_EQ(error, "cannot read the project file " + m_folder.NativeChild("none.toml"));
    // Both spellings count towards the limit of one, and the message is about the repetition, not
    // about reading either file.
    args = { "--project=a.toml", "--project", "b.toml" };
    EXPECT_FALSE(pack::ExpandProjectFile(args, error));
    EXPECT_EQ(error, "--project can be given once");
    // The option is the last argument, so no file name follows it.
    args = { "--project" };
    EXPECT_FALSE(pack::ExpandProjectFile(args, error));
    EXPECT_EQ(error, "--project needs a value");
}

TEST(ProjectFile, arguments_without_a_project_come_back_as_they_are)
{
    // After "--" the word --project is a plain argument. Were it taken as the option, the call
    // would fail for want of a value.
    std::vector<std::string> args = { "--list", "setup.exe", "--", "--project" };
    const std::vector<std::string> before = args;
    std::string error;
    ASSERT_TRUE(pack::ExpandProjectFile(args, error)) << error;
    EXPECT_EQ(args, before);
}
