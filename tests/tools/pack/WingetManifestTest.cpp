/*
 * Checks the hashing, identifier and command-line rules behind a winget manifest. Published
 * digests pin the hash, also for input fed in uneven pieces. The identifier tests cover both
 * deriving a default from publisher and product name and judging a given identifier. The last test
 * sends whole argument lists through the parser, where the derived identifier and the refusals
 * meet.
 */
#include "tools/pack/Sha256.h"
#include "tools/pack/WingetManifest.h"

#include "tools/pack/CommandLine.h"

#include <gtest/gtest.h>

namespace {

std::string HashOf(const std::string& text)
{
    pack::Sha256 hash;
    hash.Add(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return hash.HexDigest();
}

} // namespace

TEST(Sha256, digests_match_the_standards_examples)
{
    EXPECT_EQ(HashOf(""), "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
    EXPECT_EQ(HashOf("abc"), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    // Two blocks, the length falling into the second.
    EXPECT_EQ(HashOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1");
    // Added piece by piece across block boundaries: the same as at once.
    pack::Sha256 pieces;
    const std::string million(1000000, 'a');
    // 999 is no multiple of 64, so the pieces end at shifting places within the 64-byte blocks.
    // After 1001 full pieces a single byte is left, which std::min picks out.
    for (size_t at = 0; at < million.size(); at += 999)
        pieces.Add(reinterpret_cast<const uint8_t*>(million.data()) + at, std::min<size_t>(999, million.size() - at));
    EXPECT_EQ(pieces.HexDigest(), "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0");
}

TEST(WingetManifest, identifiers_are_what_winget_accepts)
{
    // Blanks and dots inside a name are dropped, so "v1.2" becomes "v12" and the one dot left
    // separates publisher from product.
    EXPECT_EQ(pack::DefaultWingetIdentifier("某某 科技", "收银系统 v1.2"), "某某科技.收银系统v12");
    EXPECT_EQ(pack::DefaultWingetIdentifier("", "a/b:c"), "Vendor.abc");
    const struct {
        const char* identifier;
        bool accepted;
    } cases[] = {
        { "Vendor.Product", true },  { "某某科技.收银系统", true }, { "Product", false },
        { "a.b.c.d.e.f.g.h", true }, { "a.b.c.d.e.f.g.h.i", false }, { "Vendor..Product", false },
        { "Vendor.Pro duct", false }, { "Vendor.Pro/duct", false },
        { "Vendor.abcdefghijklmnopqrstuvwxyz0123456", false }, // 33 characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(pack::IsWingetIdentifier(c.identifier), c.accepted) << c.identifier;
}

TEST(WingetManifest, the_command_line_asks_for_what_a_manifest_needs)
{
    // The fixed options satisfy the parser apart from the manifest, so a refusal comes from args.
    // The calls share one error string, so it must be checked before the next parse.
    const auto parse = [](std::vector<std::string> args, std::string& error) {
        pack::CommandLine out;
        std::vector<std::string> all = { "--product-name", "收银", "--publisher", "某某", "--stub", "s.exe", "-o",
                                         "setup.exe" };
        all.insert(all.end(), args.begin(), args.end());
        all.push_back("product");
        return pack::ParseCommandLine(all, out, error) ? out.wingetIdentifier : std::string("refused");
    };
    std::string error;
    EXPECT_EQ(parse({ "--winget", "out", "--winget-url", "https://x/setup.exe", "--product-version", "1.0" }, error),
              "某某.收银");
    EXPECT_EQ(parse({ "--winget", "out", "--product-version", "1.0" }, error), "refused");
    EXPECT_NE(error.find("--winget-url"), std::string::npos);
    EXPECT_EQ(parse({ "--winget", "out", "--winget-url", "https://x/" }, error), "refused");
    EXPECT_NE(error.find("--product-version"), std::string::npos);
    EXPECT_EQ(parse({ "--winget-url", "https://x/" }, error), "refused");
    // Everything a manifest needs is given here; "One" is refused because an identifier takes at
    // least two parts.
    EXPECT_EQ(parse({ "--winget", "out", "--winget-url", "u", "--product-version", "1", "--winget-id", "One" }, error),
              "refused");
}
