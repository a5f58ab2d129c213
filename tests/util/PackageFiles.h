#pragma once
// Making installer files for tests: record streams, chunks and whole packages on disk.

#include "tools/pack/ChunkEncoder.h"
#include "tools/pack/PackageAssembler.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testutil {

std::vector<uint8_t> Bytes(const std::string& text);
bool WriteBytes(const std::string& nativePath, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& nativePath);

// A chunk holding `stream`, compressed with `settings`.
std::vector<uint8_t> MakeChunk(const std::vector<uint8_t>& stream, const pack::LzmaSettings& settings = {});

// Package parts with a small stub, the given chunks and recognisable texts; the texts are ASCII
// unless a test sets others.
pack::PackageParts SimpleParts(std::vector<std::vector<uint8_t>> chunks);

// Writes the parts as an installer file; false (and a test failure) when the writer refuses.
bool WritePackageFile(const std::string& nativePath, const pack::PackageParts& parts);

} // namespace testutil
