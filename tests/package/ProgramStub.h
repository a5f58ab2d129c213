#pragma once
// A stub whose first bytes are the headers of a 64-bit Windows program, as far as the integrity
// sums look at them: the MS-DOS header pointing at the PE signature, the file header and an
// optional header with sixteen data-directory entries. The rest is filler that stands for code.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace testutil {

struct ProgramStubLayout {
    static constexpr size_t kPeHeader = 0x80;
    static constexpr size_t kOptionalHeader = kPeHeader + 24;
    static constexpr size_t kCheckSum = kOptionalHeader + 64;
    static constexpr size_t kCertificateEntry = kOptionalHeader + 112 + 8 * 4;
};

inline std::vector<uint8_t> ProgramStub(size_t size = 2048)
{
    std::vector<uint8_t> stub(size);
    for (size_t i = 0; i < size; ++i)
        stub[i] = uint8_t(0x90 + i * 7);
    const auto le16 = [&](size_t at, uint16_t v) {
        stub[at] = uint8_t(v);
        stub[at + 1] = uint8_t(v >> 8);
    };
    const auto le32 = [&](size_t at, uint32_t v) {
        le16(at, uint16_t(v));
        le16(at + 2, uint16_t(v >> 16));
    };
    using L = ProgramStubLayout;
    stub[0] = 'M';
    stub[1] = 'Z';
    le32(0x3C, L::kPeHeader);
    stub[L::kPeHeader] = 'P';
    stub[L::kPeHeader + 1] = 'E';
    le16(L::kPeHeader + 2, 0);
    le16(L::kPeHeader + 4, 0x8664);         // machine
    le16(L::kPeHeader + 4 + 16, 240);       // size of the optional header
    le16(L::kOptionalHeader, 0x20B);        // PE32+
    le32(L::kOptionalHeader + 108, 16);     // data-directory entries
    le32(L::kCheckSum, 0x1234);             // a checksum the package will make wrong
    le32(L::kCertificateEntry, 0);
    le32(L::kCertificateEntry + 4, 0);
    return stub;
}

// Puts a marker the writer looks for into the stub's filler at `at` (its terminating zero left out).
inline void CarryMarker(std::vector<uint8_t>& stub, const char* marker, size_t at)
{
    std::copy(marker, marker + std::strlen(marker), stub.begin() + std::ptrdiff_t(at));
}

} // namespace testutil
