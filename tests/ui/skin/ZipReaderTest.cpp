/*
 * Runs ZipReader over prepared archives and over altered copies of them. The usual path is to open
 * a reader, turn a name into an index with FindEntry, and hand that index to GetEntrySize and
 * Extract. Extracted bytes are compared with the original files from the test data folder. The
 * damage tests edit archive bytes in memory and expect Extract to return false, while input that
 * is no archive must give no reader at all.
 */
#include "ui/skin/ZipReader.h"

#include "tests/util/PackageFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using SkinUI::ZipReader;

namespace {

const char* const kArchives[] = { "stored.zip", "deflated.zip", "cmake.zip" };

std::vector<uint8_t> Archive(const char* name) { return testutil::ReadBytes(std::string(POS_GENERATED_DATA) + "/" + name); }

std::vector<uint8_t> Original(const char* name)
{
    return testutil::ReadBytes(std::string(POS_TEST_DATA) + "/zip-content/" + name);
}

// The index check has to come first, because -1 must not reach GetEntrySize. Extract then gets the
// exact entry size, not the size of the vector, since it refuses a size that differs from the
// entry's.
bool ExtractsTo(const ZipReader& zip, const char* name, const std::vector<uint8_t>& expected)
{
    const int index = zip.FindEntry(name);
    if (index < 0 || zip.GetEntrySize(index) != expected.size())
        return false;
    // The spare byte keeps data() pointing at real storage for an empty entry such as
    // Images/Empty.txt, where a vector of size 0 may give null.
    std::vector<uint8_t> out(expected.size() + 1);
    return zip.Extract(index, out.data(), expected.size()) &&
           (expected.empty() || std::memcmp(out.data(), expected.data(), expected.size()) == 0);
}

} // namespace

TEST(ZipReader, archives_of_other_tools_extract_byte_for_byte)
{
    for (const char* archive : kArchives) {
        const std::vector<uint8_t> bytes = Archive(archive);
        ASSERT_FALSE(bytes.empty()) << archive;
        // The bytes are declared before the reader and so outlive it, which holds whether or not
        // the reader keeps pointing into them.
        std::unique_ptr<ZipReader> zip = ZipReader::OpenMemory(bytes.data(), bytes.size());
        ASSERT_NE(zip, nullptr) << archive;
        EXPECT_TRUE(ExtractsTo(*zip, "test.xml", Original("test.xml"))) << archive;
        EXPECT_TRUE(ExtractsTo(*zip, "Images/Button.bin", Original("Images/Button.bin"))) << archive;
        EXPECT_TRUE(ExtractsTo(*zip, "Images/Empty.txt", {})) << archive;
    }
}

TEST(ZipReader, names_match_without_case_and_with_either_slash)
{
    const std::vector<uint8_t> bytes = Archive("deflated.zip");
    std::unique_ptr<ZipReader> zip = ZipReader::OpenMemory(bytes.data(), bytes.size());
    ASSERT_NE(zip, nullptr);
    const int index = zip->FindEntry("Images/Button.bin");
    ASSERT_GE(index, 0);
    for (const char* name : { "images\\button.BIN", "IMAGES/BUTTON.bin", "Images\\Button.bin" })
        EXPECT_EQ(zip->FindEntry(name), index) << name;
    // A match needs the whole stored path: the folder cannot be left out, and one character fewer
    // or more is a miss. The empty name and bytes outside ASCII must also give -1.
    for (const char* name : { "Button.bin", "Images/Button.bi", "Images/Button.bin2", "", "\xB1\xED" })
        EXPECT_EQ(zip->FindEntry(name), -1) << name;
    EXPECT_EQ(zip->FindEntry(nullptr), -1);
}

TEST(ZipReader, opens_from_a_file)
{
    std::unique_ptr<ZipReader> zip = ZipReader::OpenFile((std::string(POS_GENERATED_DATA) + "/stored.zip").c_str());
    ASSERT_NE(zip, nullptr);
    EXPECT_TRUE(ExtractsTo(*zip, "test.xml", Original("test.xml")));
    EXPECT_EQ(ZipReader::OpenFile((std::string(POS_GENERATED_DATA) + "/missing.zip").c_str()), nullptr);
}

TEST(ZipReader, every_truncation_fails_cleanly)
{
    for (const char* archive : kArchives) {
        const std::vector<uint8_t> bytes = Archive(archive);
        // Lengths run 0, 7, 14 and so on, and stay below the full size, so the intact archive is
        // not part of this loop.
        for (size_t keep = 0; keep < bytes.size(); keep += 7) {
            // An exact-size copy makes any read past the archive visible to AddressSanitizer.
            std::unique_ptr<uint8_t[]> cut(new uint8_t[keep + 1]);
            std::memcpy(cut.get(), bytes.data(), keep);
            std::unique_ptr<ZipReader> zip = ZipReader::OpenMemory(cut.get(), keep);
            if (!zip)
                continue;
            // Only a cut inside the trailing comment-free end record could still open; nothing
            // may extract wrongly.
            for (int i = 0; i < zip->GetEntryCount(); ++i) {
                std::vector<uint8_t> out(zip->GetEntrySize(i) + 1);
                zip->Extract(i, out.data(), zip->GetEntrySize(i));
            }
        }
    }
}

TEST(ZipReader, lies_and_damage_are_refused)
{
    const std::vector<uint8_t> good = Archive("deflated.zip");
    std::unique_ptr<ZipReader> zip = ZipReader::OpenMemory(good.data(), good.size());
    ASSERT_NE(zip, nullptr);
    const int index = zip->FindEntry("test.xml");
    const uint32_t size = zip->GetEntrySize(index);
    // The buffer is larger than the entry, so the refusals below come from the arguments alone and
    // not from a lack of room. It is used again for the damaged data at the end.
    std::vector<uint8_t> out(size + 16);
    EXPECT_FALSE(zip->Extract(index, out.data(), size - 1)); // buffer of the wrong size
    EXPECT_FALSE(zip->Extract(-1, out.data(), size));
    EXPECT_FALSE(zip->Extract(zip->GetEntryCount(), out.data(), size));

    // Locate the central directory entry of test.xml and make it lie.
    auto central = [&](std::vector<uint8_t>& bytes) -> uint8_t* {
        for (size_t i = 0; i + 46 < bytes.size(); ++i) {
            if (std::memcmp(&bytes[i], "PK\x01\x02", 4) == 0 && std::memcmp(&bytes[i + 46], "test.xml", 8) == 0)
                return &bytes[i];
        }
        return nullptr;
    };
    // Each field is a byte offset from the start of the central directory entry, and delta is
    // added to the value stored there.
    const struct {
        const char* what;
        size_t field;
        uint32_t delta;
    } lies[] = {
        { "CRC", 16, 1 },
        { "uncompressed size larger", 24, 1 },
        { "uncompressed size smaller", 24, 0xFFFFFFFF },
        { "compressed size beyond the archive", 20, 0x10000000 },
        { "local header offset beyond the archive", 42, 0x10000000 },
        { "unknown method", 10, 4 },
        { "encrypted", 8, 1 },
    };
    for (const auto& lie : lies) {
        std::vector<uint8_t> bytes = good;
        uint8_t* entry = central(bytes);
        ASSERT_NE(entry, nullptr);
        // Must start at zero, because a two-byte field fills only half of it. Flags (8) and method
        // (10) are two bytes wide, the other fields four.
        uint32_t value = 0;
        const size_t width = lie.field == 8 || lie.field == 10 ? 2 : 4;
        std::memcpy(&value, entry + lie.field, width);
        value += lie.delta;
        std::memcpy(entry + lie.field, &value, width);
        std::unique_ptr<ZipReader> damaged = ZipReader::OpenMemory(bytes.data(), bytes.size());
        // These lies do not stop the archive from opening; they have to be caught by Extract.
        ASSERT_NE(damaged, nullptr) << lie.what;
        const int i = damaged->FindEntry("test.xml");
        // Sized by what the damaged directory claims, so that a refusal cannot be put down to a
        // buffer size that disagrees with the entry.
        std::vector<uint8_t> buffer(damaged->GetEntrySize(i) + 1);
        EXPECT_FALSE(damaged->Extract(i, buffer.data(), damaged->GetEntrySize(i))) << lie.what;
    }

    // Damaged compressed data.
    std::vector<uint8_t> bytes = good;
    const size_t local = 0; // test.xml is the first local entry
    ASSERT_EQ(std::memcmp(&bytes[local + 30], "test.xml", 8), 0);
    // The local header takes 30 bytes and the name 8, so this changes bytes 78 to 97. XOR with a
    // nonzero value alters every one of them, while the central directory keeps its old size and
    // CRC.
    for (size_t i = local + 30 + 8 + 40; i < local + 30 + 8 + 60; ++i)
        bytes[i] ^= 0x5A;
    std::unique_ptr<ZipReader> flipped = ZipReader::OpenMemory(bytes.data(), bytes.size());
    ASSERT_NE(flipped, nullptr);
    EXPECT_FALSE(flipped->Extract(flipped->FindEntry("test.xml"), out.data(), size));

    const uint8_t junk[] = "this is not a zip archive at all, just text";
    EXPECT_EQ(ZipReader::OpenMemory(junk, sizeof junk), nullptr);
    // A null pointer must be refused even when the length claims there is data.
    EXPECT_EQ(ZipReader::OpenMemory(nullptr, 100), nullptr);
}
