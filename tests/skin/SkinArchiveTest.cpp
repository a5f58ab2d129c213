// The skin archive as the build makes it: the installer's markup, the eleven pictures with the
// formats, sizes and storage the installer window relies on, and the uninstaller's markup. The
// picture headers are read here byte by byte, independently of the image loader.
#include "ui/skin/ZipReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using SkinUI::ZipReader;

// Found from the content alone, since an entry's extension may not match its format.
enum class Format { Png, Jpeg, Bmp, Unknown };

// The defaults describe a picture that was not recognised, so an empty or damaged entry fails the
// comparisons instead of passing by chance.
struct PictureHeader {
    Format format = Format::Unknown;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0; // BMP only
    bool alpha = false;   // PNG only: RGBA (colour type 6)
};

// The caller must make sure that at + 3 lies inside the vector. PNG stores its numbers this way:
// 00 00 01 40 is 320.
uint32_t BigEndian32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// BMP order, with the same precondition: 2C 02 00 00 is 0x022C, or 556.
uint32_t LittleEndian32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

// Tries the three signatures in turn, each with a length check that covers the fixed offsets read
// after it. Input that matches none, empty input included, comes back as Unknown with zero sizes.
PictureHeader ReadHeader(const std::vector<uint8_t>& b)
{
    PictureHeader h;
    static const uint8_t kPng[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    // 33 bytes are the 8-byte signature and the whole IHDR chunk: length, type, 13 bytes of data
    // and checksum. IHDR has to come first in a PNG, so its fields have fixed offsets.
    if (b.size() >= 33 && std::equal(kPng, kPng + 8, b.begin()) && std::string(b.begin() + 12, b.begin() + 16) == "IHDR") {
        h.format = Format::Png;
        h.width = int(BigEndian32(b, 16));
        h.height = int(BigEndian32(b, 20));
        // Byte 24 is the bit depth and byte 25 the colour type; a 16-bit RGBA picture does not
        // count.
        h.alpha = b[24] == 8 && b[25] == 6;
    } else if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
        // Walk the JPEG segments to the first start-of-frame marker, which holds the size.
        size_t at = 2;
        // The furthest byte read below is at + 8, which this bound keeps inside the data. A file
        // that ends or loses its markers before a frame header stays Unknown.
        while (at + 9 < b.size() && b[at] == 0xFF) {
            const uint8_t marker = b[at + 1];
            const size_t length = (size_t(b[at + 2]) << 8) | b[at + 3];
            // C0 to C2 are the baseline, extended and progressive frames. After the marker come
            // two length bytes and one for precision, then height before width: 02 58 is 600.
            if (marker >= 0xC0 && marker <= 0xC2) {
                h.format = Format::Jpeg;
                h.height = (b[at + 5] << 8) | b[at + 6];
                h.width = (b[at + 7] << 8) | b[at + 8];
                break;
            }
            // The stored length counts its own two bytes but not the two of the marker. A segment
            // at 2 with length 16 therefore leads to 20, and even a zero length moves the walk on.
            at += 2 + length;
        }
    } else if (b.size() >= 54 && b[0] == 'B' && b[1] == 'M') {
        h.format = Format::Bmp;
        h.width = int(LittleEndian32(b, 18));
        // A BMP with its rows top down has a negative height, which the cast keeps, so it would
        // not match an expected 20.
        h.height = int(LittleEndian32(b, 22));
        h.bitsPerPixel = b[28] | (b[29] << 8);
        if (LittleEndian32(b, 2) != b.size())
            h.format = Format::Unknown; // the file-size field must tell the truth
    }
    return h;
}

// Opens the built archive anew for each test and gives the tests its entries as plain bytes.
class SkinArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_zip = ZipReader::OpenFile(POS_SKIN_ARCHIVE);
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // use m_zip without checking it.
        ASSERT_NE(m_zip, nullptr) << "cannot open " << POS_SKIN_ARCHIVE;
    }

    // A missing entry and a failed extraction both give an empty vector. Callers notice through
    // their own checks: ReadHeader answers Unknown, and the searches in the markup find nothing.
    std::vector<uint8_t> Entry(const char* name)
    {
        const int index = m_zip->FindEntry(name);
        if (index < 0)
            return {};
        std::vector<uint8_t> bytes(m_zip->GetEntrySize(index));
        if (!m_zip->Extract(index, bytes.data(), bytes.size()))
            return {};
        return bytes;
    }

    std::unique_ptr<ZipReader> m_zip;
};

TEST_F(SkinArchive, holds_the_installers_twelve_entries_then_the_uninstallers_markup_at_its_top_level)
{
    const std::vector<std::string> expected = { "test.xml", "back.png", "button.png", "close.png", "mini.png",
        "folder.png", "check.png", "uncheck.png", "selected.png", "unSelected.png", "gray.bmp", "green.bmp",
        "uninstall.xml" };
    // Fatal, because the loop below asks for entries by index up to the expected count. The order
    // is part of the check as well.
    ASSERT_EQ(m_zip->GetEntryCount(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(m_zip->GetEntryName(int(i)), expected[i]); // exact case, no folders
}

TEST_F(SkinArchive, pictures_have_their_formats_and_sizes)
{
    struct Case {
        const char* name;
        Format format;
        int width, height;
    };
    const Case cases[] = {
        { "back.png", Format::Jpeg, 600, 400 }, // a JPEG despite its name
        { "button.png", Format::Png, 320, 100 },
        { "close.png", Format::Png, 32, 32 },
        { "mini.png", Format::Png, 32, 32 },
        { "folder.png", Format::Png, 49, 39 },
        { "check.png", Format::Png, 16, 16 },
        { "uncheck.png", Format::Png, 16, 16 },
        { "selected.png", Format::Png, 16, 16 },
        { "unSelected.png", Format::Png, 16, 16 },
        { "gray.bmp", Format::Bmp, 556, 20 },
        { "green.bmp", Format::Bmp, 556, 20 },
    };
    // The extra checks go by the expected format, not the extension, so back.png is not asked for
    // an alpha channel.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureHeader h = ReadHeader(Entry(c.name));
        EXPECT_EQ(h.format, c.format);
        EXPECT_EQ(h.width, c.width);
        EXPECT_EQ(h.height, c.height);
        if (c.format == Format::Png) {
            EXPECT_TRUE(h.alpha) << "8-bit RGBA expected";
        }
        if (c.format == Format::Bmp) {
            EXPECT_EQ(h.bitsPerPixel, 24);
        }
    }
}

TEST_F(SkinArchive, markup_is_utf8_with_crlf_line_ends_and_its_declaration)
{
    for (const char* file : { "test.xml", "uninstall.xml" }) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> bytes = Entry(file);
        const std::string xml(bytes.begin(), bytes.end());
        ASSERT_FALSE(xml.empty());
        // rfind with position 0 can match at the very start only, which makes this a prefix test.
        // A byte-order mark would push the declaration to byte 3 and fail it.
        EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\r\n", 0), 0u)
            << "no byte-order mark, the declaration first";
        // Fatal, so a file with plain line feeds throughout gives one message and not one for each
        // line.
        for (size_t at = xml.find('\n'); at != std::string::npos; at = xml.find('\n', at + 1))
            ASSERT_TRUE(at > 0 && xml[at - 1] == '\r') << "bare line feed at byte " << at;
        // The text is spelled as bytes, so the check does not depend on the character set the
        // compiler uses for literals: four characters of three bytes each.
        EXPECT_NE(xml.find("\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91"), std::string::npos)
            << "微软雅黑 in UTF-8";
    }
    const std::vector<uint8_t> bytes = Entry("test.xml");
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("\xE9\x80\x89\xE6\x8B\xA9"), std::string::npos)
        << "选择 in UTF-8";
}

TEST_F(SkinArchive, markup_keeps_the_spellings_the_parser_must_accept)
{
    const std::vector<uint8_t> bytes = Entry("test.xml");
    const std::string xml(bytes.begin(), bytes.end());
    const char* spellings[] = {
        "name =\"beforInstall\"", // a blank before the equals sign
        "name =\"onInstall\"",
        "bkimage=\"file=&apos;mini.png&apos;\"", // the apostrophe entity
        "bkimage=\"file=&apos;close.png&apos;\"",
        "{a l}<c #ff6e00>", // rich text inside an attribute value
        "ytiled='true' \"></Progress>", // a value ending in a blank, a separate end tag
        "caption=\"0,0,0,270\"",
    };
    // Searches the raw bytes without parsing, so rewriting the markup in an equivalent but tidier
    // form fails here.
    for (const char* s : spellings)
        EXPECT_NE(xml.find(s), std::string::npos) << s;
}

TEST_F(SkinArchive, markup_names_every_control_the_windows_bind)
{
    struct Markup {
        const char* file;
        std::vector<const char*> names;
    };
    const Markup markups[] = {
        { "test.xml", { "main", "beforInstall", "onInstall", "installPathEdit", "progress", "progressText", "hide",
                        "close", "licenceCheck", "licenceLink", "changeInstallPath", "install", "mainCheck",
                        "mainCheckText", "subCheck", "subCheckText" } },
        { "uninstall.xml", { "main", "close", "confirm", "confirmText", "uninstall", "cancel", "uninstalling",
                             "uninstallTitle", "percentText", "progress" } },
    };
    for (const Markup& markup : markups) {
        const std::vector<uint8_t> bytes = Entry(markup.file);
        const std::string xml(bytes.begin(), bytes.end());
        for (const char* name : markup.names) {
            // The closing quote keeps "main" from being found in "mainCheck", and "progress" in
            // "progressText".
            const std::string quoted = std::string("=\"") + name + "\"";
            // The blank in front makes sure that the attribute is `name` itself and not a longer
            // one ending in those letters. Both `name="` and `name ="` are accepted, as the markup
            // uses the second form too.
            EXPECT_TRUE(xml.find(" name" + quoted) != std::string::npos || xml.find(" name " + quoted) != std::string::npos)
                << markup.file << ": " << name;
        }
    }
}

} // namespace
