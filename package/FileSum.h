#pragma once

#include "package/SigningFields.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace package {

// The CRC-32 (zlib's) of an installer file from its first byte up to its integrity sums, in which
// the bytes that are only known or rewritten after the sum is taken count as zeros: the locator
// (the writer fills it in last; the sums hold a copy of it instead) and the two signing fields.
// The writer and the check both take it through this class, so they agree on every byte.
class FileSum {
public:
    explicit FileSum(const SigningFields& fields);

    // The next `size` bytes of the file.
    void Add(const uint8_t* data, size_t size);
    uint64_t Position() const { return m_position; }
    uint32_t Value() const { return m_crc; }

private:
    struct Zeroed {
        uint64_t offset;
        uint32_t size;
    };
    std::vector<Zeroed> m_zeroed; // in file order, not overlapping
    uint64_t m_position = 0;
    uint32_t m_crc = 0;
};

} // namespace package
