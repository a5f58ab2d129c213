// Stored chunks from untrusted bytes: decoding fails or succeeds, never crashes or over-reads. The
// stated unpacked and dictionary sizes are bounded here so that the fuzzer's memory stays small;
// the decoder's own limits are tested elsewhere.
#include "install/ProgressBarAdapters.h"
#include "package/ChunkDecompressor.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::unique_ptr<uint8_t[]> chunk(new uint8_t[size]);
    if (size > 0)
        std::memcpy(chunk.get(), data, size);
    if (size >= 9) {
        chunk[0] = 0;
        chunk[1] &= 0x0F; // at most 1 MiB of output
        chunk[8] = 0;
        chunk[7] &= 0x0F; // at most 1 MiB of dictionary
    }
    DecompressChunk(chunk.get(), static_cast<int32_t>(size));
    return 0;
}
