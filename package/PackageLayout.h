#pragma once
// The fixed numbers of the package appended to the installer executable:
//
//   [executable, with the 9-byte locator at offset 80] [background BMP] [chunk 0] ... [chunk N-1]
//   [info block] [copy of the locator] [two zero bytes] [signature, if signed]
//
// All integers are big-endian and all offsets absolute, signed 32-bit file offsets; a large
// package (kFlagLargePackage) reads its offsets and its unpacked total as unsigned.

#include <cstddef>
#include <cstdint>

namespace package {

constexpr long kLocatorOffset = 80;
constexpr size_t kLocatorSize = 9;

// Both readers read this many bytes at the info offset and parse only from them.
constexpr size_t kInfoBlockReadSize = 1024;

// 8 + 4 × 254 = 1024: the largest chunk table that fits the bytes read.
constexpr int32_t kMaxChunkCount = 254;

// A file of this size or less holds no package texts.
constexpr long kMinPackageFileSize = 1024;

// Display name, product name, server name, client name, publisher, licence address, version.
constexpr int kInfoTextCount = 7;

// Every stored chunk starts with its unpacked size (4 bytes) and the LZMA properties (5 bytes).
constexpr int32_t kChunkHeaderSize = 9;

// Two more kinds of chunk beside plain LZMA, each marked by a properties byte that LZMA cannot
// have (225 and above), so that an installer which predates them takes such a chunk for a damaged
// one instead of misreading it. Our writer makes each only for a stub that carries its marker
// (kStubChunkKinds, kStubDeflateChunks).
//
//   stored:  U, FF, four zero bytes, then the U bytes of the record stream as they are
//   deflate: U, FE, four zero bytes, then the record stream as one raw deflate stream (RFC 1951)
//            that ends exactly after U bytes and fills the chunk
//
// Both hold files that LZMA barely shrinks (archives, jars, pictures): decoding them with LZMA
// costs as much time as any other byte, for a few per cent of their size. Deflate finds most of
// those per cent (a jar's names and headers) and inflates ten times as fast as LZMA decodes.
enum class ChunkKind : uint8_t { Lzma, Stored, Deflate };
constexpr uint8_t kStoredChunkMark = 0xFF;
constexpr uint8_t kDeflateChunkMark = 0xFE;

// Found by the writer in a stub's bytes: the stub's chunk decoder reads the stored kind, and the
// deflate kind. They are part of the decoder's code, so every program that decodes chunks carries
// them.
extern const char kStubChunkKinds[];
extern const char kStubDeflateChunks[];
constexpr size_t kStubChunkKindsSize = 32;

// Post-install flags of the locator; they act only on a main cashier point.
constexpr int32_t kFlagServerDesktopShortcut = 1;
constexpr int32_t kFlagStartServer = 2;

// Post-install flags bit by which our writer says that integrity sums follow the info block (see
// PackageIntegrity.h). It is a second mark beside the sums' own signature, so that no single
// damaged byte can make a package with sums look like one without them. Installers that predate
// it ignore the bit.
constexpr int32_t kFlagIntegritySums = 8;

// Post-install flags bit by which our writer says that the package is large: the locator's info
// offset and unpacked total, and the info block's first-chunk and background offsets, are
// unsigned 32-bit values, so a product of up to 4 GiB fits in an installer of up to 4 GiB. The
// Parts read them as signed: to an installer that predates the bit, an info offset of 2 GiB or
// more means no package, and a total of 682 MiB or more overflows its progress run. Our writer
// therefore sets it only for a stub that carries kStubLargePackages, and only for a product that
// needs it, so that every other package stays as it was.
constexpr int32_t kFlagLargePackage = 16;

// Found by the writer in a stub's bytes: the stub reads large packages. It is part of the locator's
// reader, so every program that opens packages carries it.
extern const char kStubLargePackages[];
constexpr size_t kStubLargePackagesSize = 32;

// The largest unpacked total and file offset of each form.
constexpr uint64_t kMaxPlainOffset = 0x7FFFFFFF;
constexpr uint64_t kMaxLargeOffset = 0xFFFFFFFF;
// A plain package's progress run counts three units per unpacked byte in a signed 32-bit total.
constexpr uint64_t kMaxPlainUnpacked = kMaxPlainOffset / 3;
constexpr uint64_t kMaxLargeUnpacked = kMaxLargeOffset;

// A stored 32-bit offset or size as the package means it: signed in a plain package (a negative
// value is outside every file), unsigned in a large one.
constexpr int64_t StoredValue(int32_t stored, bool large)
{
    return large ? int64_t(uint32_t(stored)) : int64_t(stored);
}

} // namespace package
