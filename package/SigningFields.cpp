/*
 * Finds the checksum field and the certificate-table entry from the leading bytes of a PE file,
 * and computes the checksum of a file that arrives in pieces. The offset found by the first half
 * tells the second which four bytes to leave out, so the header is parsed before any byte is
 * summed. Between pieces only the file position and an unfolded 64-bit sum are carried; folding
 * works on a copy, so the value can be read midway and adding can go on.
 */
#include "SigningFields.h"

#include "package/PackageLayout.h"

#include <algorithm>

namespace package {

namespace {

uint16_t ReadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t ReadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

constexpr size_t kNewHeaderPointer = 0x3C;      // e_lfanew of the MS-DOS header
constexpr size_t kCoffHeaderSize = 4 + 20;      // "PE\0\0" and the file header
constexpr size_t kOptionalHeaderSizeField = 20; // SizeOfOptionalHeader, from the signature
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr size_t kCheckSumField = 64;           // in both forms of the optional header
constexpr size_t kCertificateDirectory = 4;     // the fifth data-directory entry

} // namespace

SigningFields SigningFields::Find(const uint8_t* head, size_t size)
{
    SigningFields none;
    if (size < kNewHeaderPointer + 4 || head[0] != 'M' || head[1] != 'Z')
        return none;
    const uint64_t pe = ReadLE32(head + kNewHeaderPointer);
    // The range tests stand before the reads of head[pe], and the extra 2 covers the magic read
    // below. In 64 bits, even a pointer near 2^32 can't wrap past them.
    if (pe < uint64_t(kLocatorOffset) + kLocatorSize || pe + kCoffHeaderSize + 2 > size || head[pe] != 'P' ||
        head[pe + 1] != 'E' || head[pe + 2] != 0 || head[pe + 3] != 0)
        return none;
    const uint64_t optional = pe + kCoffHeaderSize;
    const uint64_t optionalEnd = optional + ReadLE16(head + pe + kOptionalHeaderSizeField);
    const uint16_t magic = ReadLE16(head + optional);
    if (magic != kMagicPe32 && magic != kMagicPe32Plus)
        return none;
    // PE32+ widens the four stack and heap sizes to 8 bytes, which moves the count 16 bytes on.
    // The certificate entry thus starts at optional + 128 or optional + 144.
    const uint64_t countField = optional + (magic == kMagicPe32 ? 92 : 108);
    const uint64_t directories = countField + 4;
    SigningFields found;
    if (optional + kCheckSumField + kCheckSumSize > std::min<uint64_t>(optionalEnd, size))
        return none;
    found.checkSumOffset = static_cast<uint32_t>(optional + kCheckSumField);
    const uint64_t entry = directories + 8 * kCertificateDirectory;
    if (countField + 4 <= size && ReadLE32(head + countField) > kCertificateDirectory &&
        entry + kCertificateEntrySize <= optionalEnd && entry + kCertificateEntrySize <= size)
        found.certificateEntryOffset = static_cast<uint32_t>(entry);
    return found;
}

void PeChecksum::Add(const uint8_t* data, size_t size)
{
    while (size > 0) {
        size_t run = size;
        // The first test keeps the unsigned subtraction from wrapping. With the field at 216, ten
        // bytes from 214 split into runs of 2, 4 and 4.
        if (m_position >= m_skipFrom && m_position - m_skipFrom < SigningFields::kCheckSumSize) {
            run = static_cast<size_t>(std::min<uint64_t>(size, m_skipFrom + SigningFields::kCheckSumSize - m_position));
        } else {
            if (m_position < m_skipFrom)
                run = static_cast<size_t>(std::min<uint64_t>(size, m_skipFrom - m_position));
            // Bytes at even file offsets are the words' low halves, those at odd ones their high.
            uint64_t low = 0;
            uint64_t high = 0;
            size_t i = 0;
            if (m_position & 1)
                high += data[i++];
            for (; i + 1 < run; i += 2) {
                low += data[i];
                high += data[i + 1];
            }
            if (i < run)
                low += data[i];
            m_sum += low + (high << 8);
        }
        data += run;
        size -= run;
        m_position += run;
    }
}

uint32_t PeChecksum::Value() const
{
    // Folding the carries back in gives the same as adding word by word with end-around carry.
    uint64_t sum = m_sum;
    // One fold can carry again: 0x1FFFF gives 0x10000, then 1.
    while (sum > 0xFFFF)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint32_t>(sum + m_position);
}

} // namespace package
