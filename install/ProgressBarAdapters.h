#pragma once
// The decoder's and the unpacker's named entry points as the installer's window uses them: each
// reports to the process-wide `g_progressBar` and passes it to the package code as its progress
// sink. The package code itself never reads the global.

#include <cstddef>
#include <cstdint>
#include <memory>

// Decodes one stored chunk into a new buffer of exactly its unpacked size U, reporting 2 progress
// units per byte produced to `g_progressBar`. Null when the chunk is damaged, cut short or does
// not fit in memory.
std::unique_ptr<uint8_t[]> DecompressChunk(const uint8_t* data, int32_t size);

// Walks one decoded chunk of `length` bytes and creates its folders and files below `basePath`
// (see package::UnpackStream), with progress to `g_progressBar`. Returns kUnpackOk or
// kUnpackFailed.
int UnpackRecords(const uint8_t* stream, size_t length, const char* basePath, bool mainPoint);
