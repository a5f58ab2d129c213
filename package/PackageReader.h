#pragma once

#include "package/PackageInfo.h"
#include "package/PayloadChunk.h"

#include <cstdint>

// Fills the record's texts, uninstall key, spares and background from the executable at
// `executablePath`. A missing, short or damaged package leaves the record as it was; a background
// that is cut short is left out while the texts are kept.
void ReadPackageInfo(PackageInfo& info, const char* executablePath);

// Loads every stored chunk of the running program's own package. Null when the package is
// unusable; the out-parameters are meaningful only with a result.
PayloadChunkList LoadPayloadChunks(int32_t& chunkCount, int32_t& totalUnpacked, int32_t& postInstallFlags);

// The same for any installer file (tools and tests).
PayloadChunkList LoadPayloadChunksFrom(const char* executablePath, int32_t& chunkCount, int32_t& totalUnpacked,
                                       int32_t& postInstallFlags);
