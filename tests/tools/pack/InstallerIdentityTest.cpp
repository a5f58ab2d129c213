// The installer's identity in its stub: icon files checked as Windows reads them, the resource
// directory written and read back, and the real installer stub edited and checked as a whole.

#include "IconFiles.h"

#include "common/ByteOrder.h"
#include "install/UninstallerImage.h"
#include "package/SigningFields.h"
#include "tests/package/ProgramStub.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/ScratchFolder.h"
#include "tools/pack/IconFile.h"
#include "tools/pack/InstallerIdentity.h"
#include "tools/pack/PeImage.h"
#include "tools/pack/ResourceTable.h"
#include "tools/pack/VersionResource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

using pack::Resource;
using pack::ResourceKey;
using testicons::BitmapPicture;
using testicons::IconFile;
using testicons::PngPicture;

namespace {

constexpr testpictures::Rgba kRed { 220, 20, 20, 255 };
constexpr testpictures::Rgba kBlue { 20, 20, 220, 255 };

// The top byte is made unsigned before the shift, because a byte of 0x80 or more shifted by 24
// would not fit an int. Neither reader checks bounds: the caller must know that the bytes are
// there.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) { return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16) | uint32_t(b[at + 3]) << 24; }
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }


// The stub as the windows preset builds it; the host preset finds it in that build's folder.
std::vector<uint8_t> RealStub()
{
#ifdef POS_REAL_STUB
    return testutil::ReadBytes(POS_REAL_STUB);
#else
    // An empty result means no stub is available, and the tests that need one skip themselves on
    // it.
    return {};
#endif
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would end only the helper and the test would carry on with an empty stub.
#define SKIP_WITHOUT_REAL_STUB(stub)                                                                                    \
    if ((stub).empty())                                                                                                 \
    GTEST_SKIP() << "SKIPPED: no installer stub built (build the windows preset first)"

// What a version resource says: its fixed file and product version and its texts by name.
struct ReadVersion {
    // Each value packs two 16-bit numbers, the more significant one in the upper half: version 3.2
    // is 0x00030002.
    uint32_t fileMs = 0, fileLs = 0, productMs = 0, productLs = 0;
    // The string table's name: language and code page as eight hex digits.
    std::string table;
    std::map<std::u16string, std::u16string> strings;
    // The same pair as a number, with the language in the lower half, so its halves appear swapped
    // beside the table's name.
    uint32_t translation = 0;
};

// Walks the VS_VERSIONINFO blocks the way VerQueryValue does: each block's length covers its
// children, each part starts on a 4-byte boundary.
size_t ReadBlock(const std::vector<uint8_t>& b, size_t at, int depth, std::u16string parent, ReadVersion& out)
{
    // A block begins with three 16-bit fields: its whole length, the length of its value and its
    // type. The key follows as zero-terminated UTF-16.
    const size_t length = Le16(b, at);
    const size_t valueLength = Le16(b, at + 2);
    const bool isText = Le16(b, at + 4) == 1;
    std::u16string key;
    size_t p = at + 6;
    for (; Le16(b, p) != 0; p += 2)
        key.push_back(char16_t(Le16(b, p)));
    // Steps over the key's terminator and rounds up to a multiple of 4. The root's key
    // VS_VERSION_INFO ends at 36, so its value starts at (36 + 5) / 4 * 4 = 40.
    p = (p + 2 + 3) / 4 * 4;
    // Text values give their length in characters of two bytes, binary values in bytes.
    const size_t valueBytes = isText ? valueLength * 2 : valueLength;
    // The root's value is the fixed version information, whose version fields start 8 bytes in,
    // after the signature and the structure's own version.
    if (depth == 0) {
        out.fileMs = Le32(b, p + 8);
        out.fileLs = Le32(b, p + 12);
        out.productMs = Le32(b, p + 16);
        out.productLs = Le32(b, p + 20);
    } else if (depth == 3 && parent == u"StringFileInfo") {
        std::u16string value;
        // Stops one character early to leave out the closing zero: "3.2.1" has a length of 6, so
        // 12 bytes, and the loop takes the five characters at 0 to 8.
        for (size_t v = p; v + 2 < p + valueBytes; v += 2)
            value.push_back(char16_t(Le16(b, v)));
        out.strings[key] = value;
    } else if (key == u"Translation") {
        out.translation = Le32(b, p);
    }
    // Depth 2 under StringFileInfo is the string table, and its strings lie one level deeper. The
    // name is made of hex digits, so narrowing the characters loses nothing.
    if (depth == 2 && parent == u"StringFileInfo")
        out.table.assign(key.begin(), key.end());
    p = (p + valueBytes + 3) / 4 * 4;
    while (p < at + length) {
        // A block at depth 1 hands down its own key and deeper blocks pass on what they got. That
        // way a string at depth 3 still knows that it belongs to StringFileInfo and not to
        // VarFileInfo.
        p = ReadBlock(b, p, depth + 1, depth == 1 ? key : parent, out);
        p = (p + 3) / 4 * 4;
    }
    // The end comes from the block's own length, not from how far the children were read; the
    // caller then aligns it for the next sibling.
    return at + length;
}

// Compares type and name but not language, so of several languages the first in the table is
// returned. The pointer leads into the vector and holds only while that is unchanged; nullptr
// means no match.
const Resource* Find(const std::vector<Resource>& entries, ResourceKey type, ResourceKey name)
{
    for (const Resource& r : entries) {
        if (r.type == type && r.name == name)
            return &r;
    }
    return nullptr;
}

ResourceKey Number(uint16_t n) { return ResourceKey::Number(n); }
// A named key: isNumber is false and the number stays 0.
ResourceKey Text(const char16_t* t) { return ResourceKey { false, 0, t }; }

// Parse has to come before ReadResources, which works with what it found in the headers. The
// checks are EXPECTs because the function returns a value; callers assert on that value to stop
// their test.
bool ReadTable(const std::vector<uint8_t>& file, pack::ResourceTable& table)
{
    pack::PeImage image;
    std::string error, note;
    EXPECT_EQ(image.Parse(file, error), pack::PeImage::Kind::WindowsProgram) << error;
    const bool read = image.ReadResources(file, table, error);
    EXPECT_TRUE(read) << error;
    return read;
}

pack::InstallerIdentity TypicalIdentity()
{
    pack::InstallerIdentity identity;
    identity.displayName = "\xCA\xD5\xD2\xF8\xCC\xA8";      // 收银台 in GBK
    identity.productName = "\xCA\xD5\xD2\xF8\xCF\xB5\xCD\xB3"; // 收银系统
    identity.publisher = "\xC4\xB3\xC4\xB3\xBF\xC6\xBC\xBC";   // 某某科技
    identity.version = "3.2.1";
    identity.copyright = "\xC2\xA9 2026"; // © 2026, UTF-8
    identity.originalFilename = "setup.exe";
    return identity;
}

} // namespace

TEST(IconFile, reads_bitmap_and_png_pictures_with_what_the_group_needs)
{
    const std::vector<uint8_t> file = IconFile({ { 16, BitmapPicture(16, kRed) }, { 256, PngPicture(256, kBlue) } });
    std::vector<pack::IconImage> images;
    std::string problem;
    ASSERT_TRUE(pack::ReadIconFile(file, images, problem)) << problem;
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].width, 16);
    EXPECT_EQ(images[0].bitCount, 32);
    // The picture's bytes come back unchanged, without the directory entry that pointed to them.
    EXPECT_EQ(images[0].data, BitmapPicture(16, kRed));
    EXPECT_EQ(images[1].width, 0); // 256
    EXPECT_EQ(images[1].bitCount, 32); // RGBA, from the PNG's header
    EXPECT_EQ(images[1].data, PngPicture(256, kBlue));
}

TEST(IconFile, refuses_what_windows_cannot_show_and_says_why)
{
    // The broken files below are this good one with a byte changed or cut off. It has a 6-byte
    // header, one 16-byte directory entry and the picture from byte 22 on, 1128 bytes long: 40 for
    // the header, 1024 for the colours and 64 for the mask.
    const std::vector<uint8_t> good = IconFile({ { 16, BitmapPicture(16, kRed) } });
    std::vector<uint8_t> cursor = good;
    // The header's type field: 1 is an icon, 2 a cursor.
    cursor[2] = 2;
    std::vector<uint8_t> none = good;
    // The low byte of the picture count.
    none[4] = 0;
    // Keeps the header and one entry, 22 bytes, while the count asks for two entries, which need
    // 38.
    std::vector<uint8_t> tooMany(good.begin(), good.begin() + 6 + 16);
    tooMany[4] = 2;
    std::vector<uint8_t> pastEnd = good;
    // Turns 1128, which is 0x0468, into 0x04FF or 1279, more than the file holds after byte 22.
    pastEnd[14] = 0xFF; // the picture's size
    // The directory gets 32 while the bitmap's own header says 16.
    std::vector<uint8_t> wrongSize = IconFile({ { 32, BitmapPicture(16, kRed) } });
    std::vector<uint8_t> cutShort = good;
    cutShort.resize(good.size() - 100);
    // Only the low byte is written. That suffices because the size goes from 1128 (0x0468) to 1028
    // (0x0404) and the high byte stays 4. With the directory right again, the refusal must come
    // from the bitmap's own size.
    cutShort[6 + 8] = uint8_t(cutShort.size() - 22); // the directory says what is left
    std::vector<uint8_t> compressed = good;
    // The compression field lies 16 bytes into the bitmap header, which begins at 22.
    compressed[22 + 16] = 1; // BI_RLE8
    std::vector<uint8_t> png = IconFile({ { 32, PngPicture(16, kRed) } });
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        const char* reason;
    } cases[] = {
        { "empty", {}, "is not an icon file" },
        { "a bitmap file", testutil::Bytes("BM6\x0C\0\0\0\0\0\0"), "is not an icon file" },
        { "a cursor", cursor, "is a cursor, not an icon" },
        { "no pictures", none, "holds no pictures" },
        { "directory cut short", tooMany, "cut short in its directory of 2 pictures" },
        { "picture past the end", pastEnd, "its picture 1 (" },
        { "bitmap of another size", wrongSize, "a bitmap of 16x16 where the icon's directory says 32x32" },
        { "bitmap cut short", cutShort, "a bitmap cut short" },
        { "compressed bitmap", compressed, "compressed bitmap" },
        { "png of another size", png, "a PNG picture of 16x16 where the icon's directory says 32x32" },
        { "neither", IconFile({ { 16, testutil::Bytes(std::string(64, 'x')) } }), "neither a PNG picture nor a bitmap" },
    };
    for (const auto& c : cases) {
        std::vector<pack::IconImage> images;
        std::string problem;
        EXPECT_FALSE(pack::ReadIconFile(c.file, images, problem)) << c.what;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << c.what << ": " << problem;
    }
}

TEST(VersionNumbers, come_from_the_start_of_the_version_text)
{
    // Parts that are absent count as 0 and a fifth part is dropped. A leading "v" is passed over,
    // other text after the numbers ends the reading, and a part too large for 16 bits is held at
    // 65535.
    const struct {
        const char* text;
        uint16_t expected[4];
    } cases[] = {
        { "3.2.0", { 3, 2, 0, 0 } },       { "1.10.10", { 1, 10, 10, 0 } }, { "v2.5", { 2, 5, 0, 0 } },
        { "1.2.3.4.5", { 1, 2, 3, 4 } },   { "4.0-beta", { 4, 0, 0, 0 } },  { "7.", { 7, 0, 0, 0 } },
        { "99999.1", { 65535, 1, 0, 0 } }, { "", { 0, 0, 0, 0 } },          { "二〇二六", { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases) {
        uint16_t got[4];
        pack::ParseVersionNumbers(c.text, got);
        // Copied into vectors because comparing the arrays themselves would compare addresses.
        EXPECT_EQ(std::vector<uint16_t>(got, got + 4), std::vector<uint16_t>(c.expected, c.expected + 4)) << c.text;
    }
}

TEST(ResourceTable, reads_back_what_it_writes_names_numbers_and_languages)
{
    pack::ResourceTable table;
    // Deliberately out of directory order: a numbered type before the named one and name 2 before
    // name 1. One name comes in two languages with different code pages, and the last entry has no
    // data at all.
    table.Entries() = {
        { Number(24), Number(1), 0, 0, testutil::Bytes("<assembly/>") },
        { Text(u"ZIPRES"), Number(101), 0, 0, testutil::Bytes("PK archive") },
        { Number(3), Number(2), 0x804, 0, testutil::Bytes("second") },
        { Number(3), Number(1), 0x804, 0, testutil::Bytes("first") },
        { Number(6), Text(u"TABLE"), 0x409, 1252, testutil::Bytes("english") },
        { Number(6), Text(u"TABLE"), 0x804, 936, testutil::Bytes("chinese") },
        { Number(10), Number(7), 0, 0, {} },
    };
    // Data entries hold addresses relative to the image, so the table must be told where it will
    // be loaded. A base other than 0 shows up any place that forgets to add or subtract it.
    constexpr uint32_t kRva = 0x5000;
    const std::vector<uint8_t> bytes = table.Serialize(kRva);
    const auto at = [&](uint32_t rva, uint32_t size) -> const uint8_t* {
        // Adding in 64 bits keeps a huge size from wrapping round and passing the check. An
        // address outside the bytes gives nullptr.
        return rva >= kRva && rva - kRva + uint64_t(size) <= bytes.size() ? bytes.data() + (rva - kRva) : nullptr;
    };
    pack::ResourceTable back;
    std::string error, note;
    ASSERT_TRUE(back.Parse(bytes.data(), bytes.size(), at, error)) << error;
    ASSERT_EQ(back.Entries().size(), table.Entries().size());
    // Writing sorts the entries, so each is searched for instead of compared by position. Together
    // with the equal count this shows that none was lost.
    for (const Resource& r : table.Entries()) {
        bool found = false;
        for (const Resource& b : back.Entries())
            found |= b.type == r.type && b.name == r.name && b.language == r.language && b.codePage == r.codePage &&
                     b.data == r.data;
        EXPECT_TRUE(found) << "type " << r.type.number << " name " << r.name.number;
    }
    // Directory order: the named type first, then numbers ascending.
    EXPECT_EQ(back.Entries().front().type, Text(u"ZIPRES"));
    // Name 1 comes first although name 2 was put in before it.
    EXPECT_EQ(back.First(3)->data, testutil::Bytes("first"));
}

TEST(ResourceTable, refuses_a_directory_that_loops_or_points_outside_its_bytes)
{
    pack::ResourceTable table;
    table.Entries() = { { Number(16), Number(1), 0, 0, testutil::Bytes("version") } };
    const std::vector<uint8_t> good = table.Serialize(0);
    // Finds no data for any address, so even the good table must fail once its data is looked up.
    // The other cases must fail earlier, while the directories are being walked.
    const auto at = [](uint32_t, uint32_t) -> const uint8_t* { return nullptr; };
    std::vector<uint8_t> loop = good;
    // The root directory has a 16-byte header, then entries of a 4-byte name and a 4-byte offset;
    // 16 + 4 is the first entry's offset. The high bit marks a subdirectory and the remaining bits
    // say where it starts, here 0.
    bytes::WriteLE32(&loop[16 + 4], 0x80000000u); // the type leads back to the root
    std::vector<uint8_t> outside = good;
    // A subdirectory at 0x1000, far beyond the few bytes of this table.
    bytes::WriteLE32(&outside[16 + 4], 0x80001000u);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* fault;
    } cases[] = {
        { "loop", loop, "reached twice" },
        { "outside", outside, "outside the section" },
        { "data outside the file", good, "data lies outside the file" },
        { "cut short", std::vector<uint8_t>(good.begin(), good.begin() + 20), "run past the section" },
    };
    for (const auto& c : cases) {
        pack::ResourceTable read;
        std::string error, note;
        EXPECT_FALSE(read.Parse(c.bytes.data(), c.bytes.size(), at, error)) << c.what;
        EXPECT_NE(error.find(c.fault), std::string::npos) << c.what << ": " << error;
    }
}

TEST(InstallerIdentity, real_stub_gets_version_and_icon_and_keeps_its_other_resources)
{
    const std::vector<uint8_t> stub = RealStub();
    SKIP_WITHOUT_REAL_STUB(stub);
    pack::ResourceTable before;
    ASSERT_TRUE(ReadTable(stub, before));
    pack::InstallerIdentity identity = TypicalIdentity();
    std::string problem;
    ASSERT_TRUE(pack::ReadIconFile(IconFile({ { 16, BitmapPicture(16, kRed) }, { 48, PngPicture(48, kBlue) } }),
                                   identity.icon, problem))
        << problem;
    // Edits a copy, as the stub's own resources are compared afterwards.
    std::vector<uint8_t> edited = stub;
    std::string error, note;
    ASSERT_TRUE(pack::ApplyInstallerIdentity(edited, identity, error, note)) << error;

    pack::ResourceTable after;
    ASSERT_TRUE(ReadTable(edited, after));
    // The skin archive and the manifest are the stub's own, byte for byte.
    for (const ResourceKey& type : { Text(u"ZIPRES"), Number(24) }) {
        // The manifest has the name 1 and the archive 101; both must be found before and after the
        // edit.
        const Resource* was = Find(before.Entries(), type, type.isNumber ? Number(1) : Number(101));
        const Resource* now = Find(after.Entries(), type, type.isNumber ? Number(1) : Number(101));
        ASSERT_TRUE(was && now);
        EXPECT_EQ(was->data, now->data);
    }
    // One icon group, naming exactly the two new pictures.
    const Resource* group = after.First(pack::kResourceGroupIcon);
    ASSERT_NE(group, nullptr);
    // The group starts with a 6-byte header whose last field is the number of pictures.
    ASSERT_EQ(Le16(group->data, 4), 2);
    size_t icons = 0;
    // Counts all icon resources in the table, so pictures of the stub's former icon left behind
    // without a group would show.
    for (const Resource& r : after.Entries())
        icons += r.type == Number(pack::kResourceIcon) ? 1 : 0;
    EXPECT_EQ(icons, 2u);
    // Group entries are 14 bytes long and end in the resource number of their picture, 12 bytes
    // in. The first number is therefore at 18 and the second at 32.
    const Resource* small = Find(after.Entries(), Number(pack::kResourceIcon), Number(Le16(group->data, 6 + 12)));
    const Resource* large = Find(after.Entries(), Number(pack::kResourceIcon), Number(Le16(group->data, 6 + 14 + 12)));
    ASSERT_TRUE(small && large);
    EXPECT_EQ(small->data, BitmapPicture(16, kRed));
    EXPECT_EQ(large->data, PngPicture(48, kBlue));
    EXPECT_EQ(group->data[6 + 14], 48);

    const Resource* version = after.First(pack::kResourceVersion);
    ASSERT_NE(version, nullptr);
    ReadVersion read;
    ReadBlock(version->data, 0, 0, u"", read);
    // 3.2.1 fills four 16-bit numbers: 3 and 2 here, 1 and 0 in the lower half checked next.
    EXPECT_EQ(read.fileMs, (3u << 16) | 2u);
    EXPECT_EQ(read.fileLs, 1u << 16);
    EXPECT_EQ(read.productMs, read.fileMs);
    // Language 0804 and code page 04B0, which is 1200, UTF-16.
    EXPECT_EQ(read.table, "080404B0");
    EXPECT_EQ(read.translation, 0x04B00804u);
    const std::map<std::u16string, std::u16string> expected = {
        { u"CompanyName", u"某某科技" },      { u"FileDescription", u"收银台安装程序" },
        { u"FileVersion", u"3.2.1" },         { u"LegalCopyright", u"© 2026" },
        { u"OriginalFilename", u"setup.exe" }, { u"ProductName", u"收银系统" },
        { u"ProductVersion", u"3.2.1" },
    };
    // Comparing whole maps also catches a string too many, not only one that is absent or wrong.
    EXPECT_TRUE(read.strings == expected);
}

TEST(InstallerIdentity, edited_stub_is_a_whole_image_that_the_uninstaller_copy_keeps)
{
    const std::vector<uint8_t> stub = RealStub();
    SKIP_WITHOUT_REAL_STUB(stub);
    std::vector<uint8_t> edited = stub;
    std::string error, note;
    pack::InstallerIdentity identity = TypicalIdentity();
    // The picture goes in directly, without passing through an icon file.
    identity.icon.push_back({ 16, 16, 0, 1, 32, BitmapPicture(16, kRed) });
    ASSERT_TRUE(pack::ApplyInstallerIdentity(edited, identity, error, note)) << error;

    // The field at 0x3C leads to the PE signature. The optional header begins after 4 bytes of
    // signature and 20 of file header, and the section table right behind the optional header,
    // whose size is at pe + 20.
    const size_t pe = Le32(edited, 0x3C);
    const size_t optional = pe + 24;
    const size_t sections = Le16(edited, pe + 6);
    const size_t table = optional + Le16(edited, pe + 20);
    const uint32_t sectionAlignment = Le32(edited, optional + 32), fileAlignment = Le32(edited, optional + 36);
    uint64_t imageEnd = 0, rawEnd = 0;
    std::string last;
    for (size_t i = 0; i < sections; ++i) {
        // Section headers are 40 bytes each: the name in the first 8, then memory size, address,
        // file size and file offset.
        const size_t h = table + 40 * i;
        const uint32_t va = Le32(edited, h + 12), vsize = Le32(edited, h + 8), raw = Le32(edited, h + 20),
                       rawSize = Le32(edited, h + 16);
        EXPECT_EQ(va % sectionAlignment, 0u);
        EXPECT_EQ(raw % fileAlignment, 0u);
        EXPECT_GE(va, imageEnd) << "sections overlap in memory";
        // The next section may start only at the following alignment boundary. With an alignment
        // of 0x1000, a section at 0x1000 of 0x1234 bytes ends at 0x2234, rounded up to 0x3000.
        imageEnd = (uint64_t(va) + std::max(vsize, rawSize) + sectionAlignment - 1) / sectionAlignment * sectionAlignment;
        // A section without bytes in the file takes no room there, so its file offset says nothing
        // about overlap.
        if (rawSize) {
            EXPECT_GE(raw, rawEnd) << "sections overlap in the file";
            rawEnd = uint64_t(raw) + rawSize;
        }
        // A name of eight characters has no closing zero, so its length is limited to 8.
        last.assign(reinterpret_cast<const char*>(&edited[h]), strnlen(reinterpret_cast<const char*>(&edited[h]), 8));
    }
    EXPECT_EQ(last, ".reloc"); // the relocations moved behind the grown resources
    // The image size in the header must match where the last section ends in memory.
    EXPECT_EQ(Le32(edited, optional + 56), imageEnd);
    // The file ends with its last section: nothing is cut off and nothing trails behind.
    EXPECT_EQ(rawEnd, edited.size());
    // The base relocations are the stub's own bytes at their new place.
    const uint32_t relocRva = Le32(edited, optional + 112 + 5 * 8), relocSize = Le32(edited, optional + 112 + 5 * 8 + 4);
    // In a 64-bit image the data directories start 112 bytes into the optional header, 8 bytes
    // each, and number 5 is the base relocations. The stub is read at offsets taken from the
    // edited file, which works because the edit leaves the headers where they were.
    const uint32_t oldRelocRva = Le32(stub, optional + 112 + 5 * 8);
    // Turns an address in memory into a place in the file by way of the section that holds it: the
    // section's file offset plus the distance from its start. It gives 0 when no section matches,
    // which cannot be mistaken for a hit because the file's headers are there.
    const auto fileOffset = [&](const std::vector<uint8_t>& f, uint32_t rva) -> size_t {
        for (size_t i = 0; i < sections; ++i) {
            const size_t h = table + 40 * i;
            if (rva >= Le32(f, h + 12) && rva < Le32(f, h + 12) + Le32(f, h + 16))
                return Le32(f, h + 20) + (rva - Le32(f, h + 12));
        }
        return 0;
    };
    ASSERT_NE(fileOffset(edited, relocRva), 0u);
    EXPECT_TRUE(std::equal(edited.begin() + std::ptrdiff_t(fileOffset(edited, relocRva)),
                           edited.begin() + std::ptrdiff_t(fileOffset(edited, relocRva) + relocSize),
                           stub.begin() + std::ptrdiff_t(fileOffset(stub, oldRelocRva))));
    // The header checksum is the file's true one.
    const package::SigningFields fields = package::SigningFields::Find(edited.data(), edited.size());
    package::PeChecksum checksum(fields.checkSumOffset);
    // The checksum counts its own field as zero, which is why it was given the field's offset; the
    // value stored there must not influence the sum.
    checksum.Add(edited.data(), edited.size());
    EXPECT_EQ(Le32(edited, fields.checkSumOffset), checksum.Value());
    // The uninstaller, the image without what follows it, is the whole edited stub.
    std::vector<uint8_t> installer = edited;
    // Bytes after the last section, as a package appended to the stub would be. The uninstaller
    // must end exactly where the edited stub did.
    installer.insert(installer.end(), 5000, 0xAB);
    std::vector<uint8_t> uninstaller;
    ASSERT_TRUE(UninstallerImage(installer, uninstaller));
    EXPECT_EQ(uninstaller.size(), edited.size());
}

TEST(InstallerIdentity, a_second_edit_replaces_instead_of_piling_up)
{
    const std::vector<uint8_t> stub = RealStub();
    SKIP_WITHOUT_REAL_STUB(stub);
    pack::InstallerIdentity identity = TypicalIdentity();
    identity.icon.push_back({ 16, 16, 0, 1, 32, BitmapPicture(16, kRed) });
    std::vector<uint8_t> once = stub;
    std::string error, note;
    ASSERT_TRUE(pack::ApplyInstallerIdentity(once, identity, error, note)) << error;
    std::vector<uint8_t> twice = once;
    ASSERT_TRUE(pack::ApplyInstallerIdentity(twice, identity, error, note)) << error;
    // Equal to the last byte: the second edit puts back the same resources in the same place,
    // without growing the file or adding a section.
    EXPECT_EQ(once, twice);
}

TEST(InstallerIdentity, a_stub_without_resources_gets_a_section_of_its_own)
{
    std::vector<uint8_t> stub = RealStub();
    SKIP_WITHOUT_REAL_STUB(stub);
    const size_t pe = Le32(stub, 0x3C);
    const size_t optional = pe + 24;
    // Has to be read before the edit, which adds to this count.
    const size_t sectionsBefore = Le16(stub, pe + 6);
    // Data directory 2 is the resources. Clearing its address and size hides them, but the old
    // section stays in the section table, so the new one makes the count go up by one.
    bytes::WriteLE32(&stub[optional + 112 + 2 * 8], 0); // no resource directory
    bytes::WriteLE32(&stub[optional + 112 + 2 * 8 + 4], 0);
    std::string error, note;
    ASSERT_TRUE(pack::ApplyInstallerIdentity(stub, TypicalIdentity(), error, note)) << error;
    EXPECT_EQ(Le16(stub, pe + 6), sectionsBefore + 1);
    // Headers count from 0, so the former number of sections is the index of the added one.
    const size_t lastHeader = optional + Le16(stub, pe + 20) + 40 * sectionsBefore;
    // The name is shorter than its 8-byte field, so zeros end it for the string's constructor.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stub[lastHeader])), ".rsrc");
    // The resource directory must now lead to the new section's address, 12 bytes into its header.
    EXPECT_EQ(Le32(stub, optional + 112 + 2 * 8), Le32(stub, lastHeader + 12));
    pack::ResourceTable table;
    ASSERT_TRUE(ReadTable(stub, table));
    // The identity has no icon and the old resources were out of reach, so the version is all
    // there is.
    ASSERT_EQ(table.Entries().size(), 1u);
    EXPECT_EQ(table.Entries()[0].type, Number(pack::kResourceVersion));
}

TEST(InstallerIdentity, stand_in_stubs_are_left_alone_unless_an_icon_is_asked_for)
{
    // No Windows program at all, and one with a program's first headers over filler: the second
    // is told about in a note.
    const struct {
        const char* what;
        std::vector<uint8_t> stub;
        bool noted;
    } cases[] = {
        { "no program", testutil::SimpleParts({}).stub, false },
        { "headers over filler", testutil::ProgramStub(), true },
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> stub = c.stub;
        pack::InstallerIdentity identity = TypicalIdentity();
        std::string error, note;
        // Without an icon the call succeeds and changes nothing; only the note tells that the
        // identity could not be put in.
        EXPECT_TRUE(pack::ApplyInstallerIdentity(stub, identity, error, note)) << c.what << ": " << error;
        EXPECT_EQ(stub, c.stub) << c.what;
        EXPECT_EQ(note.empty(), !c.noted) << c.what << ": " << note;
        // Asking for an icon turns the same stub into an error, with a reason that differs between
        // a file that is no program and a program whose contents cannot take resources.
        identity.icon.push_back({ 16, 16, 0, 1, 32, BitmapPicture(16, kRed) });
        EXPECT_FALSE(pack::ApplyInstallerIdentity(stub, identity, error, note)) << c.what;
        EXPECT_NE(error.find(c.noted ? "cannot carry" : "no Windows program"), std::string::npos) << c.what << ": " << error;
    }
}
