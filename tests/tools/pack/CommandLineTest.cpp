/*
 * Turns argument lists into a CommandLine with ParseCommandLine and checks what comes out: the
 * chosen command, the writer's options and paths, or a refusal with its reason. Base() builds a
 * packing command that parses as it stands, and tests add their own options to it, so a result can
 * be traced to those options. Commands that work on a finished installer are spelled out in full.
 * Accepted lines are checked field by field, refused ones by a part of the error text.
 */
#include "tools/pack/CommandLine.h"

#include "package/InfoBlock.h"

#include <gtest/gtest.h>

using package::InfoText;
using pack::CommandLine;
using pack::ParseCommandLine;

namespace {

// The extra arguments go in before the product folder, which is the positional argument at the
// end. An extra option that takes a value must bring it along, or "product" would be the next word
// after it.
std::vector<std::string> Base(std::vector<std::string> extra = {})
{
    std::vector<std::string> args = { "--product-name", "收银", "--stub", "stub.exe", "-o", "setup.exe" };
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("product");
    return args;
}

} // namespace

TEST(CommandLine, names_default_from_the_product_name)
{
    CommandLine line;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(Base(), line, error)) << error;
    const auto text = [&](InfoText t) { return line.writer.texts[static_cast<int>(t)]; };
    EXPECT_EQ(text(InfoText::DisplayName), "收银");
    EXPECT_EQ(text(InfoText::ClientName), "收银");
    // The server's name is the product name with 服务器 added; the display and client names take the
    // product name unchanged.
    EXPECT_EQ(text(InfoText::ServerName), "收银服务器");
    // Both bits are set by default: 1 for the server's shortcut and 2 for starting the server, as
    // the switches that clear them show further down.
    EXPECT_EQ(line.writer.postInstallFlags, 3);
    EXPECT_EQ(line.writer.lzma.lc, 6);
    EXPECT_EQ(line.writer.lzma.dictionarySize, 2u << 20);
    EXPECT_EQ(line.writer.productFolder, "product");
}

TEST(CommandLine, options_set_their_values)
{
    CommandLine line;
    std::string error;
    // Almost every value here differs from the default, so an option that was read but not stored
    // would show. The sizes carry a unit: 8M becomes 8 << 20, which is 8388608 bytes.
    ASSERT_TRUE(ParseCommandLine(Base({ "--server-name", "S", "--flags", "0", "--chunk-size", "8M", "--dict", "1M", "--lc",
                                        "3", "--lp", "1", "--pb", "0", "--level", "5", "--end-marker", "--threads", "2",
                                        "--background", "bg.bmp", "-q" }),
                                  line, error))
        << error;
    EXPECT_EQ(line.writer.texts[static_cast<int>(InfoText::ServerName)], "S");
    // Zero has to count as a given value; taken for "not set" it would leave the default of 3.
    EXPECT_EQ(line.writer.postInstallFlags, 0);
    EXPECT_EQ(line.writer.chunkBytes, 8u << 20);
    EXPECT_EQ(line.writer.lzma.dictionarySize, 1u << 20);
    EXPECT_EQ(line.writer.lzma.lc, 3);
    EXPECT_EQ(line.writer.lzma.lp, 1);
    EXPECT_EQ(line.writer.lzma.pb, 0);
    EXPECT_EQ(line.writer.lzma.level, 5);
    EXPECT_TRUE(line.writer.lzma.endMarker);
    EXPECT_EQ(line.writer.threads, 2u);
    EXPECT_EQ(line.writer.backgroundPath, "bg.bmp");
    EXPECT_TRUE(line.quiet);
}

TEST(CommandLine, nonsense_is_refused_with_a_reason)
{
    // Each list is a whole command line, and the reason is a part of the message it must give.
    // Where Base() is used the rest of the line is valid, so only the extra arguments can cause
    // the refusal. The numbers lie just past their range, as 9 for 0 to 8 and 255 for 1 to 254.
    // Device names are refused in any letter case and also with an extension.
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        { { "--stub", "s", "-o", "o", "dir" }, "--product-name is required" },
        { Base({ "--bogus" }), "unknown option --bogus" },
        { Base({ "--lc", "9" }), "--lc takes a number from 0 to 8" },
        { Base({ "--chunks", "255" }), "--chunks takes a number from 1 to 254" },
        { Base({ "--flags", "4" }), "--flags takes a number from 0 to 3" },
        { Base({ "--dict", "lots" }), "--dict takes a size" },
        { Base({ "--chunks", "2", "--chunk-size", "1M" }), "not both" },
        { Base({ "--client-name", "a\\b" }), "cannot be a Windows file name" },
        { Base({ "--server-name", "x." }), "cannot be a Windows file name" },
        { Base({ "--client-name", "Com3.exe" }), "cannot be a Windows file name" },
        { Base({ "--client-name", "nul" }), "cannot be a Windows file name" },
        { Base({ "--client-name", "COM0" }), "cannot be a Windows file name" },
        { Base({ "--sign-command", "signtool sign setup.exe" }), "--sign-command must name the installer as {}" },
        { Base({ "--client-name", "lpt0.exe" }), "cannot be a Windows file name" },
        { Base({ "--server-name", "CONIN$" }), "cannot be a Windows file name" },
        { Base({ "--server-name", "conout$.exe" }), "cannot be a Windows file name" },
        { { "--product-name", "..", "--stub", "s", "-o", "o", "dir" }, "cannot be a Windows file name" },
        { { "--product-name", "P", "--stub", "s", "-o", "o" }, "no product folder given" },
        { { "--list" }, "--list takes one installer file" },
        { { "--extract", "setup.exe" }, "--extract takes an installer file and a folder" },
        { { "--product-name" }, "--product-name needs a value" },
        { Base({ "--end-marker=yes" }), "--end-marker takes no value" },
        { Base({ "--level=" }), "--level takes a number" },
        { { "--list", "--level", "5", "setup.exe" }, "--level does not apply to --list" },
        { { "--verify", "setup.exe", "-o", "x.exe" }, "-o does not apply to --verify" },
        { { "--extract", "setup.exe", "out", "--no-start-server" }, "--no-start-server does not apply to --extract" },
        { { "--list", "-q", "setup.exe" }, "-q does not apply to --list" },
        { { "--list", "--verify", "setup.exe" }, "cannot be combined" },
        { { "--verify" }, "--verify takes one installer file" },
        { Base({ "--version", "1.10.10" }), "the product's version text is --product-version" },
    };
    for (const auto& c : cases) {
        // A new CommandLine for each case keeps values from the case before out of the parse.
        CommandLine line;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.args, line, error)) << c.reason;
        // Searching for a part of the message leaves the words around it free to change.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(CommandLine, list_and_extract_take_their_files)
{
    CommandLine line;
    std::string error;
    // Extracting needs neither a product name nor a stub; those are demanded only when packing.
    ASSERT_TRUE(ParseCommandLine({ "--extract", "setup.exe", "out" }, line, error));
    EXPECT_EQ(line.command, pack::Command::Extract);
    EXPECT_EQ(line.installerPath, "setup.exe");
    EXPECT_EQ(line.extractFolder, "out");
    // The same CommandLine is parsed into again, so the command left by --extract has to be
    // replaced.
    ASSERT_TRUE(ParseCommandLine({ "--help" }, line, error));
    EXPECT_EQ(line.command, pack::Command::Help);
}

TEST(CommandLine, values_after_equals_and_positional_arguments_after_double_dash)
{
    CommandLine line;
    std::string error;
    // Only the first equals sign separates name and value, so --output=a=b.exe gives "a=b.exe".
    // After the bare double dash an argument is positional even if it starts with dashes, which is
    // how --odd-folder becomes the product folder.
    ASSERT_TRUE(ParseCommandLine({ "--product-name=收银", "--stub=stub.exe", "--output=a=b.exe", "--level=3",
                                   "--product-version", "2.1", "--", "--odd-folder" },
                                 line, error))
        << error;
    EXPECT_EQ(line.writer.texts[static_cast<int>(InfoText::ProductName)], "收银");
    EXPECT_EQ(line.writer.outputPath, "a=b.exe");
    EXPECT_EQ(line.writer.lzma.level, 3);
    EXPECT_EQ(line.writer.texts[static_cast<int>(InfoText::Version)], "2.1");
    EXPECT_EQ(line.writer.productFolder, "--odd-folder");
}

// The switches are applied to the final flags, not at the place where they stand. With
// --no-start-server before --flags 3, the result is 3 without bit 2, so 1; handling the arguments
// strictly from left to right would give 3.
TEST(CommandLine, flag_switches_clear_their_bit_whatever_the_order)
{
    const struct {
        std::vector<std::string> extra;
        int32_t flags;
    } cases[] = {
        { {}, 3 },
        { { "--no-server-shortcut" }, 2 },
        { { "--no-start-server" }, 1 },
        { { "--no-start-server", "--flags", "3" }, 1 },
        { { "--no-server-shortcut", "--no-start-server" }, 0 },
    };
    for (const auto& c : cases) {
        CommandLine line;
        std::string error;
        ASSERT_TRUE(ParseCommandLine(Base(c.extra), line, error)) << error;
        EXPECT_EQ(line.writer.postInstallFlags, c.flags) << c.extra.size();
    }
}

TEST(CommandLine, version_verify_and_quiet_extract)
{
    CommandLine line;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({ "--version" }, line, error));
    EXPECT_EQ(line.command, pack::Command::Version);
    ASSERT_TRUE(ParseCommandLine({ "--verify", "setup.exe" }, line, error)) << error;
    EXPECT_EQ(line.command, pack::Command::Verify);
    EXPECT_EQ(line.installerPath, "setup.exe");
    // -q may stand before the command it belongs to. Whether it applies can therefore be decided
    // only once the command is known: --extract takes it, --list refuses it.
    ASSERT_TRUE(ParseCommandLine({ "-q", "--extract", "setup.exe", "out" }, line, error)) << error;
    EXPECT_TRUE(line.quiet);
}
