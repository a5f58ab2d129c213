/*
 * Checks the text form of the install record, the comparison of file names, and the collector that
 * builds a record from the parts of files as they are written. One sample record is serialized,
 * then read back, cut, flipped or edited, and Parse has to accept or refuse the result. In memory
 * the texts are GBK while the serialized bytes are UTF-8, so searches in the bytes use UTF-8
 * escapes and comparisons of fields use GBK ones. Edited records get a matching sum again;
 * otherwise the sum would refuse them before the rule under test is reached.
 */
#include "install/InstallRecord.h"

#include "install/RecordCollector.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// A record with the awkward values in it: the secondary role, double-byte names throughout, an
// empty file, whose CRC-32 is 0, and a file name whose trail byte equals a backslash.
InstallRecord Sample()
{
    InstallRecord record;
    record.product = "\xCA\xD5\xD2\xF8"; // 收银
    record.client = "\xCA\xD5\xD2\xF8";
    record.server = "\xCA\xD5\xD2\xF8\xB7\xFE\xCE\xF1\xC6\xF7";
    record.version = "2.0";
    record.mainPoint = false;
    record.entryKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\\xCA\xD5\xD2\xF8";
    record.startMenu = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\\xCA\xD5\xD2\xF8";
    record.shortcuts = { "C:\\Users\\till\\Desktop\\\xCA\xD5\xD2\xF8.lnk" };
    record.folders = { "jars", "\xCA\xFD\xBE\xDD" }; // 数据
    record.files = { { "jars\\a.jar", 12, 0xDEADBEEF }, { "\xCA\xFD\xBE\xDD\\\xB1\x5C.txt", 0, 0 } };
    return record;
}

std::string Serialized(const InstallRecord& record)
{
    std::string bytes;
    EXPECT_TRUE(record.Serialize(bytes));
    return bytes;
}

// A record's bytes with `from` replaced by `to` and the sum made right again, so that only the
// changed line is judged.
std::string WithLine(const std::string& from, const std::string& to)
{
    // `from` has to be given as it stands in the serialized text, so in UTF-8, and its first
    // occurrence is the one replaced. A text that is not there fails the check and then makes
    // replace throw, which ends the test.
    std::string bytes = Serialized(Sample());
    const size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    bytes.replace(at, from.size(), to);
    // The sum covers everything in front of the "end" line, so the old line is cut off before the
    // new sum is taken.
    const size_t end = bytes.rfind("end\t");
    bytes.resize(end);
    // Eight hexadecimal digits and the closing zero.
    char sum[9];
    std::snprintf(sum, sizeof sum, "%08lx", ::crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
    return bytes + "end\t" + sum + "\n";
}

} // namespace

TEST(InstallRecord, reads_back_what_it_wrote_as_utf8_text)
{
    const std::string bytes = Serialized(Sample());
    EXPECT_NE(bytes.find("product\t\xE6\x94\xB6\xE9\x93\xB6\n"), std::string::npos); // UTF-8 on disk
    // The path comes last on the line, after the size in decimal and the sum in lower-case
    // hexadecimal; the refusal cases below edit these same spellings.
    EXPECT_NE(bytes.find("file\t12\tdeadbeef\tjars\\a.jar\n"), std::string::npos);
    InstallRecord read;
    ASSERT_TRUE(InstallRecord::Parse(bytes, read));
    const InstallRecord sample = Sample();
    EXPECT_EQ(read.product, sample.product);
    EXPECT_EQ(read.server, sample.server);
    EXPECT_EQ(read.version, "2.0");
    EXPECT_FALSE(read.mainPoint);
    EXPECT_EQ(read.entryKey, sample.entryKey);
    EXPECT_EQ(read.startMenu, sample.startMenu);
    EXPECT_EQ(read.shortcuts, sample.shortcuts);
    EXPECT_EQ(read.folders, sample.folders);
    ASSERT_EQ(read.files.size(), 2u);
    EXPECT_EQ(read.files[0].path, "jars\\a.jar");
    EXPECT_EQ(read.files[0].size, 12u);
    EXPECT_EQ(read.files[0].crc, 0xDEADBEEFu);
    EXPECT_EQ(read.files[1].path, sample.files[1].path); // a trail byte 0x5C is no separator
}

TEST(InstallRecord, damaged_or_cut_records_and_paths_that_leave_the_product_folder_are_refused)
{
    const std::string good = Serialized(Sample());
    InstallRecord read;
    // Every cut, also one that ends on a line end, loses the "end" line or its sum.
    for (size_t length = 0; length < good.size(); ++length)
        EXPECT_FALSE(InstallRecord::Parse(good.substr(0, length), read)) << length;
    // Flips in the body no longer fit the sum, and flips in the last line spoil the sum or the
    // word in front of it, so no byte of the record goes unguarded.
    for (size_t i = 0; i < good.size(); ++i) {
        std::string flipped = good;
        flipped[i] = static_cast<char>(flipped[i] ^ 0x01);
        EXPECT_FALSE(InstallRecord::Parse(flipped, read)) << "flip at " << i;
    }
    // The record before the extra line is intact, sum included: "end" has to be the last line, or
    // entries could be added that no sum covers.
    EXPECT_FALSE(InstallRecord::Parse(good + "file\t1\t00000000\tx\n", read)); // after "end"

    // Each case changes one text and is refused for its content alone. The paths are what an
    // uninstaller would delete: jars\..\..\a.jar goes down one level and up two, ending beside the
    // product folder, and NUL names a device in whatever folder it appears.
    const struct {
        const char* what;
        std::string from;
        std::string to;
    } cases[] = {
        { "a step up", "jars\\a.jar", "..\\a.jar" },
        { "a step up further in", "jars\\a.jar", "jars\\..\\..\\a.jar" },
        { "a drive", "jars\\a.jar", "C:\\Windows\\a.jar" },
        { "a rooted path", "jars\\a.jar", "\\Windows\\a.jar" },
        { "a device", "jars\\a.jar", "jars\\NUL" },
        { "a folder upwards", "folder\tjars", "folder\t.." },
        { "an entry of another hive", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\", "SOFTWARE\\Classes\\" },
        { "a key below the entry", "Uninstall\\\xE6\x94\xB6\xE9\x93\xB6", "Uninstall\\a\\b" },
        { "a shortcut that is no link", "\xE6\x94\xB6\xE9\x93\xB6.lnk", "\xE6\x94\xB6\xE9\x93\xB6.exe" },
        { "a relative shortcut", "shortcut\tC:\\Users", "shortcut\tUsers" },
        { "a shortcut with a step up", "C:\\Users\\till", "C:\\Users\\..\\Windows" },
        { "a size that is no number", "file\t12\t", "file\t1x\t" },
        { "a sum that is no sum", "deadbeef", "deadbeeg" },
        { "an unknown role", "role\tsecondary", "role\tboth" },
        { "another version", "pos-install-record\t1", "pos-install-record\t2" },
    };
    for (const auto& c : cases)
        EXPECT_FALSE(InstallRecord::Parse(WithLine(c.from, c.to), read)) << c.what;
    // A kind a later writer adds is skipped.
    EXPECT_TRUE(InstallRecord::Parse(WithLine("role\tsecondary\n", "role\tsecondary\nservice\tPosService\n"), read));
}

TEST(InstallRecord, names_compare_as_windows_compares_them)
{
    EXPECT_TRUE(SameFileName("Jars\\A.JAR", "jars\\a.jar"));
    EXPECT_FALSE(SameFileName("jars\\a.jar", "jars\\b.jar"));
    // Two characters that differ only in a trail byte's letter case are different characters.
    EXPECT_FALSE(SameFileName("\xB0\x41", "\xB0\x61"));
    // After the double-byte character the comparison is back to single bytes, where letter case is
    // ignored again.
    EXPECT_TRUE(SameFileName("\xB0\x41x", "\xB0\x41X"));
}

TEST(RecordCollector, parts_of_a_file_from_any_thread_join_into_the_whole_files_sum)
{
    // 34 bytes in all; the first part, with its bar, takes 15 and the second the other 19.
    const std::string content = "the first part|and the second part";
    const auto crcOf = [](const std::string& text) {
        return static_cast<uint32_t>(::crc32_z(0, reinterpret_cast<const Bytef*>(text.data()), text.size()));
    };
    RecordCollector collector;
    collector.FolderMade("/jars");
    // The arguments after the path are the whole size, the part's offset, its length and its sum.
    // The later part is reported first, and no content is handed over, so the whole file's sum has
    // to come from the sums and lengths of the parts, joined by offset and not by arrival.
    collector.FileWritten("/jars/big.bin", content.size(), 15, content.size() - 15, crcOf(content.substr(15)));
    collector.FileWritten("/jars/big.bin", content.size(), 0, 15, crcOf(content.substr(0, 15)));
    // No folder was reported for this file: lib and lib\deep are taken from its path, the parent
    // listed ahead of the child.
    collector.FileWritten("/lib/deep/x.dll", 3, 0, 3, crcOf("abc"));
    InstallRecord record;
    ASSERT_TRUE(collector.Fill(record));
    EXPECT_EQ(record.folders, (std::vector<std::string> { "jars", "lib", "lib\\deep" }));
    ASSERT_EQ(record.files.size(), 2u);
    EXPECT_EQ(record.files[0].path, "jars\\big.bin");
    EXPECT_EQ(record.files[0].size, content.size());
    EXPECT_EQ(record.files[0].crc, crcOf(content));

    // A file whose parts leave a gap was not written whole.
    RecordCollector gap;
    // Bytes 0 to 3 and 5 to 9 are written and byte 4 is not, so nine of the ten are covered and
    // Fill refuses the record.
    gap.FileWritten("/a", 10, 0, 4, 0);
    gap.FileWritten("/a", 10, 5, 5, 0);
    InstallRecord partial;
    EXPECT_FALSE(gap.Fill(partial));
}
