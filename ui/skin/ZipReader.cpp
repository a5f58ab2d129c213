/*
 * Reads a ZIP archive that lies whole in memory and hands out single entries, checked against
 * their size and CRC. Both ways of opening end in ReadCentralDirectory, which finds the end
 * record, walks the directory and fills the entry list; a reader whose directory fails is never
 * returned. FindEntry then turns a name into an index, and Extract uses that index to locate the
 * data through the local header, copies or inflates it and compares the CRC.
 */
#include "ZipReader.h"

#include "common/ByteCursor.h"
#include "common/ByteOrder.h"
#include "ui/core/AsciiCase.h"
#include "common/FileSystem.h"
#include "common/TextEncoding.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace SkinUI {

namespace {

// Signatures are compared as little-endian numbers, so 0x06054b50 stands in the archive as the
// bytes 50 4B 05 06.
constexpr uint32_t kEndOfDirectorySignature = 0x06054b50;
constexpr uint32_t kDirectoryEntrySignature = 0x02014b50;
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr size_t kEndOfDirectorySize = 22;
constexpr size_t kMaxCommentSize = 0xFFFF;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr uint16_t kFlagEncrypted = 0x1;

// Letter case and the kind of slash do not matter; double-byte characters compare whole.
bool SameName(const std::string& stored, const char* wanted)
{
    const char* a = stored.c_str();
    const char* b = wanted;
    for (;;) {
        const size_t step = text::CharLength(a);
        // When either side is at a double-byte character, both bytes compare raw, so a second byte
        // that happens to equal a letter or a backslash is not folded.
        if (step == 2 || text::CharLength(b) == 2) {
            if (a[0] != b[0] || a[1] != b[1])
                return false;
            a += 2;
            b += 2;
            continue;
        }
        // Both sides are folded before comparing, so Img\A.png matches img/a.png; the result is
        // true only where both names end together.
        const char ca = LowerAscii(*a == '\\' ? '/' : *a);
        const char cb = LowerAscii(*b == '\\' ? '/' : *b);
        if (ca != cb)
            return false;
        if (ca == '\0')
            return true;
        ++a;
        ++b;
    }
}

bool Inflate(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize)
{
    z_stream stream {};
    // Negative window bits select raw deflate data, the form a ZIP holds, with no zlib header or
    // checksum around it.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inSize);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(outSize);
    // One call with Z_FINISH is enough because input and output are whole buffers. With 100 bytes
    // stated, a stream that ends after 80 fails the total, and a longer one never reaches its end.
    int result = inflate(&stream, Z_FINISH);
    // A stream that ends exactly at the stated size, with its end seen.
    const bool complete = result == Z_STREAM_END && stream.total_out == outSize;
    inflateEnd(&stream);
    return complete;
}

} // namespace

std::unique_ptr<ZipReader> ZipReader::OpenMemory(const uint8_t* data, size_t size)
{
    std::unique_ptr<ZipReader> reader(new ZipReader);
    reader->m_data = data;
    // A null pointer counts as zero bytes, which ReadCentralDirectory refuses before it reads
    // anything.
    reader->m_size = data ? size : 0;
    if (!reader->ReadCentralDirectory())
        return nullptr;
    return reader;
}

std::unique_ptr<ZipReader> ZipReader::OpenFile(const char* path)
{
    files::ScopedFile file = files::OpenAnsi(path, "rb");
    if (!file)
        return nullptr;
    std::unique_ptr<ZipReader> reader(new ZipReader);
    if (!files::ReadAll(file.get(), reader->m_owned))
        return nullptr;
    // m_data points into m_owned, so that vector must not change while the reader lives.
    reader->m_data = reader->m_owned.data();
    reader->m_size = reader->m_owned.size();
    if (!reader->ReadCentralDirectory())
        return nullptr;
    return reader;
}

bool ZipReader::ReadCentralDirectory()
{
    if (m_size < kEndOfDirectorySize)
        return false;
    // The end record sits in the last 22 bytes plus at most a 64 KiB comment.
    const size_t lowest = m_size > kEndOfDirectorySize + kMaxCommentSize ? m_size - kEndOfDirectorySize - kMaxCommentSize : 0;
    // The search runs backwards from the last place a 22-byte record fits: in 100 bytes, end
    // starts at 79 and the first probe is at 78.
    size_t end = m_size - kEndOfDirectorySize + 1;
    const uint8_t* record = nullptr;
    while (end-- > lowest) {
        if (bytes::ReadLE32(m_data + end) == kEndOfDirectorySignature) {
            record = m_data + end;
            break;
        }
    }
    if (!record)
        return false;
    bytes::ByteCursor tail(record, m_size - end);
    uint16_t count = 0;
    uint32_t directorySize = 0;
    uint32_t directoryOffset = 0;
    tail.Skip(10);
    tail.LE16(count);
    tail.LE32(directorySize);
    tail.LE32(directoryOffset);
    // The offset is checked first so that the subtraction cannot wrap; the directory must end at
    // or before the end record.
    if (tail.Failed() || directoryOffset > end || directorySize > end - directoryOffset)
        return false;

    // The directory's records are read within the size the end record gives it.
    bytes::ByteCursor directory(m_data + directoryOffset, directorySize);
    m_entries.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        uint32_t signature = 0;
        // One bad record refuses the whole archive, not just that entry.
        if (!directory.LE32(signature) || signature != kDirectoryEntrySignature)
            return false;
        Entry entry;
        uint16_t nameLength = 0;
        uint16_t extraLength = 0;
        uint16_t commentLength = 0;
        const uint8_t* name = nullptr;
        directory.Skip(4); // the versions
        directory.LE16(entry.flags);
        directory.LE16(entry.method);
        directory.Skip(4); // time and date
        directory.LE32(entry.crc);
        directory.LE32(entry.compressedSize);
        directory.LE32(entry.uncompressedSize);
        directory.LE16(nameLength);
        directory.LE16(extraLength);
        directory.LE16(commentLength);
        directory.Skip(8); // disk number and attributes
        directory.LE32(entry.localHeaderOffset);
        directory.Take(nameLength, name);
        directory.Skip(size_t(extraLength) + commentLength);
        if (directory.Failed())
            return false;
        entry.name.assign(reinterpret_cast<const char*>(name), nameLength);
        // Names are compared as C strings, so a zero byte inside one would hide the rest of it
        // from FindEntry.
        if (entry.name.find('\0') != std::string::npos)
            return false;
        m_entries.push_back(std::move(entry));
    }
    return true;
}

// Searches in directory order, so the first of several matching names wins.
int ZipReader::FindEntry(const char* name) const
{
    if (!name)
        return -1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (SameName(m_entries[i].name, name))
            return static_cast<int>(i);
    }
    return -1;
}

// The start is computed from the local header's own lengths: a header at 100 with a 5-byte name
// and no extra field puts the data at 100 + 30 + 5 = 135.
bool ZipReader::DataOffset(const Entry& entry, size_t& offset) const
{
    bytes::ByteCursor local(m_data, m_size);
    uint32_t signature = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
    local.Skip(entry.localHeaderOffset);
    if (!local.LE32(signature) || signature != kLocalHeaderSignature)
        return false;
    local.Skip(22); // versions, flags, method, time, date, sums and sizes: the directory's are used
    local.LE16(nameLength);
    local.LE16(extraLength);
    local.Skip(size_t(nameLength) + extraLength);
    offset = local.Position();
    // The start is already taken; this last skip tests that all the compressed data lies within
    // the archive.
    return local.Skip(entry.compressedSize);
}

// On false the buffer may already hold some or all of the contents, since the CRC is checked last.
bool ZipReader::Extract(int index, uint8_t* buffer, size_t bufferSize) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size())
        return false;
    const Entry& entry = m_entries[static_cast<size_t>(index)];
    size_t offset = 0;
    if (bufferSize != entry.uncompressedSize || (entry.flags & kFlagEncrypted) || !DataOffset(entry, offset))
        return false;
    if (bufferSize > 0 && !buffer)
        return false;
    const uint8_t* data = m_data + offset;
    if (entry.method == kMethodStored) {
        if (entry.compressedSize != entry.uncompressedSize)
            return false;
        if (bufferSize > 0)
            std::memcpy(buffer, data, bufferSize);
    } else if (entry.method == kMethodDeflated) {
        // zlib wants a place to write even for an empty entry.
        uint8_t none = 0;
        if (!Inflate(data, entry.compressedSize, bufferSize ? buffer : &none, bufferSize))
            return false;
    } else {
        return false;
    }
    // An empty entry may come with a null buffer; crc32 then gives 0, which is also the CRC of no
    // data.
    return crc32(0, buffer, static_cast<uInt>(bufferSize)) == entry.crc;
}

} // namespace SkinUI
