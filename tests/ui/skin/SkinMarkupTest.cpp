/*
 * Exercises the skin parser from raw text to navigable tree. Text enters as a string, a buffer
 * with a stated encoding, or a file from a folder or zip archive; CSkinMarkup converts it to GBK
 * where the encoding calls for it, parses it and hands out CSkinNode values that walk children,
 * siblings and attributes. A load that fails leaves no root, just a message and, for parse errors,
 * the place in the text. The helpers below search and count through the same public node calls, so
 * the tests do not depend on how elements are stored.
 */
#include "ui/skin/CSkinMarkup.h"
#include "ui/skin/ZipReader.h"

#include "common/TextEncoding.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using SkinUI::CSkinMarkup;
using SkinUI::CSkinNode;
using SkinUI::SkinFileSource;
using SkinUI::SkinTextEncoding;

namespace {

// Expected values are written as UTF-8 literals, while the parser returns GBK, so they pass
// through here before a comparison. A failed conversion is recorded as a test failure but does not
// stop the test.
std::string Gbk(const char* utf8)
{
    std::string out;
    EXPECT_TRUE(text::Utf8ToGbk(utf8, out)) << utf8;
    return out;
}

// Both folders end in a slash because file names are appended to them directly.
std::string DataFolder() { return std::string(POS_TEST_DATA) + "/"; }
std::string GeneratedFolder() { return std::string(POS_GENERATED_DATA) + "/"; }

// Sets the folder alone; the archive fields keep their defaults, so files are looked up on disk.
SkinFileSource FolderSource(const std::string& folder)
{
    SkinFileSource source;
    source.resourceFolder = folder.c_str();
    return source;
}

// The value of the attribute `name`, or "<missing>".
std::string Attribute(const CSkinNode& node, const char* name)
{
    // The first of several equal names wins. A node that is not valid has no attributes, so a
    // failed FindNamed shows up as "<missing>" in the comparison instead of a crash.
    for (int i = 0; i < node.AttributeCount(); ++i) {
        if (std::strcmp(node.AttributeName(i), name) == 0)
            return node.AttributeValue(i);
    }
    return "<missing>";
}

// The first element below `node` (depth first) whose `name` attribute is `wanted`.
CSkinNode FindNamed(const CSkinNode& node, const char* wanted)
{
    // Each child is tested before its own descendants, and the starting node is not tested at all.
    for (CSkinNode child = node.FirstChild(); child.IsValid(); child = child.NextSibling()) {
        if (Attribute(child, "name") == wanted)
            return child;
        const CSkinNode found = FindNamed(child, wanted);
        if (found.IsValid())
            return found;
    }
    // An invalid node means not found; callers either check IsValid or let Attribute report it.
    return CSkinNode();
}

// Counts all descendants but not the node itself, so a root with one empty child gives 1.
int CountElements(const CSkinNode& node)
{
    int count = 0;
    for (CSkinNode child = node.FirstChild(); child.IsValid(); child = child.NextSibling())
        count += 1 + CountElements(child);
    return count;
}

// Takes direct children alone, in document order, which lets a test compare one level of the tree
// at a time.
std::vector<std::string> ChildNames(const CSkinNode& node)
{
    std::vector<std::string> names;
    for (CSkinNode child = node.FirstChild(); child.IsValid(); child = child.NextSibling())
        names.emplace_back(child.Name());
    return names;
}

// Puts the byte-order mark in front and splits each unit by hand, so the result does not depend on
// the machine's own byte order. The letter A, 0x0041, becomes 00 41 in big-endian and 41 00 in
// little-endian form.
std::vector<uint8_t> Utf16Bytes(const std::u16string& units, bool bigEndian)
{
    std::vector<uint8_t> bytes = bigEndian ? std::vector<uint8_t> { 0xFE, 0xFF } : std::vector<uint8_t> { 0xFF, 0xFE };
    for (char16_t unit : units) {
        const auto high = static_cast<uint8_t>(unit >> 8);
        const auto low = static_cast<uint8_t>(unit & 0xFF);
        bytes.push_back(bigEndian ? high : low);
        bytes.push_back(bigEndian ? low : high);
    }
    return bytes;
}

} // namespace

// --- the installer's skin ---

TEST(SkinMarkup, installer_skin_reads_as_its_element_tree)
{
    CSkinMarkup markup;
    const std::string folder = DataFolder();
    ASSERT_TRUE(markup.LoadFromFile("installer-skin.xml", SkinTextEncoding::Utf8, FolderSource(folder)))
        << markup.GetLastError() << " at " << markup.GetLastErrorAt();

    const CSkinNode root = markup.Root();
    // A fatal check, because Name returns null for an invalid root and the lines below read from
    // it.
    ASSERT_TRUE(root.IsValid());
    EXPECT_STREQ(root.Name(), "Window");
    ASSERT_EQ(root.AttributeCount(), 2);
    EXPECT_STREQ(root.AttributeName(0), "size");
    EXPECT_STREQ(root.AttributeValue(0), "600,400");
    EXPECT_STREQ(root.AttributeName(1), "caption");
    EXPECT_STREQ(root.AttributeValue(1), "0,0,0,270");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string> { "Font", "Font", "Font", "VerticalLayout" }));
    // The file is loaded as UTF-8, but the value comes back in GBK.
    EXPECT_EQ(Attribute(root.FirstChild(), "name"), Gbk("微软雅黑"));
    EXPECT_FALSE(root.NextSibling().IsValid());
    // The window itself is not part of the 24.
    EXPECT_EQ(CountElements(root), 24);

    const CSkinNode main = FindNamed(root, "main");
    ASSERT_TRUE(main.IsValid());
    // Only the first level below is listed here; elements nested deeper count towards the total
    // above.
    EXPECT_EQ(ChildNames(main), (std::vector<std::string> { "HorizontalLayout", "VerticalLayout", "VerticalLayout" }));

    EXPECT_EQ(Attribute(FindNamed(root, "hide"), "bkimage"), "file='mini.png'");
    // Written with a blank before its equals sign.
    const CSkinNode before = FindNamed(root, "beforInstall");
    ASSERT_TRUE(before.IsValid());
    EXPECT_EQ(Attribute(before, "pos"), "0,235");
    EXPECT_EQ(Attribute(FindNamed(root, "onInstall"), "visible"), "false");

    const CSkinNode link = FindNamed(root, "licenceLink");
    // The angle brackets here are part of the value. They must reach the control as text and must
    // not open elements of their own.
    EXPECT_EQ(Attribute(link, "text"), Gbk("我已阅读并同意{a l}<c #ff6e00>许可协议</c>{/a}"));
    EXPECT_EQ(Attribute(link, "showhtml"), "true");
    EXPECT_EQ(Attribute(FindNamed(root, "install"), "text"), Gbk("一键安装"));

    const CSkinNode progress = FindNamed(root, "progress");
    EXPECT_STREQ(progress.Name(), "Progress");
    EXPECT_FALSE(progress.HasChildren());
    // The blank before the closing quote belongs to the value: values are not trimmed.
    EXPECT_EQ(Attribute(progress, "foreimage"), "file='green.bmp' xtiled='true' ytiled='true' ");
    // The progress bar is the last child of its parent, so the sibling chain has to end here.
    EXPECT_FALSE(progress.NextSibling().IsValid());
}

// --- values ---

TEST(SkinMarkup, values_decode_the_five_entities_and_keep_everything_else)
{
    struct Case {
        const char* written;
        const char* value;
    };
    // Decoding is a single pass. In the fourth case the first & stands for itself, the &amp; after
    // it becomes &, and the remaining amp; is plain text; a second pass would wrongly shorten the
    // result to &&. Unknown and numeric entities stay as written.
    const Case cases[] = {
        { "file=&apos;mini.png&apos;", "file='mini.png'" },
        { "&amp;&lt;&gt;&quot;&apos;", "&<>\"'" },
        { "&copy; &#65; &#x41; &", "&copy; &#65; &#x41; &" },
        { "&&amp;amp;", "&&amp;" },
        { "a<b>c</b>\r\n\td{e}", "a<b>c</b>\r\n\td{e}" },
        { "", "" },
    };
    for (const Case& c : cases) {
        // The second attribute is there to catch a decoder that loses its position: a decoded
        // value is shorter than the written one, and parsing has to go on behind the written one.
        const std::string source = std::string("<r first=\"") + c.written + "\" second=\"2\"/>";
        CSkinMarkup markup;
        ASSERT_TRUE(markup.LoadFromString(source.c_str())) << source << ": " << markup.GetLastError();
        const CSkinNode root = markup.Root();
        ASSERT_EQ(root.AttributeCount(), 2) << source;
        EXPECT_STREQ(root.AttributeValue(0), c.value) << source;
        // The blanks left behind by decoding do not hide the next attribute.
        EXPECT_STREQ(root.AttributeName(1), "second") << source;
        EXPECT_STREQ(root.AttributeValue(1), "2") << source;
    }
}

TEST(SkinMarkup, attributes_need_no_blank_between_them_and_repeat)
{
    CSkinMarkup markup;
    // A closing quote is enough to end an attribute, and blanks, tabs and line breaks are accepted
    // on both sides of the equals sign. A repeated name is kept as an entry of its own, which
    // makes four.
    ASSERT_TRUE(markup.LoadFromString("<r a=\"1\"b = \"2\"a=\"3\"\t\r\nc\t=\t\"&amp;\" ></r>"));
    const CSkinNode root = markup.Root();
    ASSERT_EQ(root.AttributeCount(), 4);
    const char* names[] = { "a", "b", "a", "c" };
    const char* values[] = { "1", "2", "3", "&" };
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(root.AttributeName(i), names[i]) << i;
        EXPECT_STREQ(root.AttributeValue(i), values[i]) << i;
    }
    char buffer[8];
    ASSERT_TRUE(root.CopyAttribute("a", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "1"); // the first of the two
    // An index past the end or below zero gives an empty string, not null, so the result can be
    // compared without a check first.
    EXPECT_STREQ(root.AttributeName(4), "");
    EXPECT_STREQ(root.AttributeValue(-1), "");
}

TEST(SkinMarkup, only_the_first_64_attributes_are_listed)
{
    std::string source = "<r";
    for (int i = 0; i < 70; ++i)
        source += " a" + std::to_string(i) + "=\"v" + std::to_string(i) + "\"";
    source += "/>";
    CSkinMarkup markup;
    // Too many attributes are no error: the document loads, and those after the 64th are left out.
    ASSERT_TRUE(markup.LoadFromString(source.c_str()));
    const CSkinNode root = markup.Root();
    ASSERT_EQ(root.AttributeCount(), 64);
    EXPECT_STREQ(root.AttributeName(63), "a63");
    EXPECT_STREQ(root.AttributeValue(63), "v63");
    EXPECT_STREQ(root.AttributeName(64), "");
    char buffer[8];
    EXPECT_TRUE(root.CopyAttribute("a63", buffer, sizeof buffer));
    // Lookup by name has the same limit as lookup by index. The attribute a64 is the 65th, as
    // numbering starts at 0.
    EXPECT_FALSE(root.CopyAttribute("a64", buffer, sizeof buffer));
}

TEST(SkinMarkup, copy_attribute_fills_the_buffer_by_whole_characters)
{
    CSkinMarkup markup;
    ASSERT_TRUE(markup.LoadFromString("<r v=\"abcdef\" w=\"a\xB1\xEDz\"/>"));
    const CSkinNode root = markup.Root();
    struct Case {
        const char* name;
        int size;
        std::string expected; // all `size` bytes
    };
    // The rest of the buffer is filled with zeros: six letters in ten bytes leave four. In the
    // value of w the double-byte character needs bytes 1 and 2, so with a size of 2 just the a is
    // copied and byte 1 becomes zero.
    const Case cases[] = {
        { "v", 10, std::string("abcdef\0\0\0\0", 10) },
        { "v", 6, "abcdef" }, // exactly full: no terminator
        { "v", 3, "abc" },
        { "w", 2, std::string("a\0", 2) }, // the double-byte character does not fit
        { "w", 3, "a\xB1\xED" },
        { "w", 0, "" },
    };
    for (const Case& c : cases) {
        char buffer[16];
        // The filler makes untouched bytes visible. The largest size used is 10, so the byte
        // checked behind it is still inside the array.
        std::memset(buffer, 'X', sizeof buffer);
        // The result says whether the attribute exists, not whether it fitted: a cut value and a
        // size of 0 both count as success.
        ASSERT_TRUE(root.CopyAttribute(c.name, buffer, c.size)) << c.name << c.size;
        // The length is given explicitly because a full buffer has no terminator to stop at.
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(c.size)), c.expected) << c.name << c.size;
        EXPECT_EQ(buffer[c.size], 'X') << "wrote past the buffer: " << c.name << c.size;
    }
    char buffer[4];
    EXPECT_FALSE(root.CopyAttribute("V", buffer, sizeof buffer)); // names are case-sensitive
    EXPECT_FALSE(root.CopyAttribute("x", buffer, sizeof buffer));
}

// Text that is not converted (a string or Local bytes) is stepped through by whole characters:
// the second byte of a double-byte character is never markup.
TEST(SkinMarkup, a_trail_byte_is_never_taken_for_markup)
{
    CSkinMarkup markup;
    ASSERT_TRUE(markup.LoadFromString("<r v=\"\x81<\x81/\x81>\xB1\xED\"/>"));
    // Each 0x81 is a lead byte that pairs with the <, / or > behind it, and all of them come back
    // unchanged.
    EXPECT_STREQ(markup.Root().AttributeValue(0), "\x81<\x81/\x81>\xB1\xED");

    // In character data, the '<' after a lead byte starts no element.
    ASSERT_TRUE(markup.LoadFromString("<r>\x81<a/></r>"));
    EXPECT_FALSE(markup.Root().HasChildren());

    // A lead byte before the closing quote takes the quote with it.
    EXPECT_FALSE(markup.LoadFromString("<r v=\"\x81\"/>"));
    // With the quote swallowed, the value runs on to the end of the text, which is why the string
    // is reported and not the tag.
    EXPECT_STREQ(markup.GetLastError(), "Error while parsing attribute string");
}

// --- structure ---

TEST(SkinMarkup, empty_elements_are_closed_by_slash_anywhere_in_the_tag)
{
    // Every form is followed by a second element. If the first were left open, b would become its
    // child instead of its sibling.
    for (const char* element : { "<a/>", "<a />", "<a\t/>", "<a x=\"1\"/>", "<a x=\"1\" />", "<a></a>", "<a>  </a >" }) {
        const std::string source = std::string("<r>") + element + "<b/></r>";
        CSkinMarkup markup;
        ASSERT_TRUE(markup.LoadFromString(source.c_str())) << source << ": " << markup.GetLastError();
        const CSkinNode a = markup.Root().FirstChild();
        EXPECT_STREQ(a.Name(), "a") << source;
        EXPECT_FALSE(a.HasChildren()) << source;
        EXPECT_STREQ(a.NextSibling().Name(), "b") << source;
        // The letter x occurs just in the forms that carry an attribute, so it tells how many to
        // expect.
        EXPECT_EQ(a.AttributeCount(), std::strchr(element, 'x') ? 1 : 0) << source;
    }
}

TEST(SkinMarkup, lenient_documents_load)
{
    struct Case {
        const char* source;
        const char* rootName;                 // null: no root element
        std::vector<std::string> rootChildren;
    };
    // Loading successfully and having a root are separate things: empty text, a lone comment or a
    // stray end tag at the start is accepted but yields no element. End tags may be missing where
    // the text ends inside the root or its direct child, but not deeper, as the test of malformed
    // documents shows.
    const Case cases[] = {
        { "<r><a/>", "r", { "a" } },                                  // the root's end tag is missing
        { "<r><a>data", "r", { "a" } },                               // so is that of a child with data
        { "<r><a>data</a>", "r", { "a" } },
        { "<r>text first<a/> </r>", "r", { "a" } },                   // data before the first child
        { "<?xml version=\"1.0\"?>\r\n<!-- c --><r><!-- x --><a/><?p?><! d -></r>", "r", { "a" } },
        { "<r/><s/>", "r", {} },                                      // a second top-level element
        { "<r/></x> rest is ignored <", "r", {} },                     // a stray end tag ends the text
        { "</x><r/>", nullptr, {} },
        { " \r\n\t<!-- only a comment --> <?pi?> ", nullptr, {} },
        { "", nullptr, {} },
        { "<!-- never closed <r/>", nullptr, {} },
        { "< r ><a></ a ></r >", "r", { "a" } },
        { "<r:x_1><_/></r:x_1>", "r:x_1", { "_" } },
    };
    for (const Case& c : cases) {
        CSkinMarkup markup;
        ASSERT_TRUE(markup.LoadFromString(c.source)) << c.source << ": " << markup.GetLastError();
        // A lenient load must not leave a message behind, or callers could not tell it from a
        // failure.
        EXPECT_STREQ(markup.GetLastError(), "") << c.source;
        const CSkinNode root = markup.Root();
        if (!c.rootName) {
            EXPECT_FALSE(root.IsValid()) << c.source;
            EXPECT_EQ(root.Name(), nullptr);
            continue;
        }
        ASSERT_TRUE(root.IsValid()) << c.source;
        EXPECT_STREQ(root.Name(), c.rootName) << c.source;
        EXPECT_EQ(ChildNames(root), c.rootChildren) << c.source;
    }
    CSkinMarkup markup;
    ASSERT_TRUE(markup.LoadFromString("<r/><s/>"));
    // The second top-level element is not dropped. It can be reached as the sibling of the root.
    EXPECT_STREQ(markup.Root().NextSibling().Name(), "s");
}

TEST(SkinMarkup, malformed_documents_fail_with_message_and_place)
{
    struct Case {
        const char* source;
        const char* error;
        const char* at;
    };
    // The place is the rest of the text from where parsing stopped. In the first case the
    // apostrophe is already consumed, so it starts at the 1. A wrong closing name is reported at
    // the name itself; one that begins correctly but runs on, such as </ab> for a, is reported at
    // its closing bracket.
    const Case cases[] = {
        { "<r a='1'/>", "Expected attribute value", "1'/>" },
        { "<r a=", "Expected attribute value", "" },
        { "<r a/>", "Error while parsing attributes", "/>" },
        { "<r a \"1\"/>", "Error while parsing attributes", "\"1\"/>" },
        { "<r a=\"1\" <", "Error while parsing attributes", "<" },
        { "<r><a/>text</r>", "Expected start tag", "text</r>" },
        { "<r><a></a>x</r>", "Expected start tag", "x</r>" },
        { "hello", "Expected start tag", "hello" },
        { "<r><a><b/>", "Expected start tag", "" },              // the text ends among a's children
        { "<r><a><b>data", "Expected end-tag start", "" },
        { "<r><a></b></r>", "Unmatched closing tag", "b></r>" },
        { "<r><a></a x></r>", "Unmatched closing tag", "></r>" },
        { "<r><ab></a></r>", "Unmatched closing tag", "a></r>" },
        { "<r><a></ab></r>", "Unmatched closing tag", "></r>" },
        { "<r a=\"1", "Error while parsing attribute string", "" },
        { "<r", "Error parsing element name", "" },
        { "<r><a", "Error parsing element name", "" },
        { "<r a=\"1\"/ >", "Expected start-tag closing", "/ >" },
        { "<r ", "Expected start-tag closing", "" },
    };
    for (const Case& c : cases) {
        CSkinMarkup markup;
        EXPECT_FALSE(markup.LoadFromString(c.source)) << c.source;
        EXPECT_STREQ(markup.GetLastError(), c.error) << c.source;
        EXPECT_STREQ(markup.GetLastErrorAt(), c.at) << c.source;
        // Elements read before the error are discarded too: there is no partial tree.
        EXPECT_FALSE(markup.Root().IsValid()) << c.source;
    }
}

TEST(SkinMarkup, the_failure_place_is_cut_to_49_bytes_of_whole_characters)
{
    CSkinMarkup markup;
    EXPECT_FALSE(markup.LoadFromString(("<r><a/>" + std::string(80, 'y')).c_str()));
    EXPECT_EQ(std::string(markup.GetLastErrorAt()), std::string(49, 'y'));
    // The 48 letters leave one byte of the 49, and the next character needs two. It is left out
    // whole, so the message does not end in half a character.
    EXPECT_FALSE(markup.LoadFromString(("<r><a/>" + std::string(48, 'y') + "\xB1\xED" + "zz").c_str()));
    EXPECT_EQ(std::string(markup.GetLastErrorAt()), std::string(48, 'y'));
}

TEST(SkinMarkup, thousands_of_elements_are_linked_in_document_order)
{
    // Enough elements to grow the table several times (500, 1250, 2375, 4062 records).
    std::string source = "<r>";
    // Together with the root this makes 6001 elements, more than the last table size named above,
    // so links have to survive each time the table grows.
    for (int i = 0; i < 3000; ++i)
        source += "<e i=\"" + std::to_string(i) + "\"><f/></e>";
    source += "</r>";
    CSkinMarkup markup;
    ASSERT_TRUE(markup.LoadFromString(source.c_str()));
    int index = 0;
    // The attribute holds the element's position, so a lost, repeated or swapped link fails at the
    // first element concerned.
    for (CSkinNode e = markup.Root().FirstChild(); e.IsValid(); e = e.NextSibling(), ++index) {
        ASSERT_EQ(Attribute(e, "i"), std::to_string(index));
        ASSERT_STREQ(e.FirstChild().Name(), "f");
    }
    // Without this check a chain that broke off early would pass, as the loop would simply end
    // sooner.
    EXPECT_EQ(index, 3000);
}

TEST(SkinMarkup, nesting_deeper_than_the_limit_fails_instead_of_exhausting_the_stack)
{
    // Builds a chain of elements, each the only child of the one before. The root counts as the
    // first level.
    const auto nested = [](int depth) {
        std::string source;
        for (int i = 0; i < depth; ++i)
            source += "<a>";
        for (int i = 0; i < depth; ++i)
            source += "</a>";
        return source;
    };
    CSkinMarkup markup;
    // The limit itself is still allowed; one level more is refused.
    EXPECT_TRUE(markup.LoadFromString(nested(CSkinMarkup::kMaxDepth).c_str())) << markup.GetLastError();
    EXPECT_FALSE(markup.LoadFromString(nested(CSkinMarkup::kMaxDepth + 1).c_str()));
    EXPECT_STREQ(markup.GetLastError(), "Elements nested too deep");
    // Far beyond the limit the answer must still be an ordinary failure, so parsing has to stop at
    // the limit instead of following the nesting down.
    EXPECT_FALSE(markup.LoadFromString(nested(100000).c_str()));
}

TEST(SkinMarkup, each_load_replaces_the_last)
{
    CSkinMarkup markup;
    ASSERT_TRUE(markup.LoadFromString("<first/>"));
    // A failed load also drops the tree of the load before it. After it there is no root, not the
    // old one.
    EXPECT_FALSE(markup.LoadFromString("<second"));
    EXPECT_FALSE(markup.Root().IsValid());
    ASSERT_TRUE(markup.LoadFromString("<third/>"));
    EXPECT_STREQ(markup.Root().Name(), "third");
    // The success just before has to erase the message of the failed load.
    EXPECT_STREQ(markup.GetLastError(), "");
    markup.Clear();
    EXPECT_FALSE(markup.Root().IsValid());
    // A default node belongs to no document, and its calls answer with an invalid node, zero or
    // false. This lets loops and searches run off the tree without checking each step.
    EXPECT_FALSE(CSkinNode().FirstChild().IsValid());
    EXPECT_EQ(CSkinNode().AttributeCount(), 0);
    char buffer[4];
    EXPECT_FALSE(CSkinNode().CopyAttribute("a", buffer, sizeof buffer));
}

// --- encodings ---

TEST(SkinMarkup, every_encoding_yields_the_same_ansi_text)
{
    const char* utf8 = "<Window title=\"收银系统\"><Text text=\"一键安装 &amp; 许可\"/></Window>";
    // The two lists run in parallel: entry i of the encodings tells how to read entry i of the
    // inputs, so both must be extended together.
    std::vector<std::vector<uint8_t>> inputs;
    std::vector<SkinTextEncoding> encodings;
    inputs.push_back(testutil::Bytes(utf8));
    encodings.push_back(SkinTextEncoding::Utf8);
    inputs.push_back(testutil::Bytes(std::string("\xEF\xBB\xBF") + utf8));
    encodings.push_back(SkinTextEncoding::Utf8);
    // The same document again as UTF-16 units; it has to be kept in step with the UTF-8 text
    // above, since one set of expected values serves both.
    const std::u16string utf16 = u"<Window title=\"收银系统\"><Text text=\"一键安装 &amp; 许可\"/></Window>";
    inputs.push_back(Utf16Bytes(utf16, false));
    encodings.push_back(SkinTextEncoding::Utf16);
    inputs.push_back(Utf16Bytes(utf16, true));
    encodings.push_back(SkinTextEncoding::Utf16);
    // Already in GBK, so this input needs no conversion and shows what the others have to arrive
    // at.
    inputs.push_back(testutil::Bytes(Gbk(utf8)));
    encodings.push_back(SkinTextEncoding::Local);

    for (size_t i = 0; i < inputs.size(); ++i) {
        CSkinMarkup markup;
        ASSERT_TRUE(markup.LoadFromBuffer(inputs[i].data(), inputs[i].size(), encodings[i]))
            << i << ": " << markup.GetLastError();
        const CSkinNode root = markup.Root();
        EXPECT_STREQ(root.Name(), "Window") << i;
        EXPECT_EQ(Attribute(root, "title"), Gbk("收银系统")) << i;
        // Entities are decoded whatever the encoding, so &amp; has become a plain & here.
        EXPECT_EQ(Attribute(root.FirstChild(), "text"), Gbk("一键安装 & 许可")) << i;
    }
}

TEST(SkinMarkup, undecodable_text_is_substituted_and_utf16_needs_its_mark)
{
    CSkinMarkup markup;
    // A byte that is no UTF-8 and a character GBK lacks (U+0E01) each become the default character.
    const std::vector<uint8_t> utf8 = testutil::Bytes("<r a=\"x\xFFy\xE0\xB8\x81z\"/>");
    ASSERT_TRUE(markup.LoadFromBuffer(utf8.data(), utf8.size(), SkinTextEncoding::Utf8));
    // One question mark stands for one character, not for one byte: the three bytes E0 B8 81 give
    // a single one, just as the lone 0xFF does.
    EXPECT_EQ(Attribute(markup.Root(), "a"), "x?y?z");
    // The same for UTF-16: a lone surrogate and the Thai character.
    const std::vector<uint8_t> utf16 = Utf16Bytes(u"<r a=\"x\xD800y\x0E01z\"/>", true);
    ASSERT_TRUE(markup.LoadFromBuffer(utf16.data(), utf16.size(), SkinTextEncoding::Utf16));
    EXPECT_EQ(Attribute(markup.Root(), "a"), "x?y?z");

    const std::vector<uint8_t> noMark = testutil::Bytes("<r/>");
    // The byte order is not guessed. Without a mark the text is refused, even though these bytes
    // would be a valid document in another encoding.
    EXPECT_FALSE(markup.LoadFromBuffer(noMark.data(), noMark.size(), SkinTextEncoding::Utf16));
    EXPECT_STREQ(markup.GetLastError(), "Missing byte-order mark");
    const uint8_t oneByte[] = { 0xFF };
    // One byte is too short to hold a mark, although it matches the first half of one.
    EXPECT_FALSE(markup.LoadFromBuffer(oneByte, sizeof oneByte, SkinTextEncoding::Utf16));
    // The mark alone is an empty document; a last odd byte is ignored.
    const uint8_t markOnly[] = { 0xFF, 0xFE, '<' };
    // The < is half a unit and is dropped, which leaves no text at all. That loads like an empty
    // string: successfully, but without a root.
    EXPECT_TRUE(markup.LoadFromBuffer(markOnly, sizeof markOnly, SkinTextEncoding::Utf16));
    EXPECT_FALSE(markup.Root().IsValid());

    // A BOM is dropped only from UTF-8; Local bytes are taken as they are.
    const std::vector<uint8_t> local = testutil::Bytes("\xEF\xBB\xBF<r/>");
    // Taken as they are, the three bytes are text in front of the first element, and nothing but
    // blanks, comments and the like may stand there.
    EXPECT_FALSE(markup.LoadFromBuffer(local.data(), local.size(), SkinTextEncoding::Local));
    EXPECT_STREQ(markup.GetLastError(), "Expected start tag");
}

// --- skin files ---

TEST(SkinMarkup, skin_files_are_read_up_to_four_mebibytes)
{
    testutil::ScratchFolder folder;
    // Pads the inside of the root with blanks until the file has exactly the wanted size; the tags
    // take 7 bytes of it. The document stays valid at any length, so a failure can come from the
    // size alone.
    const auto write = [&](const char* name, size_t size) {
        std::string content = "<r>";
        content += std::string(size - std::strlen("<r></r>"), ' ');
        content += "</r>";
        ASSERT_TRUE(testutil::WriteBytes(folder.NativeChild(name), testutil::Bytes(content)));
    };
    // The limit is inclusive: a file of exactly this size loads, and one byte more is refused.
    write("limit.xml", CSkinMarkup::kMaxFileSize);
    write("over.xml", CSkinMarkup::kMaxFileSize + 1);
    ASSERT_TRUE(testutil::WriteBytes(folder.NativeChild("empty.xml"), {}));

    const SkinFileSource source = FolderSource(folder.Ansi());
    CSkinMarkup markup;
    EXPECT_TRUE(markup.LoadFromFile("limit.xml", SkinTextEncoding::Utf8, source)) << markup.GetLastError();
    EXPECT_STREQ(markup.Root().Name(), "r");

    struct Case {
        const char* name;
        const char* error;
    };
    // The same object has just loaded a document, so these cases also show that a file which
    // cannot be read clears the earlier tree.
    for (const Case& c : { Case { "over.xml", "File too large" }, Case { "empty.xml", "File is empty" },
                           Case { "missing.xml", "Error opening file" } }) {
        EXPECT_FALSE(markup.LoadFromFile(c.name, SkinTextEncoding::Utf8, source)) << c.name;
        EXPECT_STREQ(markup.GetLastError(), c.error) << c.name;
        // There is no text to point into when reading itself failed, so the place is empty.
        EXPECT_STREQ(markup.GetLastErrorAt(), "") << c.name;
        EXPECT_FALSE(markup.Root().IsValid()) << c.name;
    }
}

TEST(SkinMarkup, skin_files_come_from_the_open_archive_or_an_archive_file)
{
    const std::vector<uint8_t> archive = testutil::ReadBytes(GeneratedFolder() + "deflated.zip");
    const std::unique_ptr<SkinUI::ZipReader> zip = SkinUI::ZipReader::OpenMemory(archive.data(), archive.size());
    ASSERT_NE(zip, nullptr);
    const std::string folder = GeneratedFolder();

    // The first way to an archive: the caller has already opened it and passes the reader along,
    // so no folder is needed.
    SkinFileSource cached;
    cached.zipName = "membuffer";
    cached.openZip = zip.get();
    // The second way: nothing is open yet, so the archive is found by its name in the resource
    // folder.
    SkinFileSource uncached;
    uncached.resourceFolder = folder.c_str();
    uncached.zipName = "stored.zip";
    uncached.zipCached = false;

    // Both ways have to give the same results and the same messages.
    for (const SkinFileSource& source : { cached, uncached }) {
        CSkinMarkup markup;
        // Entry names are matched without regard to case: a later test reads test.xml from the
        // same stored archive.
        ASSERT_TRUE(markup.LoadFromFile("TEST.XML", SkinTextEncoding::Utf8, source)) << markup.GetLastError();
        EXPECT_STREQ(markup.Root().Name(), "Window");
        EXPECT_EQ(Attribute(markup.Root().FirstChild(), "name"), "label0");
        EXPECT_FALSE(markup.LoadFromFile("images\\empty.txt", SkinTextEncoding::Utf8, source));
        EXPECT_STREQ(markup.GetLastError(), "File is empty");
        // An archive that opens but lacks the entry has a message of its own, different from the
        // one for an archive that cannot be opened.
        EXPECT_FALSE(markup.LoadFromFile("other.xml", SkinTextEncoding::Utf8, source));
        EXPECT_STREQ(markup.GetLastError(), "Could not find ziped file");
    }

    // Here the archive is named as for an open one, but no reader is given. The second source
    // names a file that does not exist, and both end in the same message.
    SkinFileSource noArchive;
    noArchive.zipName = "membuffer";
    SkinFileSource missingFile = uncached;
    missingFile.zipName = "missing.zip";
    for (const SkinFileSource& source : { noArchive, missingFile }) {
        CSkinMarkup markup;
        EXPECT_FALSE(markup.LoadFromFile("test.xml", SkinTextEncoding::Utf8, source));
        EXPECT_STREQ(markup.GetLastError(), "Error opening zip file");
    }
}

TEST(SkinMarkup, a_damaged_archive_entry_fails_to_unzip)
{
    std::vector<uint8_t> archive = testutil::ReadBytes(GeneratedFolder() + "stored.zip");
    // The stored entry's bytes appear in the archive as they are: change one of them.
    const std::string marker = "label17";
    const auto at = std::search(archive.begin(), archive.end(), marker.begin(), marker.end());
    // The search has to succeed before the write that follows, since the end position must not be
    // written to.
    ASSERT_NE(at, archive.end());
    *at = 'X';
    const std::unique_ptr<SkinUI::ZipReader> zip = SkinUI::ZipReader::OpenMemory(archive.data(), archive.size());
    // Opening still succeeds, because the damage is in the entry's data and shows up when that
    // entry is read.
    ASSERT_NE(zip, nullptr);
    SkinFileSource source;
    source.zipName = "membuffer";
    source.openZip = zip.get();
    CSkinMarkup markup;
    EXPECT_FALSE(markup.LoadFromFile("test.xml", SkinTextEncoding::Utf8, source));
    // The changed letter sits inside a word, so the text would still parse. The message shows that
    // the entry was refused while unpacking, before the parser saw it.
    EXPECT_STREQ(markup.GetLastError(), "Could not unzip file");
}
