#include "ZipReader.h"

#include "common/ByteOrder.h"
#include "common/FileSystem.h"
#include "common/TextEncoding.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace SkinUI {

namespace {

constexpr uint32_t kEndOfDirectorySignature = 0x06054b50;
constexpr uint32_t kDirectoryEntrySignature = 0x02014b50;
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr size_t kEndOfDirectorySize = 22;
constexpr size_t kDirectoryEntrySize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kMaxCommentSize = 0xFFFF;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr uint16_t kFlagEncrypted = 0x1;

uint16_t LE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t LE32(const uint8_t* p) { return bytes::ReadLE32(p); }

// Letter case and the kind of slash do not matter; double-byte characters compare whole.
bool SameName(const std::string& stored, const char* wanted)
{
    const char* a = stored.c_str();
    const char* b = wanted;
    for (;;) {
        const size_t step = text::CharLength(a);
        if (step == 2 || text::CharLength(b) == 2) {
            if (a[0] != b[0] || a[1] != b[1])
                return false;
            a += 2;
            b += 2;
            continue;
        }
        char ca = *a == '\\' ? '/' : *a;
        char cb = *b == '\\' ? '/' : *b;
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<char>(cb - 'A' + 'a');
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
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inSize);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(outSize);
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
    size_t end = m_size - kEndOfDirectorySize + 1;
    const uint8_t* record = nullptr;
    while (end-- > lowest) {
        if (LE32(m_data + end) == kEndOfDirectorySignature) {
            record = m_data + end;
            break;
        }
    }
    if (!record)
        return false;
    const uint16_t count = LE16(record + 10);
    const uint32_t directorySize = LE32(record + 12);
    const uint32_t directoryOffset = LE32(record + 16);
    if (directoryOffset > end || directorySize > end - directoryOffset)
        return false;

    size_t position = directoryOffset;
    const size_t limit = size_t(directoryOffset) + directorySize;
    m_entries.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        if (limit - position < kDirectoryEntrySize)
            return false;
        const uint8_t* header = m_data + position;
        if (LE32(header) != kDirectoryEntrySignature)
            return false;
        Entry entry;
        entry.flags = LE16(header + 8);
        entry.method = LE16(header + 10);
        entry.crc = LE32(header + 16);
        entry.compressedSize = LE32(header + 20);
        entry.uncompressedSize = LE32(header + 24);
        const size_t nameLength = LE16(header + 28);
        const size_t extraLength = LE16(header + 30);
        const size_t commentLength = LE16(header + 32);
        entry.localHeaderOffset = LE32(header + 42);
        const size_t recordSize = kDirectoryEntrySize + nameLength + extraLength + commentLength;
        if (limit - position < recordSize)
            return false;
        entry.name.assign(reinterpret_cast<const char*>(header + kDirectoryEntrySize), nameLength);
        if (entry.name.find('\0') != std::string::npos)
            return false;
        m_entries.push_back(std::move(entry));
        position += recordSize;
    }
    return true;
}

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

bool ZipReader::DataOffset(const Entry& entry, size_t& offset) const
{
    const size_t header = entry.localHeaderOffset;
    if (header > m_size || m_size - header < kLocalHeaderSize || LE32(m_data + header) != kLocalHeaderSignature)
        return false;
    offset = header + kLocalHeaderSize + LE16(m_data + header + 26) + LE16(m_data + header + 28);
    return offset <= m_size && entry.compressedSize <= m_size - offset;
}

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
    return crc32(0, buffer, static_cast<uInt>(bufferSize)) == entry.crc;
}

} // namespace SkinUI
