/*
 * Builds record streams in memory, unpacks them below a scratch folder and compares the return
 * code, the printed lines, the files on disk and the progress steps with what each stream asks
 * for. The fixture's Unpack puts a product name after the scratch path and hands over to
 * UnpackInto, which runs UnpackRecords with stdout captured; one test calls UnpackStream directly
 * to pass its own progress sink and listener. A stream opens with an empty-named folder record,
 * which stands for the product folder. A folder's record has to come before the files inside it,
 * because a file record does not make its parent.
 */
#include "package/RecordUnpacker.h"

#include "common/NativeFiles.h"
#include "install/ProgressBarAdapters.h"
#include "tests/util/PackageFiles.h"
#include "tests/util/RecordingProgressBar.h"
#include "tests/util/ScratchFolder.h"
#include "tests/util/TreeFiles.h"
#include "tools/pack/RecordStreamBuilder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

using pack::RecordStreamBuilder;
using testutil::RecordingProgressBar;

namespace {

// GBK names used below.
const std::string kServerExe = "/\xC7\xAE\xCF\xE4\xB7\xFE\xCE\xF1\xC6\xF7.exe"; // "/钱箱服务器.exe"
// The stream carries the GBK bytes with a leading slash, while the checks look the file up by this
// UTF-8 form. The two constants must name the same file, or the secondary-point test would find it
// absent for the wrong reason.
const std::string kServerExeUtf8 = "钱箱服务器.exe";

// GoogleTest builds a new fixture for each test, so tests do not see each other's files. Loops and
// repeated Unpack calls inside one test do share the scratch folder, and what an earlier pass left
// there counts for the next.
class RecordUnpackerTest : public ::testing::Test {
protected:
    // Walks the stream below <scratch>\P\ and keeps what it printed.
    int Unpack(const std::vector<uint8_t>& stream, bool mainPoint = true, const std::string& product = "P")
    {
        // The trailing backslash closes the last folder level. Passing another product name, such
        // as "Main", gives a second empty target beside P in the same scratch folder.
        return UnpackInto(stream, m_folder.Ansi() + product + "\\", mainPoint);
    }

    // Takes the base path as it stands, so tests can pass malformed, empty or overlong ones.
    // Returns the unpacker's code and replaces m_output, which means the output of one run has to
    // be checked before the next run starts.
    int UnpackInto(const std::vector<uint8_t>& stream, const std::string& basePath, bool mainPoint = true)
    {
        // An exact-size copy lets AddressSanitizer catch any read past the stream.
        std::unique_ptr<uint8_t[]> copy(new uint8_t[stream.size()]);
        std::copy(stream.begin(), stream.end(), copy.get());
        ::testing::internal::CaptureStdout();
        // The call sits between the start and the end of the capture. GoogleTest allows one stdout
        // capture at a time, so nothing may leave the function between the two or the next capture
        // would abort the test program.
        const int result = UnpackRecords(copy.get(), stream.size(), basePath.c_str(), mainPoint);
        m_output = ::testing::internal::GetCapturedStdout();
        return result;
    }

    bool Exists(const std::string& relative) const
    {
        // True for a file that opens as well as for a folder, so it does not tell which one is
        // there. Tests that care about the kind ask IsNativeDirectory themselves.
        files::ScopedFile file = files::OpenNative(m_folder.NativeChild(relative), "rb");
        return file != nullptr || files::IsNativeDirectory(m_folder.NativeChild(relative));
    }

    std::string Content(const std::string& relative) const
    {
        // The result of ReadFile is not looked at and the text starts out empty, so an empty
        // answer alone does not prove that the file exists. The check of P/empty.dat therefore
        // asks Exists first.
        std::string content;
        testutil::ReadFile(m_folder.NativeChild(relative), content);
        return content;
    }

    // Ansi() already ends in a separator, as callers put names straight after it. It is used for
    // paths handed to the unpacker, while NativeChild() gives the path for looking at the disk
    // directly.
    testutil::ScratchFolder m_folder;
    std::string m_output;
};

// Takes a plain function pointer, so just lambdas without captures fit. Tests whose records depend
// on local variables drive a RecordStreamBuilder themselves. The end record is left to the
// callback, which lets a test leave it out.
std::vector<uint8_t> Stream(void (*build)(RecordStreamBuilder&))
{
    RecordStreamBuilder builder;
    build(builder);
    return builder.Bytes();
}

// The length is passed along, so an empty text gives a valid file record of size 0 that ends right
// after its size field.
void AddText(RecordStreamBuilder& b, const std::string& name, const std::string& text)
{
    b.AddFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The record's header declares the data size before the data exist, so the bytes appended
// afterwards must be exactly text.size(). The names in copies come on top of name: two copies mean
// three files.
void AddCopies(RecordStreamBuilder& b, const std::string& name, const std::vector<std::string>& copies,
               const std::string& text)
{
    b.BeginFileCopies(name, static_cast<uint32_t>(text.size()), copies);
    std::copy(text.begin(), text.end(), b.AppendData(text.size()));
}

// What the unpacker tells its listener, one line per file.
class WrittenFiles final : public package::WriteListener {
public:
    void FolderMade(std::string_view) override {}
    // Joins the arguments with spaces, so a one-byte file written in one go reads "/after 1 0 1
    // <crc>": whole size 1, offset 0, size 1.
    void FileWritten(std::string_view name, uint64_t wholeSize, uint64_t offset, uint64_t size, uint32_t crc) override
    {
        lines.push_back(std::string(name) + " " + std::to_string(wholeSize) + " " + std::to_string(offset) + " " +
                        std::to_string(size) + " " + std::to_string(crc));
    }
    std::vector<std::string> lines;
};

// A progress sink handed directly to UnpackStream. It keeps each step separately rather than a
// total, so a test can tell one advance of 99 from several smaller ones.
class Counted final : public package::ProgressSink {
public:
    void Advance(int32_t units) override { advances.push_back(units); }
    std::vector<int32_t> advances;
};

} // namespace

// Covers a normal stream from start to end: nested folders, a file with content and one without.
TEST_F(RecordUnpackerTest, stream_creates_its_tree_and_reports_the_lines)
{
    const std::vector<uint8_t> stream = Stream([](RecordStreamBuilder& b) {
        b.AddDirectory("");
        b.AddDirectory("/bin");
        AddText(b, "/bin/a.txt", "alpha");
        AddText(b, "/empty.dat", "");
        b.AddDirectory("/bin/sub");
        b.AddDirectory("/logs");
        b.End();
    });
    EXPECT_EQ(Unpack(stream), kUnpackOk);
    EXPECT_EQ(Content("P/bin/a.txt"), "alpha");
    EXPECT_TRUE(Exists("P/empty.dat"));
    EXPECT_EQ(Content("P/empty.dat"), "");
    EXPECT_TRUE(files::IsNativeDirectory(m_folder.NativeChild("P/bin/sub")));
    EXPECT_TRUE(files::IsNativeDirectory(m_folder.NativeChild("P/logs")));

    // The product folder is made from the base path before "start dec", so its own empty-named
    // record prints no second line. Files print nothing on success. Record names are joined with
    // the slash they carry, hence "/bin" after a base path written with backslashes.
    const std::string base = m_folder.Ansi() + "P";
    EXPECT_EQ(m_output, "mkdir " + base + "\nstart dec\nmkdir " + base + "/bin\nmkdir " + base + "/bin/sub\nmkdir " +
                            base + "/logs\nextra end\n");
}

TEST_F(RecordUnpackerTest, missing_folders_of_the_base_path_are_created_one_level_at_a_time)
{
    const std::vector<uint8_t> stream = Stream([](RecordStreamBuilder& b) {
        b.AddDirectory("");
        b.End();
    });
    // Program Files exists beforehand, so just the two missing levels A and A\B appear as mkdir
    // lines. Both come before "start dec", because the base path is completed before the records
    // are walked.
    ASSERT_TRUE(testutil::MakeFolders(m_folder.Native(), "Program Files"));
    // A "/" in the base path is reported and kept as "\".
    EXPECT_EQ(UnpackInto(stream, m_folder.Ansi() + "Program Files/A/B\\"), kUnpackOk);
    EXPECT_EQ(m_output, "mkdir " + m_folder.Ansi() + "Program Files\\A\nmkdir " + m_folder.Ansi() +
                            "Program Files\\A\\B\nstart dec\nextra end\n");
    EXPECT_TRUE(files::IsNativeDirectory(m_folder.NativeChild("Program Files/A/B")));
}

TEST_F(RecordUnpackerTest, unpacking_again_overwrites_files_and_keeps_folders_quiet)
{
    // The first text is longer on purpose. If the second run wrote over the old bytes without
    // truncating, the file would read "new contents, longer" instead of "new".
    const std::vector<uint8_t> first = Stream([](RecordStreamBuilder& b) {
        b.AddDirectory("");
        b.AddDirectory("/d");
        AddText(b, "/d/f", "old contents, longer");
        b.End();
    });
    const std::vector<uint8_t> second = Stream([](RecordStreamBuilder& b) {
        b.AddDirectory("");
        b.AddDirectory("/d");
        AddText(b, "/d/f", "new");
        b.End();
    });
    ASSERT_EQ(Unpack(first), kUnpackOk);
    EXPECT_EQ(Unpack(second), kUnpackOk);
    EXPECT_EQ(Content("P/d/f"), "new");
    // This is the output of the second run alone. No mkdir line shows up, since P and P/d were
    // there already and just newly made folders are reported.
    EXPECT_EQ(m_output, "start dec\nextra end\n");
}

TEST_F(RecordUnpackerTest, progress_counts_stream_bytes_up_to_each_file_record)
{
    const std::vector<uint8_t> stream = Stream([](RecordStreamBuilder& b) {
        b.AddDirectory("");       // 3 bytes
        b.AddDirectory("/d");     // 5 bytes
        AddText(b, "/d/e", "");   // 7 + 4 bytes
        AddText(b, "/d/f", "xyz"); // 7 + 4 + 3 bytes
        b.AddDirectory("/g");     // 5 bytes, never reported
        b.End();                  // 1 byte, never reported
    });
    // The recorder is not passed to Unpack, yet it receives the steps, so it has to be constructed
    // before the run and stay alive during it.
    RecordingProgressBar progress;
    ASSERT_EQ(Unpack(stream), kUnpackOk);
    // Each step covers the stream from the end of the previous file record to the end of this one,
    // including folder records in between. The first is 3 + 5 + 11 = 19 and the second 7 + 4 + 3 =
    // 14.
    EXPECT_EQ(progress.advances, (std::vector<int32_t> { 3 + 5 + 11, 14 }));
    // The stream is 39 bytes long and the steps add up to 33. The missing 6 are the trailing
    // folder record and the end record, as no file follows to report them.
    EXPECT_EQ(progress.Sum(), int64_t(stream.size()) - 6);
}

// The same stream is unpacked twice, first as a secondary point and then as the main point under
// another product name, so the files of the second run cannot hide what the first left out.
TEST_F(RecordUnpackerTest, secondary_point_leaves_out_server_files_but_counts_them)
{
    const std::string serverExe = kServerExe;
    auto build = [&](RecordStreamBuilder& b) {
        b.AddDirectory("");
        b.AddDirectory("/jars");
        AddText(b, "/jars/RkServer_2.1.jar", "server archive");
        AddText(b, "/jars/common.jar", "shared");
        AddText(b, serverExe, "server program");
        b.AddDirectory("/RkServer_data");
        b.End();
    };
    // The lambda captures serverExe and cannot be turned into the function pointer that Stream
    // takes, so the builder is used directly.
    RecordStreamBuilder builder;
    build(builder);
    const std::vector<uint8_t> stream = builder.Bytes();

    RecordingProgressBar progress;
    ASSERT_EQ(Unpack(stream, false), kUnpackOk);
    EXPECT_FALSE(Exists("P/jars/RkServer_2.1.jar"));
    EXPECT_FALSE(Exists("P/" + kServerExeUtf8));
    EXPECT_EQ(Content("P/jars/common.jar"), "shared");
    // Folders are still created, also one whose name holds the marker.
    EXPECT_TRUE(files::IsNativeDirectory(m_folder.NativeChild("P/RkServer_data")));
    // Three file records give three steps, although two of the files were skipped. The counts are
    // checked before the second Unpack, because the recorder is still alive then.
    EXPECT_EQ(progress.advances.size(), 3u);
    // Only the trailing folder record and the end record go unreported.
    EXPECT_EQ(progress.Sum(), int64_t(stream.size()) - int64_t(RecordStreamBuilder::DirectoryRecordSize(14)) - 1);

    ASSERT_EQ(Unpack(stream, true, "Main"), kUnpackOk);
    EXPECT_EQ(Content("Main/jars/RkServer_2.1.jar"), "server archive");
    EXPECT_EQ(Content("Main/" + kServerExeUtf8), "server program");
}

// A stray type in the last position is reported but still counts as the end of the stream. The
// builder callback leaves out End so that the pushed byte takes that position.
TEST_F(RecordUnpackerTest, unknown_type_as_the_last_byte_ends_the_stream_successfully)
{
    for (uint8_t type : { 0, 3, 4, 9, 11, 255 }) {
        std::vector<uint8_t> stream = Stream([](RecordStreamBuilder& b) { b.AddDirectory(""); });
        stream.push_back(type);
        EXPECT_EQ(Unpack(stream), kUnpackOk);
        // Type 0 comes first in the list, so just that pass creates P and prints its mkdir line.
        // The later passes find the folder in place.
        EXPECT_EQ(m_output, std::string(type == 0 ? "mkdir " + m_folder.Ansi() + "P\n" : "") + "start dec\ninvalid type " +
                                std::to_string(type) + "\nextra end\n");
    }
}

TEST_F(RecordUnpackerTest, unknown_type_before_the_last_byte_is_a_damaged_chunk)
{
    for (uint8_t type : { 0, 5, 9, 11, 255 }) {
        std::vector<uint8_t> stream = Stream([](RecordStreamBuilder& b) { b.AddDirectory(""); });
        stream.push_back(type);
        // These bytes are shaped like a folder record for "/x" followed by one more byte. Were the
        // walk to skip the stray type and carry on, P/x would appear, which the last check of the
        // loop rules out.
        stream.insert(stream.end(), { 1, 0, 2, '/', 'x', 10 }); // never looked at
        EXPECT_EQ(Unpack(stream), kUnpackFailed) << int(type);
        EXPECT_EQ(m_output.find("extra end"), std::string::npos);
        EXPECT_FALSE(Exists("P/x"));
    }
}

// The stream has 3 + 5 + 27 + 1 = 36 bytes, so the cuts run from 0 to 35 bytes. With 35 the file
// itself is complete and the run must still fail, since success depends on the end record too.
TEST_F(RecordUnpackerTest, streams_that_end_too_soon_fail_without_reading_past_them)
{
    const std::vector<uint8_t> whole = Stream([](RecordStreamBuilder& b) {
        b.AddDirectory("");
        b.AddDirectory("/d");
        AddText(b, "/d/file", "payload bytes");
        b.End();
    });
    // Every cut of the stream, down to nothing, lacks its end record.
    for (size_t keep = 0; keep < whole.size(); ++keep) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + keep);
        EXPECT_EQ(Unpack(cut), kUnpackFailed) << keep;
    }
}

TEST_F(RecordUnpackerTest, file_in_a_folder_nobody_created_fails)
{
    const std::vector<uint8_t> stream = Stream([](RecordStreamBuilder& b) {
        b.AddDirectory("");
        // No record makes /nowhere, and the unpacker does not create a file's missing parent by
        // itself.
        AddText(b, "/nowhere/f", "x");
        b.End();
    });
    EXPECT_EQ(Unpack(stream), kUnpackFailed);
}

TEST_F(RecordUnpackerTest, folder_that_exists_as_a_file_fails)
{
    const std::vector<uint8_t> stream = Stream([](RecordStreamBuilder& b) {
        b.AddDirectory("");
        AddText(b, "/d", "a file");
        // An existing folder is accepted quietly, but here the name belongs to the file written by
        // the record just before it, so the folder cannot be made.
        b.AddDirectory("/d");
        b.End();
    });
    EXPECT_EQ(Unpack(stream), kUnpackFailed);
}

TEST_F(RecordUnpackerTest, base_path_starting_with_a_separator_fails_at_once)
{
    const std::vector<uint8_t> stream = Stream([](RecordStreamBuilder& b) {
        b.AddDirectory("");
        b.End();
    });
    // The path is completed level by level, cutting at separators. With a separator in front the
    // first level is empty, which gives the bare "mkdir " line and a failure before "start dec" is
    // printed.
    EXPECT_EQ(UnpackInto(stream, "\\\\server\\share\\P\\"), kUnpackFailed);
    EXPECT_EQ(m_output, "mkdir \n");
}

// The names try parent steps with both separators, a drive letter, a doubled slash and a missing
// or wrong first separator. Each one has to be refused before anything is written.
TEST_F(RecordUnpackerTest, names_leaving_the_product_folder_write_nothing)
{
    for (const std::string& name : std::vector<std::string> { "/../escaped", "/d/../../escaped", "/..\\escaped", "\\escaped", "escaped", "/C:/escaped",
                                    "//escaped" }) {
        std::vector<uint8_t> stream = Stream([](RecordStreamBuilder& b) {
            b.AddDirectory("");
            b.AddDirectory("/d");
        });
        // The name comes from the loop, which a capture-free callback cannot see, so the rest of
        // the stream is built separately and appended. The folder /d is already in the first half,
        // so "/d/../../escaped" would resolve if it were followed.
        RecordStreamBuilder tail;
        AddText(tail, name, "should not be written");
        tail.End();
        stream.insert(stream.end(), tail.Bytes().begin(), tail.Bytes().end());
        EXPECT_EQ(Unpack(stream), kUnpackFailed) << name;
        EXPECT_FALSE(Exists("escaped")) << name;
        // The base path is joined without its trailing separator, so the name "escaped", which has
        // no slash, would become a sibling of P called Pescaped.
        EXPECT_FALSE(Exists("Pescaped")) << name;
    }
}

TEST_F(RecordUnpackerTest, paths_beyond_1023_bytes_fail)
{
    const std::vector<uint8_t> stream = Stream([](RecordStreamBuilder& b) {
        b.AddDirectory("");
        b.End();
    });
    EXPECT_EQ(UnpackInto(stream, std::string(1024, 'a')), kUnpackFailed);
    // An empty base path is refused as well, so nothing lands in the current folder by default.
    EXPECT_EQ(UnpackInto(stream, ""), kUnpackFailed);

    const std::string base = m_folder.Ansi() + "P\\";
    // The base loses its trailing backslash when joined. For a base of 20 bytes this is 19 + 1 +
    // 1004 = 1024, one byte more than the longest path accepted.
    const std::string longName = "/" + std::string(1024 - base.size(), 'n'); // joined: exactly 1024 bytes
    RecordStreamBuilder builder;
    builder.AddDirectory("");
    builder.AddDirectory(longName);
    builder.End();
    EXPECT_EQ(UnpackInto(builder.Bytes(), base), kUnpackFailed);
    // The overlong folder is refused before its mkdir line is printed. The line for the base
    // folder itself may still be there.
    EXPECT_EQ(m_output.find("mkdir " + base.substr(0, base.size() - 1) + "/n"), std::string::npos);
}

#ifndef _WIN32
// A full disk: a tmpfs of 64 KiB (mounting needs root; elsewhere the case is skipped). The file
// cut short is removed and named, the walk fails, and the files before it stay.
TEST_F(RecordUnpackerTest, file_cut_short_by_a_full_disk_is_removed_and_named)
{
    const std::string disk = m_folder.NativeChild("disk");
    ASSERT_TRUE(files::CreateNativeDirectory(disk));
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    const std::vector<uint8_t> stream = Stream([](RecordStreamBuilder& b) {
        b.AddDirectory("");
        AddText(b, "/small", "fits");
        // 200000 bytes cannot fit into 64 KiB (65536 bytes), so the write breaks off partway,
        // after /small has been stored.
        AddText(b, "/big", std::string(200000, 'z'));
        b.End();
    });
    const int result = UnpackInto(stream, m_folder.Ansi() + "disk\\P\\");
    // The disk is looked at before the unmount, because the files go away with the tmpfs. The
    // expectations come after it, so a failed check does not leave the mount behind.
    const bool bigLeft = Exists("disk/P/big");
    const std::string small = Content("disk/P/small");
    ::umount(disk.c_str());
    EXPECT_EQ(result, kUnpackFailed);
    EXPECT_FALSE(bigLeft);
    EXPECT_EQ(small, "fits");
    EXPECT_NE(m_output.find("cannot write " + m_folder.Ansi() + "disk\\P/big\n"), std::string::npos) << m_output;
}

// Links already in the target are never gone through: a link where a file goes is replaced by
// the file (its target untouched), a link in a folder's place fails the walk.
TEST_F(RecordUnpackerTest, links_in_the_target_are_not_followed)
{
    ASSERT_TRUE(testutil::MakeFolders(m_folder.Native(), "P"));
    ASSERT_TRUE(testutil::MakeFolders(m_folder.Native(), "elsewhere"));
    ASSERT_TRUE(testutil::WriteFile(m_folder.NativeChild("victim.txt"), "keep me"));
    // The link is placed where the stream will write /file. Opening it for writing in the ordinary
    // way would overwrite victim.txt.
    ASSERT_EQ(::symlink(m_folder.NativeChild("victim.txt").c_str(), m_folder.NativeChild("P/file").c_str()), 0);
    const std::vector<uint8_t> files = Stream([](RecordStreamBuilder& b) {
        b.AddDirectory("");
        AddText(b, "/file", "new content");
        b.End();
    });
    EXPECT_EQ(Unpack(files), kUnpackOk);
    EXPECT_EQ(Content("victim.txt"), "keep me");
    EXPECT_EQ(Content("P/file"), "new content");

    ASSERT_EQ(::symlink(m_folder.NativeChild("elsewhere").c_str(), m_folder.NativeChild("P/sub").c_str()), 0);
    const std::vector<uint8_t> folders = Stream([](RecordStreamBuilder& b) {
        b.AddDirectory("");
        b.AddDirectory("/sub");
        AddText(b, "/sub/x", "x");
        b.End();
    });
    // The link leads to a real folder, so a check that follows links would accept it as /sub and
    // put x into elsewhere. The walk has to stop at the folder record instead.
    EXPECT_EQ(Unpack(folders), kUnpackFailed);
    EXPECT_FALSE(Exists("elsewhere/x"));

    // A link named like the product folder would send every file elsewhere.
    ASSERT_EQ(::symlink(m_folder.NativeChild("elsewhere").c_str(), m_folder.NativeChild("Linked").c_str()), 0);
    // The rule also holds for the base path, not just for folders named in the stream.
    EXPECT_EQ(Unpack(files, true, "Linked"), kUnpackFailed);
    EXPECT_FALSE(Exists("elsewhere/file"));
}
#endif

TEST_F(RecordUnpackerTest, a_copies_record_writes_its_data_under_every_name_once_decoded)
{
    const std::string licence = "Licensed to the shop, every till.";
    RecordStreamBuilder b;
    b.AddDirectory("");
    b.AddDirectory("/a");
    b.AddDirectory("/b");
    AddCopies(b, "/a/licence.txt", { "/b/licence.txt", "/licence.txt" }, licence);
    AddText(b, "/after", "x");
    b.End();

    WrittenFiles listener;
    Counted progress;
    const std::string base = m_folder.Ansi() + "P\\";
    ::testing::internal::CaptureStdout();
    // UnpackStream is called directly because UnpackInto offers no way to pass a listener. The
    // sink and the listener are locals and outlive the call.
    const int result = package::UnpackStream(b.Bytes().data(), b.Bytes().size(), base.c_str(), true, progress, nullptr,
                                             &listener);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, kUnpackOk);
    for (const char* name : { "P/a/licence.txt", "P/b/licence.txt", "P/licence.txt" })
        EXPECT_EQ(Content(name), licence) << name;
    EXPECT_EQ(Content("P/after"), "x");
    // One advance for the whole record, its names and its data, as for any file record.
    const size_t header = package::FileCopiesRecordSize(14, 2, 14 + 12);
    // The header is 1 + 2 + 14 + 4 + 2 bytes for type, name length, name, size and copy count,
    // then 2 + 14 and 2 + 12 for the copies: 53. With 33 bytes of text and 13 of folder records
    // the first step is 99.
    EXPECT_EQ(progress.advances, (std::vector<int32_t> { int32_t(3 + 5 + 5 + header + licence.size()), 14 }));
    const std::string crc = std::to_string(::crc32(0, reinterpret_cast<const Bytef*>(licence.data()), uInt(licence.size())));
    const std::string size = std::to_string(licence.size());
    // Each name is reported as a whole file of its own, with offset 0 and the same CRC, in the
    // order of the record, although the data are in the stream once.
    EXPECT_EQ(listener.lines, (std::vector<std::string> { "/a/licence.txt " + size + " 0 " + size + " " + crc,
                                                          "/b/licence.txt " + size + " 0 " + size + " " + crc,
                                                          "/licence.txt " + size + " 0 " + size + " " + crc,
                                                          "/after 1 0 1 " + std::to_string(::crc32(0, reinterpret_cast<const Bytef*>("x"), 1)) }));
}

TEST_F(RecordUnpackerTest, a_secondary_point_leaves_out_the_server_names_of_a_copies_record)
{
    const std::vector<uint8_t> stream = Stream([](RecordStreamBuilder& b) {
        b.AddDirectory("");
        b.AddDirectory("/jars");
        // The first name is a server file, one copy is not: the data still reach that copy.
        AddCopies(b, "/jars/RkServer_core.jar", { "/jars/core.jar", "/jars/RkServer_old.jar" }, "jar bytes");
        b.End();
    });
    ASSERT_EQ(Unpack(stream, false), kUnpackOk);
    EXPECT_FALSE(Exists("P/jars/RkServer_core.jar"));
    EXPECT_FALSE(Exists("P/jars/RkServer_old.jar"));
    EXPECT_EQ(Content("P/jars/core.jar"), "jar bytes");

    // On the main point the same record yields all three files, which shows that the names were
    // left out by the kind of point and not by a fault in the record.
    ASSERT_EQ(Unpack(stream, true, "Main"), kUnpackOk);
    for (const char* name : { "Main/jars/RkServer_core.jar", "Main/jars/core.jar", "Main/jars/RkServer_old.jar" })
        EXPECT_EQ(Content(name), "jar bytes") << name;
}

// A copies record succeeds or fails as a unit: when one name or the data fail, files already begun
// under the other names are removed too. The cases share one scratch folder, so a file left by one
// would also show up in the next.
TEST_F(RecordUnpackerTest, a_copies_record_that_cannot_be_written_whole_leaves_none_of_its_files)
{
    struct Case {
        const char* what;
        std::vector<std::string> copies;
        size_t cut; // bytes taken off the stream's end, 0 for none
    };
    const Case cases[] = {
        { "a copy in a folder nobody made", { "/b/licence", "/nowhere/licence" }, 0 },
        { "a copy where a folder stands", { "/b/licence", "/b/taken" }, 0 },
        { "a copy leaving the product folder", { "/b/licence", "/../escaped" }, 0 },
        { "the stream ending inside the data", { "/b/licence", "/b/other" }, 4 },
    };
    for (const Case& c : cases) {
        // Prepares P/b/taken as a folder, which the second case names as a file. Later passes find
        // it already there.
        ASSERT_TRUE(testutil::MakeFolders(m_folder.Native(), "P/b/taken"));
        RecordStreamBuilder b;
        b.AddDirectory("");
        b.AddDirectory("/a");
        b.AddDirectory("/b");
        AddCopies(b, "/a/licence", c.copies, "licence text");
        b.End();
        std::vector<uint8_t> stream = b.Bytes();
        // A cut of 4 takes the end record and the last 3 of the 12 text bytes, so the data stop
        // after 9 bytes, when the files have already been begun.
        stream.resize(stream.size() - c.cut);
        EXPECT_EQ(Unpack(stream), kUnpackFailed) << c.what;
        EXPECT_FALSE(Exists("P/a/licence")) << c.what;
        EXPECT_FALSE(Exists("P/b/licence")) << c.what;
        EXPECT_FALSE(Exists("P/b/other")) << c.what;
        EXPECT_FALSE(Exists("escaped")) << c.what;
    }
}
