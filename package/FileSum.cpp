/*
 * Continues one CRC-32 over a file that is fed in pieces, counting a few ranges as zeros by their
 * file offsets. The constructor fixes those ranges; Add then relies on its running position, so
 * the bytes have to come in file order and without gaps, in pieces of whatever size.
 */
#include "FileSum.h"

#include "package/PackageIntegrity.h"
#include "package/PackageLayout.h"

#include <zlib.h>

#include <algorithm>

namespace package {

FileSum::FileSum(const SigningFields& fields)
{
    m_zeroed.push_back({ uint64_t(kLocatorOffset), uint32_t(kLocatorSize) });
    if (fields.checkSumOffset != 0)
        m_zeroed.push_back({ fields.checkSumOffset, SigningFields::kCheckSumSize });
    if (fields.certificateEntryOffset != 0)
        m_zeroed.push_back({ fields.certificateEntryOffset, SigningFields::kCertificateEntrySize });
    // Add stops at the first range not yet behind it, so in an unsorted list an earlier range
    // could be summed unzeroed.
    std::sort(m_zeroed.begin(), m_zeroed.end(), [](const Zeroed& a, const Zeroed& b) { return a.offset < b.offset; });
}

void FileSum::Add(const uint8_t* data, size_t size)
{
    // Has to be as long as the longest zeroed range, which may be taken in one go.
    static const uint8_t kZeros[16] = {};
    while (size > 0) {
        // The next zeroed range that is not behind us, if any: the bytes up to it count as they
        // are, those inside it as zeros.
        size_t plain = size;
        size_t zeros = 0;
        for (const Zeroed& range : m_zeroed) {
            if (range.offset + range.size <= m_position)
                continue;
            if (range.offset > m_position) {
                plain = static_cast<size_t>(std::min<uint64_t>(size, range.offset - m_position));
            } else {
                plain = 0;
                zeros = static_cast<size_t>(std::min<uint64_t>(size, range.offset + range.size - m_position));
            }
            break;
        }
        // With a range of 4 bytes at 100, ten bytes added at position 98 go in as 2 plain, 4
        // zeros, 4 plain.
        if (plain > 0) {
            m_crc = Crc32Continue(m_crc, data, plain);
        } else {
            m_crc = Crc32Continue(m_crc, kZeros, zeros);
            plain = zeros;
        }
        data += plain;
        size -= plain;
        m_position += plain;
    }
}

} // namespace package
