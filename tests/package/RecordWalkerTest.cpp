/*
 * Runs RecordWalker over one small stream and over damaged variants of it. A handler turns each
 * callback into a line of text, so a walk can be compared as a list: first for the whole stream at
 * once, then for the same bytes fed in pieces of each possible size. The second test checks the
 * final WalkState and the stray type for each variant. The damaged variants are made by patching
 * fixed offsets of the sample, so a change to the sample means recomputing those offsets and the
 * expected positions.
 */
#include "package/RecordWalker.h"

#include "tools/pack/RecordStreamBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using package::RecordWalker;
using package::WalkState;

namespace {

// Writes down what the walk reports, file data joined per file.
class Transcript final : public package::RecordHandler {
public:
    bool Directory(std::string_view name) override { return Add("dir " + std::string(name)); }
    bool BeginFile(std::string_view name, uint32_t size) override
    {
        return Add("file " + std::string(name) + " " + std::to_string(size) + ":");
    }
    // Kept apart from BeginFile by its own prefix, so a part mistaken for a whole file would
    // change the transcript. The sample holds no part records.
    bool BeginFilePart(std::string_view name, uint32_t whole, uint32_t offset, uint32_t size) override
    {
        return Add("part " + std::string(name) + " " + std::to_string(whole) + "@" + std::to_string(offset) + " " +
                   std::to_string(size) + ":");
    }
    bool FileCopy(std::string_view name) override { return Add("copy " + std::string(name)); }
    bool FileData(const uint8_t* data, size_t count) override
    {
        // Data join the line added last, so a begin or copy callback must have come first. However
        // the data are sliced, the text ends up the same, which makes walks with different piece
        // sizes comparable.
        lines.back().append(reinterpret_cast<const char*>(data), count);
        return true;
    }
    // The position is the stream offset just after the file's data. For /d/f it is 3 + 5 + (1 + 2
    // + 4 + 4 + 14) = 33.
    bool EndFile(uint64_t position) override { return Add("end at " + std::to_string(position)); }

    std::vector<std::string> lines;

private:
    // Returns true each time, so a handler that refuses a record is not covered by these tests.
    bool Add(std::string line)
    {
        lines.push_back(std::move(line));
        return true;
    }
};

// The records start at 0, 3, 8, 33 and 46, with the end record at 87, which makes 88 bytes. The
// tests below count on these offsets.
std::vector<uint8_t> Sample()
{
    pack::RecordStreamBuilder b;
    b.AddDirectory("");
    b.AddDirectory("/d");
    const std::string text = "some file data";
    b.AddFile("/d/f", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    b.AddFile("/empty", nullptr, 0);
    b.BeginFileCopies("/d/licence", 3, { "/licence", "/d/copy" });
    std::memcpy(b.AppendData(3), "MIT", 3);
    b.End();
    return b.Bytes();
}

} // namespace

TEST(RecordWalker, pieces_of_any_size_give_the_same_walk_as_the_whole_stream)
{
    const std::vector<uint8_t> stream = Sample();
    Transcript whole;
    ASSERT_EQ(RecordWalker::WalkAll(stream.data(), stream.size(), whole), WalkState::Ended);
    // The names of a copies record arrive before its data, so "MIT" is joined to the last copy's
    // line. The empty file gets an end line right after its begin line.
    ASSERT_EQ(whole.lines,
              (std::vector<std::string> { "dir ", "dir /d", "file /d/f 14:some file data", "end at 33", "file /empty 0:",
                                          "end at 46", "file /d/licence 3:", "copy /licence", "copy /d/copyMIT",
                                          "end at 87" }));
    // With pieces of one byte each field is split across calls, and with 88 the stream arrives
    // whole. The walker has to keep half-read fields between calls to Feed.
    for (size_t piece = 1; piece <= stream.size(); ++piece) {
        Transcript pieces;
        RecordWalker walker(stream.size(), pieces);
        for (size_t at = 0; at < stream.size(); at += piece) {
            // Each piece is its own allocation, so a read past it shows under AddressSanitizer.
            const size_t count = std::min(piece, stream.size() - at);
            std::vector<uint8_t> copy(stream.begin() + long(at), stream.begin() + long(at + count));
            walker.Feed(copy.data(), copy.size());
        }
        EXPECT_EQ(walker.Finish(), WalkState::Ended) << piece;
        EXPECT_EQ(pieces.lines, whole.lines) << piece;
    }
}

TEST(RecordWalker, stream_faults_are_told_apart)
{
    std::vector<uint8_t> stream = Sample();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        WalkState state;
        int stray;
    };
    std::vector<uint8_t> strayLast(stream.begin(), stream.end() - 1);
    // The end record is replaced, not followed, so the stray type stands in the last position and
    // the walk still ends normally while reporting 7.
    strayLast.push_back(7);
    std::vector<uint8_t> strayInside = stream;
    strayInside[3] = 7; // the second record's type
    std::vector<uint8_t> cut(stream.begin(), stream.end() - 1);
    std::vector<uint8_t> fileTooLong = stream;
    fileTooLong[3 + 5 + 1 + 2 + 4 + 3] = 0x7F; // the high byte of /d/f's size
    // The copies record starts at 46: type, name length and name (13 bytes), size, copy count.
    constexpr size_t kCopies = 46, kCopiesSize = kCopies + 1 + 2 + 10, kCopyCount = kCopiesSize + 4;
    std::vector<uint8_t> noCopies = stream;
    // Zeroes both bytes of the count. A copies record needs at least one copy, as a file without
    // any has its own record type.
    noCopies[kCopyCount] = 0;
    noCopies[kCopyCount + 1] = 0;
    // The data fit the stream by the size alone, but not after the copies' names.
    std::vector<uint8_t> copiesTooLong = stream;
    // The byte is set to 23. After the size field 25 bytes remain, but after the count and the
    // copies' names just 4, so the limit has to be checked again once the names are read.
    copiesTooLong[kCopiesSize + 3] = 3 + 2 + 8 + 2 + 7 + 1;
    std::vector<uint8_t> copiesJustFit = stream;
    // The data start at 84 and 84 + 4 = 88 is the stream's end, so the file itself is complete and
    // the fault is the missing end record.
    copiesJustFit[kCopiesSize + 3] = 4; // the data take the end record
    // Offset 75, where the length of "/d/copy" is stored: 63 for the count, 2 for the count
    // itself, then 2 + 8 for "/licence". Just 11 bytes follow the length field.
    const size_t lastCopyName = kCopyCount + 2 + 2 + 8;
    std::vector<uint8_t> copyNameTooLong = stream;
    copyNameTooLong[lastCopyName + 1] = 0x40;
    const Case cases[] = {
        { "end record", stream, WalkState::Ended, -1 },
        { "stray type as the last byte", strayLast, WalkState::Ended, 7 },
        { "stray type before the last byte", strayInside, WalkState::Damaged, 7 },
        { "no end record", cut, WalkState::Damaged, -1 },
        { "file running past the stream", fileTooLong, WalkState::Damaged, -1 },
        { "copies record without a copy", noCopies, WalkState::Damaged, -1 },
        { "copies' data running past the stream after their names", copiesTooLong, WalkState::Damaged, -1 },
        { "copies' data up to the stream's end, without an end record", copiesJustFit, WalkState::Damaged, -1 },
        { "copy name running past the stream", copyNameTooLong, WalkState::Damaged, -1 },
    };
    for (const Case& c : cases) {
        Transcript transcript;
        // Starts at -2, a value no case expects, so the check also proves that WalkAll stores -1
        // when there is no stray type.
        int stray = -2;
        EXPECT_EQ(RecordWalker::WalkAll(c.bytes.data(), c.bytes.size(), transcript, &stray), c.state) << c.what;
        EXPECT_EQ(stray, c.stray) << c.what;
    }
}
