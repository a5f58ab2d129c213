#pragma once
// SHA-256 (FIPS 180-4), for the installer's hash in a winget manifest.

#include <cstddef>
#include <cstdint>
#include <string>

namespace pack {

class Sha256 {
public:
    Sha256();
    void Add(const uint8_t* data, size_t size);
    // The digest as 64 upper-case hexadecimal digits, the form winget manifests use. Ends the hash.
    std::string HexDigest();

private:
    void Block(const uint8_t* block);

    uint32_t m_state[8];
    uint8_t m_buffer[64];
    size_t m_buffered = 0;
    uint64_t m_length = 0; // bytes added
};

// The SHA-256 of a whole file (UTF-8 host path); empty when it cannot be read.
std::string Sha256OfFile(const std::string& path);

} // namespace pack
