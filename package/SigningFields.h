#pragma once
// The two fields of a Windows executable's header that code signing rewrites after the package is
// written: the optional header's CheckSum and the certificate table's data-directory entry (file
// offset and size of the table signing appends at the end of the file). The whole-file sum counts
// them as zeros; the check then holds them to what signing may leave there instead.

#include <cstddef>
#include <cstdint>

namespace package {

struct SigningFields {
    static constexpr uint32_t kCheckSumSize = 4;
    static constexpr uint32_t kCertificateEntrySize = 8;

    // File offsets of the fields; 0 when the file has no such header (a stub that is no Windows
    // program, as in tests) or the header has no certificate-table entry.
    uint32_t checkSumOffset = 0;
    uint32_t certificateEntryOffset = 0;

    // The fields of the executable whose first `size` bytes are `head`. A header that lies
    // (partly) before the end of the package locator is taken as none: writing the locator would
    // break it anyway.
    static SigningFields Find(const uint8_t* head, size_t size);
};

// The executable header's checksum as the Windows image helper computes it (and signing tools
// write it): the 16-bit one's-complement sum of the file's little-endian words, the CheckSum
// field itself counted as zero, plus the file's size. The bytes come in order, in pieces of any size.
class PeChecksum {
public:
    // `checkSumOffset` as SigningFields gives it; 0 counts every byte.
    explicit PeChecksum(uint32_t checkSumOffset) : m_skipFrom(checkSumOffset ? checkSumOffset : UINT64_MAX) {}

    void Add(const uint8_t* data, size_t size);
    uint32_t Value() const;

private:
    uint64_t m_skipFrom;
    uint64_t m_position = 0;
    uint64_t m_sum = 0;
};

} // namespace package
