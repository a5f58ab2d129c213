/*
 * Connects the package decoder and unpacker to the process-wide progress bar. Each call wraps the
 * pointer in its own sink, which is never begun and so passes units unscaled.
 */
#include "ProgressBarAdapters.h"

#include "install/ProgressBarSink.h"
#include "package/ChunkDecompressor.h"
#include "package/RecordUnpacker.h"

std::unique_ptr<uint8_t[]> DecompressChunk(const uint8_t* data, int32_t size)
{
    ProgressBarSink sink(g_progressBar);
    return package::DecompressChunkTo(data, size, sink);
}

int UnpackRecords(const uint8_t* stream, size_t length, const char* basePath, bool mainPoint)
{
    ProgressBarSink sink(g_progressBar);
    return package::UnpackStream(stream, length, basePath, mainPoint, sink);
}
