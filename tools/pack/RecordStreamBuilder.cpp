/*
 * Appends records to one growing byte vector: a type byte, a name with its length in front, then
 * big-endian numbers. The Begin methods write only the header, and the caller must follow with
 * exactly the announced bytes before starting another record. End comes last.
 */
#include "RecordStreamBuilder.h"

#include "common/ByteOrder.h"
#include "package/RecordUnpacker.h"

#include <cstring>

namespace pack {

// The length field has 16 bits, so a name may take at most 65535 bytes.
void RecordStreamBuilder::AppendName(std::string_view name)
{
    const size_t at = m_bytes.size();
    m_bytes.resize(at + 2 + name.size());
    bytes::WriteBE16(m_bytes.data() + at, static_cast<uint16_t>(name.size()));
    std::memcpy(m_bytes.data() + at + 2, name.data(), name.size());
}

void RecordStreamBuilder::AddDirectory(std::string_view name)
{
    m_bytes.push_back(static_cast<uint8_t>(RecordType::Directory));
    AppendName(name);
}

void RecordStreamBuilder::BeginFile(std::string_view name, uint32_t size)
{
    m_bytes.push_back(static_cast<uint8_t>(RecordType::File));
    AppendName(name);
    const size_t at = m_bytes.size();
    m_bytes.resize(at + 4);
    bytes::WriteBE32(m_bytes.data() + at, size);
}

void RecordStreamBuilder::BeginFilePart(std::string_view name, uint32_t wholeSize, uint32_t offset, uint32_t size)
{
    m_bytes.push_back(static_cast<uint8_t>(RecordType::FilePart));
    AppendName(name);
    const size_t at = m_bytes.size();
    m_bytes.resize(at + 12);
    bytes::WriteBE32(m_bytes.data() + at, wholeSize);
    bytes::WriteBE32(m_bytes.data() + at + 4, offset);
    bytes::WriteBE32(m_bytes.data() + at + 8, size);
}

// The number of copies follows the size, then each copy's name in the same form as the first; the
// data comes once, after them all.
void RecordStreamBuilder::BeginFileCopies(std::string_view name, uint32_t size, const std::vector<std::string>& copies)
{
    m_bytes.push_back(static_cast<uint8_t>(RecordType::FileCopies));
    AppendName(name);
    size_t at = m_bytes.size();
    m_bytes.resize(at + 6);
    bytes::WriteBE32(m_bytes.data() + at, size);
    bytes::WriteBE16(m_bytes.data() + at + 4, static_cast<uint16_t>(copies.size()));
    for (const std::string& copy : copies)
        AppendName(copy);
}

// The pointer holds only until the next append, which may move the vector.
uint8_t* RecordStreamBuilder::AppendData(size_t size)
{
    const size_t at = m_bytes.size();
    m_bytes.resize(at + size);
    return m_bytes.data() + at;
}

void RecordStreamBuilder::AddFile(std::string_view name, const uint8_t* data, size_t size)
{
    BeginFile(name, static_cast<uint32_t>(size));
    // An empty file may come with null data, which memcpy must not get.
    if (size > 0)
        std::memcpy(AppendData(size), data, size);
}

void RecordStreamBuilder::End() { m_bytes.push_back(static_cast<uint8_t>(RecordType::End)); }

} // namespace pack
