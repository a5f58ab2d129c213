/*
 * Finds a package inside an installer file and hands out its bytes: the locator at a fixed offset
 * leads to the info block, whose chunk sizes are turned into one file offset per chunk. Open does
 * this once and keeps the path and the two tables, not a file handle. ReadChunk and OpenChunk then
 * open the path again for each call, so concurrent readers share no file position. Failures come
 * back as null or false without saying which check failed.
 */
#include "PackageFile.h"

#include "common/FileOffset.h"
#include "common/FileSystem.h"
#include "package/PackageLayout.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace package {

namespace {

// Each read of a chunk's stored bytes asks for this much: one decoding pass of input.
constexpr size_t kReadStep = 0x100000;

// Repeats fread until the count is reached or a call yields nothing. A result below `count` means
// end of file or a read error, and the caller cannot tell which.
size_t ReadFully(std::FILE* file, uint8_t* buffer, size_t count)
{
    size_t done = 0;
    while (done < count) {
        const size_t got = std::fread(buffer + done, 1, count - done, file);
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// True means only that the offset was acceptable and the seek worked. The read may still be short,
// so callers that need every byte must compare `got` with what they asked for.
bool ReadAt(std::FILE* file, int64_t offset, uint8_t* buffer, size_t count, size_t& got)
{
    got = 0;
    if (offset < 0 || uint64_t(offset) > kMaxLargeOffset || !files::SeekTo(file, offset))
        return false;
    got = ReadFully(file, buffer, count);
    return true;
}

} // namespace

namespace {

// The file's size, the locator and the info block to `depth`.
bool ReadHeadFrom(std::FILE* file, InfoParseDepth depth, PackageFile::Head& head)
{
    head.fileSize = files::SizeOf(file);
    if (head.fileSize <= 0)
        return false;
    uint8_t locatorBytes[kLocatorSize] = {};
    size_t got = 0;
    if (!ReadAt(file, kLocatorOffset, locatorBytes, sizeof locatorBytes, got) || got != sizeof locatorBytes)
        return false;
    head.locator = PackageLocator::Parse(locatorBytes);
    const int64_t infoOffset = head.locator.InfoOffset();
    if (infoOffset < 0 || infoOffset > head.fileSize)
        return false;
    uint8_t infoBytes[kInfoBlockReadSize] = {};
    // A short read is accepted here, unlike for the locator: an info block near the end of the
    // file has fewer than 1024 bytes after it, so Parse is given the number actually read.
    return ReadAt(file, infoOffset, infoBytes, sizeof infoBytes, got) &&
           InfoBlock::Parse(infoBytes, got, depth, head.block);
}

} // namespace

bool PackageFile::ReadHead(const char* ansiPath, InfoParseDepth depth, Head& head)
{
    files::ScopedFile file = files::OpenAnsi(ansiPath, "rb");
    return file && ReadHeadFrom(file.get(), depth, head);
}

std::unique_ptr<uint8_t[]> PackageFile::ReadBytes(const char* ansiPath, int64_t offset, int32_t count)
{
    files::ScopedFile file = files::OpenAnsi(ansiPath, "rb");
    if (!file || count < 0)
        return nullptr;
    const int64_t fileSize = files::SizeOf(file.get());
    // Subtracting the offset, already known to lie within the file, avoids a sum that could
    // overflow. In a file of 1000 bytes, offset 990 with count 10 passes and count 11 is refused.
    // A count of 0 passes and yields an empty, non-null array.
    if (fileSize < 0 || offset < 0 || offset > fileSize || count > fileSize - offset)
        return nullptr;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<size_t>(count)]);
    size_t got = 0;
    if (!bytes || !ReadAt(file.get(), offset, bytes.get(), static_cast<size_t>(count), got) ||
        got != static_cast<size_t>(count))
        return nullptr;
    return bytes;
}

std::unique_ptr<PackageFile> PackageFile::Open(const char* ansiPath)
{
    files::ScopedFile file = files::OpenAnsi(ansiPath, "rb");
    Head head;
    if (!file || !ReadHeadFrom(file.get(), InfoParseDepth::ChunkTable, head))
        return nullptr;
    const InfoBlock& block = head.block;
    const int64_t firstChunkOffset = block.FirstChunkOffset(head.locator.Large());
    if (block.chunkSizes.empty() || firstChunkOffset <= 0 || firstChunkOffset >= head.fileSize)
        return nullptr;
    std::unique_ptr<PackageFile> package(new (std::nothrow) PackageFile);
    if (!package)
        return nullptr;
    package->m_path = ansiPath;
    package->m_locator = head.locator;
    // The chunks lie back to back; every one holds at least its header and ends inside the file.
    int64_t offset = firstChunkOffset;
    for (int32_t size : block.chunkSizes) {
        // The offset never passes the file's size, so the subtraction cannot go negative. In a
        // file of 1000 bytes with the first chunk at 900, sizes 60 and 40 give offsets 900 and
        // 960. A third chunk would have 0 bytes left and is refused, since it needs at least 9.
        if (size < kChunkHeaderSize || size > head.fileSize - offset)
            return nullptr;
        package->m_offsets.push_back(offset);
        package->m_sizes.push_back(size);
        offset += size;
    }
    return package;
}

std::unique_ptr<PayloadChunk> PackageFile::ReadChunk(int32_t index) const
{
    files::ScopedFile file = files::OpenAnsi(m_path.c_str(), "rb");
    // The index is tested before ChunkSize and ChunkOffset are called, because those accessors
    // index their vectors unchecked.
    if (!file || index < 0 || index >= ChunkCount())
        return nullptr;
    std::unique_ptr<PayloadChunk> chunk(new (std::nothrow) PayloadChunk);
    if (!chunk)
        return nullptr;
    chunk->size = ChunkSize(index);
    chunk->data.reset(new (std::nothrow) uint8_t[static_cast<size_t>(chunk->size)]);
    size_t got = 0;
    if (!chunk->data || !ReadAt(file.get(), ChunkOffset(index), chunk->data.get(), static_cast<size_t>(chunk->size), got) ||
        got != static_cast<size_t>(chunk->size))
        return nullptr;
    return chunk;
}

std::unique_ptr<PackageFile::ChunkReader> PackageFile::OpenChunk(int32_t index) const
{
    if (index < 0 || index >= ChunkCount())
        return nullptr;
    std::unique_ptr<ChunkReader> reader(new (std::nothrow) ChunkReader);
    if (!reader)
        return nullptr;
    // The reader takes over the handle, and its destructor closes it, also when a check below
    // fails and the reader is dropped.
    reader->m_file = files::OpenAnsi(m_path.c_str(), "rb").release();
    uint8_t header[kChunkHeaderSize] = {};
    size_t got = 0;
    const size_t stored = static_cast<size_t>(ChunkSize(index));
    // Reading the header leaves the file position at the first byte after it. Peek relies on that:
    // it reads on from there and never seeks.
    if (!reader->m_file || !ReadAt(reader->m_file, ChunkOffset(index), header, sizeof header, got) ||
        got != sizeof header || !ChunkHeader::Parse(header, stored, reader->m_header))
        return nullptr;
    reader->m_left = stored - kChunkHeaderSize;
    return reader;
}

PackageFile::ChunkReader::~ChunkReader()
{
    if (m_file)
        std::fclose(m_file);
}

size_t PackageFile::ChunkReader::BufferSize(size_t storedSize)
{
    // The comparison comes first because the unsigned subtraction would wrap for a size below 9. A
    // stored size of 5009 gives 5000, and 9 or less gives 0. Peek sizes its buffer by the same
    // rule, so the two must change together.
    return static_cast<size_t>(std::min<uint64_t>(storedSize > size_t(kChunkHeaderSize) ? storedSize - size_t(kChunkHeaderSize) : 0, kReadStep));
}

// Shows up to `want` contiguous bytes without using them up; Consume moves on. `available` falls
// short of `want` only when the input is ending or `want` exceeds the buffer. The pointer holds
// only until the next Peek, which may move the bytes.
const uint8_t* PackageFile::ChunkReader::Peek(size_t want, size_t& available)
{
    // The buffer is taken on the first read, not when the chunk is opened: a worker holds its
    // chunk open while it waits for the memory to decode it, and that wait must hold nothing.
    if (m_buffer.empty() && m_left > 0)
        m_buffer.resize(static_cast<size_t>(std::min<uint64_t>(m_left, kReadStep)));
    want = std::min(want, m_buffer.size());
    if (m_end - m_begin < want && m_left > 0) {
        // Unread bytes move to the front so that the new ones join them in one run. With 6 bytes
        // left at the end of a 1 MiB buffer and 20 wanted, the 6 move to the start and up to
        // 1048570 more are read behind them.
        std::copy(m_buffer.begin() + static_cast<std::ptrdiff_t>(m_begin),
                  m_buffer.begin() + static_cast<std::ptrdiff_t>(m_end), m_buffer.begin());
        m_end -= m_begin;
        m_begin = 0;
        const size_t room = static_cast<size_t>(std::min<uint64_t>(m_buffer.size() - m_end, m_left));
        const size_t got = ReadFully(m_file, m_buffer.data() + m_end, room);
        m_end += got;
        // A read error ends the input here; the decoder then finds the chunk cut short.
        m_left = got == room ? m_left - got : 0;
    }
    available = std::min(want, m_end - m_begin);
    return m_buffer.data() + m_begin;
}

// The cap keeps m_begin from passing m_end, which would make the unsigned difference in Peek wrap
// to a huge count.
void PackageFile::ChunkReader::Consume(size_t count) { m_begin += std::min(count, m_end - m_begin); }

} // namespace package
