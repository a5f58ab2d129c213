#pragma once
// The integrity extension: CRC-32 sums (zlib's) written by mkinstaller right after the info
// block's last field, inside the 1024 bytes that the readers take at the info offset. Readers that
// know nothing of it stop at the spare fields and never see it; a package without it has the
// locator's copy there instead, whose first four bytes are a non-negative offset and so can never
// match the signature, whose first byte has its top bit set.
//
//   signature     4   0x89 'C' 'R' 'C'
//   version       BE16 2 (1 in the packages of the first writers that had sums)
//   length        BE16 bytes of the whole extension, this table's fields included
//   background    BE32 CRC-32 of the background bitmap file image (0 without one)
//   chunk count   BE16 N, the same as the info block's
//   chunks        4 × N BE32 CRC-32 of each stored chunk, its 9 header bytes included
//   -- version 2 only:
//   locator       9    the locator's bytes as the writer filled them in at offset 80
//   checksum at   BE32 file offset of the executable header's CheckSum field, 0 for none
//   certificate   BE32 file offset of the header's certificate-table entry, 0 for none
//   file          BE32 FileSum of every byte before the extension (locator and the two signing
//                      fields counted as zeros)
//   --
//   check         BE32 CRC-32 of every byte of the extension before this field
//
// The signature, the version and the length stay where version 1 had them, so that an installer
// that knows only version 1 takes a version 2 extension for a newer one and installs without
// checking, as it was built to. A later version that older installers are to check keeps writing
// this one first and adds its own after it.
//
// Version 2 covers every byte our writer produces: the sums, the info block and everything before
// it through the file sum (the locator through its copy in the sums), and what follows the sums
// (the locator's copy and two zero bytes) by being fixed. Signing appends its certificate table
// after that and rewrites only the two header fields; the check holds those to what signing
// leaves (InstallerCheck.h). Our writer also sets kFlagIntegritySums in the locator, so that a
// damaged signature or version cannot pass the package off as one without sums.

#include "package/PackageLayout.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace package {

struct InfoBlock;

inline constexpr uint8_t kIntegritySignature[4] = { 0x89, 'C', 'R', 'C' };
inline constexpr uint16_t kChunkSumsVersion = 1; // background and chunks only
inline constexpr uint16_t kIntegrityVersion = 2;  // what our writer writes

// zlib's CRC-32 of a block of bytes, and the same carried on from an earlier `crc`.
uint32_t Crc32(const uint8_t* data, size_t size);
uint32_t Crc32Continue(uint32_t crc, const uint8_t* data, size_t size);

// What the bytes after the info block's fields say about the extension.
enum class IntegrityState {
    Absent,       // no signature: a package written without sums
    NewerVersion, // the signature, with a version this reader does not know
    Present,      // read and self-consistent
    Damaged,      // the signature is there but the extension is cut short or its own check fails
};

struct IntegrityRecord {
    uint16_t version = kIntegrityVersion;
    uint32_t backgroundCrc = 0;
    std::vector<uint32_t> chunkCrcs;
    // Version 2 only.
    uint8_t locator[kLocatorSize] = {};
    uint32_t checkSumOffset = 0;
    uint32_t certificateEntryOffset = 0;
    uint32_t fileCrc = 0;

    // Bytes the extension takes for `chunkCount` chunks.
    static size_t SerializedSize(size_t chunkCount, uint16_t version = kIntegrityVersion);
    std::vector<uint8_t> Serialize() const;

    // Reads the extension from the bytes that follow the info block's fields (up to the end of the
    // bytes read). `chunkCount` is the info block's; an extension for another count is damaged.
    static IntegrityState Parse(const uint8_t* data, size_t length, size_t chunkCount, IntegrityRecord& out);
};

// The extension among the bytes an info block was followed by.
IntegrityState ReadIntegrity(const InfoBlock& block, IntegrityRecord& out);

// The record of an installer file, read through its locator and info block. Absent also when the
// file holds no readable package at all.
IntegrityState ReadIntegrityRecord(const char* installerPath, IntegrityRecord& out);

} // namespace package
