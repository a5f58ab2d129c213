#pragma once
// The integrity extension: a CRC-32 (zlib's) of the background bitmap and of every stored chunk,
// written by mkinstaller right after the info block's last field, inside the 1024 bytes that the
// readers take at the info offset. Readers that know nothing of it stop at the spare fields and
// never see it; a package without it has the locator's copy there instead, whose first four bytes
// are a non-negative offset and so can never match the signature, whose first byte has its top bit
// set.
//
//   signature     4   0x89 'C' 'R' 'C'
//   version       BE16 1
//   length        BE16 bytes of the whole extension, this table's fields included
//   background    BE32 CRC-32 of the background bitmap file image (0 without one)
//   chunk count   BE16 N, the same as the info block's
//   chunks        4 × N BE32 CRC-32 of each stored chunk, its 9 header bytes included
//   check         BE32 CRC-32 of every byte of the extension before this field
//
// Signing appends its certificate table at the end of the file and rewrites fields of the
// executable's header; neither touches the bytes these sums cover.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace package {

struct InfoBlock;

inline constexpr uint8_t kIntegritySignature[4] = { 0x89, 'C', 'R', 'C' };
inline constexpr uint16_t kIntegrityVersion = 1;

// zlib's CRC-32 of a block of bytes.
uint32_t Crc32(const uint8_t* data, size_t size);

// What the bytes after the info block's fields say about the extension.
enum class IntegrityState {
    Absent,       // a package written without it: nothing to check
    NewerVersion, // written by a later writer in a form this reader does not know: not checked
    Present,      // read and self-consistent
    Damaged,      // the signature is there but the extension is cut short or its own check fails
};

struct IntegrityRecord {
    uint32_t backgroundCrc = 0;
    std::vector<uint32_t> chunkCrcs;

    // Bytes the extension takes for `chunkCount` chunks.
    static size_t SerializedSize(size_t chunkCount) { return 18 + 4 * chunkCount; }
    std::vector<uint8_t> Serialize() const;

    // Reads the extension from the bytes that follow the info block's fields (up to the end of the
    // bytes read). `chunkCount` is the info block's; an extension for another count is damaged.
    static IntegrityState Parse(const uint8_t* data, size_t length, size_t chunkCount, IntegrityRecord& out);
};

// The extension among the bytes an info block was followed by.
IntegrityState ReadIntegrity(const InfoBlock& block, IntegrityRecord& out);

// The record of an installer file, read through its locator and info block. Absent also when the
// file holds no readable package at all (the chunk loader then reports that).
IntegrityState ReadIntegrityRecord(const char* installerPath, IntegrityRecord& out);

// Checks a whole installer file without installing it: the package can be read, every chunk and
// the background match their recorded sums. One line per finding goes to `lines` (texts plain
// ASCII); false when the package is damaged. A package without the extension passes with a line
// that says nothing could be compared.
bool VerifyInstallerFile(const char* installerPath, std::vector<std::string>& lines);

} // namespace package
